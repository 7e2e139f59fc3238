#pragma once

#include "diaries/export/Export.h"

#include <QString>

#include <memory>

class QTextDocument;

namespace nw::book {

// What a book's first page says.
struct TitlePage {
    QString title; // "Daily Diary"
    QString user;
    QString range; // the days it covers; empty: all
    QString made;  // "Exported on …"
};

// One format's way of writing a book, section after section, into a file
// that takes the target's name only at commit().
class BookWriter {
public:
    virtual ~BookWriter() = default;
    // Opens the file beside the target and writes the title; throws
    // ExportError when it cannot be written.
    virtual void begin(const TitlePage& title) = 0;
    // One framed section or heading; the writer may change `doc` (its
    // pictures' names).
    virtual void add(QTextDocument& doc) = 0;
    // Ends the book and puts it at the target; throws ExportError.
    virtual void commit() = 0;
    // Gives the book up; nothing it wrote stays.
    virtual void discard() = 0;
};

std::unique_ptr<BookWriter> makeWriter(Format format, const QString& target);

} // namespace nw::book
