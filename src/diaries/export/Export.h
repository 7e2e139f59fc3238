#pragma once

#include "data/Records.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// The user's writing leaves the program as a book: a PDF, one HTML file,
// Markdown or plain text. The export dialog and `nookwell export` both run
// this, one section at a time.
namespace nw::book {

enum class What { Daily, FreeForm, Pages, Public, All };
enum class Format { Pdf, Html, Markdown, Text };

struct Request {
    What what = What::Daily;
    // The days of the daily and the public diary; a null date leaves that
    // end open.
    QDate from;
    QDate to;
    // The free-form diary: this folder only; none: every folder.
    std::optional<qint64> folder;
    Format format = Format::Pdf;
    QString output; // the file to write
};

// A failed export, with the reason a person can act on.
class ExportError : public std::runtime_error {
public:
    explicit ExportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class BookWriter;

// One export. Made, it knows which days and items it will write (their
// texts are read as they are written); each step() writes one of them and
// finish() puts the file in place. Until then nothing is at the target:
// the book is written beside it under another name, and an export that is
// cancelled, fails or is destroyed unfinished leaves nothing behind.
class Export {
public:
    // Reads the list of what to write; throws DbError when it cannot, and
    // ExportError when the target cannot be written.
    Export(UserData data, const QString& userName, Request request);
    ~Export();
    Export(const Export&) = delete;
    Export& operator=(const Export&) = delete;

    int total() const;
    int done() const { return done_; }
    // Writes the next day or item; false when everything is written.
    bool step();
    // Writes the rest and puts the book at the target.
    void finish();
    // Gives the book up: nothing stays at the target or beside it.
    void cancel();

    // The title a book of `request` carries ("Daily Diary").
    static QString title(What what);
    // "Markdown (*.md)" and so on, for a file dialog; the file name's
    // ending of each format.
    static QString filter(Format format);
    static QString suffix(Format format);
    // The format whose ending is `suffix` ("md"); none for another.
    static std::optional<Format> formatOf(const QString& suffix);

private:
    struct Entry;
    void writeEntry(const Entry& entry);
    // Folder headings still waiting for an item to go above, written alone
    // (an empty folder); a part's heading with nothing under it is dropped.
    void flushHeadings();

    UserData data_;
    Request request_;
    QList<Entry> plan_;
    QList<std::pair<QString, int>> pending_; // part and folder headings, with their levels
    std::unique_ptr<BookWriter> writer_;
    int done_ = 0;
    int sections_ = 0; // days and items written
    bool over_ = false;
};

// Told after every day or item written; returns false to stop.
using Progress = std::function<bool(int done, int total)>;

// The whole export, for the export dialog and the command line: false
// when `progress` stopped it (nothing is left behind); throws as Export
// does.
bool exportBook(UserData data, const QString& userName, const Request& request,
                const Progress& progress = {});

} // namespace nw::book
