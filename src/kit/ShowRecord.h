#pragma once

#include <QDate>
#include <QString>

namespace nw {

// A record found elsewhere (by the search) that its own window is asked to
// bring into view.
struct RecordRef {
    QString table;
    QString key; // the ID as text, the day as stored, or empty for a user's one page
    QDate date;  // the record's day, when it has one
};

enum class RecordShown {
    Shown,
    Missing, // the record is no longer there
    Stayed,  // the user chose to stay on what was on show
};

// A tool window that can show one of its records as its own navigation
// would: what is on show is left by the window's own rule first.
class ShowsRecords {
public:
    virtual ~ShowsRecords() = default;
    virtual RecordShown showRecord(const RecordRef& record) = 0;
};

} // namespace nw
