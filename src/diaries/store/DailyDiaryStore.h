#pragma once

#include "data/Records.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace nw {

// One day's page of the daily diary.
struct DayPage {
    QString entry; // RTF, or the plain text a new page starts with
    QString notes;
    int rating = 1; // 0 below average, 1 average, 2 above average; -1 none stored
};

// How the calendar marks a day: its page holds writing, or notes only;
// and the day's rating (-1: none stored).
struct DayMark {
    bool page = true;
    int rating = -1;
    friend bool operator==(const DayMark&, const DayMark&) = default;
};

// The rules of the daily diary: one page per user and day, today's made
// when the diary opens, and the steps between the days that have pages. A
// day's row is found whichever form its date is stored in (dateTexts).
class DailyDiaryStore {
public:
    explicit DailyDiaryStore(UserData data) : data_(data) {}

    // Makes the day's page with the new-page texts if it has none yet.
    void ensurePage(const QDate& day) const;
    std::optional<DayPage> page(const QDate& day) const;
    // The page with its version, for a later save (version 0: no page).
    Versioned<std::optional<DayPage>> readPage(const QDate& day) const;
    // Writes the page of the day, making its row when it has none; `seen`
    // and the version returned as UserData::savePage has them.
    qint64 save(const QDate& day, const DayPage& page,
                std::optional<qint64> seen = std::nullopt) const;
    // Every day that has a page, in date order.
    QList<QDate> days() const;
    // The nearest day after (before) `shown` that has a page, in date order.
    std::optional<QDate> next(const QDate& shown) const;
    std::optional<QDate> previous(const QDate& shown) const;
    // The days of one month whose page holds writing or notes of the
    // user's: a blank page, or one that still says what a new page says,
    // is no mark. Reads only that month's rows, and of each no more than
    // the start of its text and notes.
    QMap<QDate, DayMark> marks(int year, int month) const;

    static const QString& newEntry();
    static const QString& newNotes();

private:
    // The date text of the day's row as stored; none when it has no row.
    std::optional<QString> storedDate(const QDate& day) const;
    UserData data_;
};

} // namespace nw
