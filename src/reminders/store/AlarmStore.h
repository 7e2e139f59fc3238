#pragma once

#include "data/Records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace nw {

class Database;

// The current user's reminders as the scheduler sees them: which fall on a
// day, which came due in a stretch of time, and what ringing does to a row.
// Moments are wall-clock readings (see reminders::momentOf).
class AlarmStore {
public:
    AlarmStore(Database& db, qint64 userId);

    // Where an alarm comes from; its `id` is a row of that table: a
    // reminder, a snoozed alarm, or the contact whose birthday or
    // anniversary it is (those have no rows of their own: they ring on
    // their day at birthdayTime()).
    enum class Source { Reminder, Snooze, Birthday, Anniversary };

    // When birthdays and anniversaries ring (9:00 unless set).
    void setBirthdayTime(const QTime& time) { birthdayTime_ = time; }
    QTime birthdayTime() const { return birthdayTime_; }

    struct Entry {
        qint64 id = 0;
        QString time;     // as stored
        QDateTime moment; // invalid: it never rings
        QString text;     // what it says
        Source source = Source::Reminder;
        qint64 reminder = 0; // the reminder it is, or was snoozed from; 0: none
    };
    // The reminders dated `day`, in the order the database gives them; a
    // date stored in a looser form ("1/5/2027") counts as that day too.
    // Then the alarms snoozed to that day, and the day's birthdays and
    // anniversaries.
    QList<Entry> onDay(const QDate& day) const;

    // Each contact's birthday and anniversary, on its next day from `from`
    // on, as the alarms would ring it.
    QList<Entry> comingDates(const QDate& from) const;

    struct Due {
        qint64 id = 0;
        QDateTime moment;
        // The text today's list read for it, when it came from that list.
        std::optional<QString> listed = std::nullopt;
        Source source = Source::Reminder;
        qint64 reminder = 0; // as Entry::reminder
        // The same alarm: one reminder at one moment.
        friend bool operator==(const Due& a, const Due& b) {
            return a.id == b.id && a.moment == b.moment && a.source == b.source;
        }
        // Rung in this order: the earlier moment first.
        static bool earlier(const Due& a, const Due& b) { return a.moment < b.moment; }
    };
    // Those whose moment lies after `after` and not after `upTo`, earliest
    // first (in the database's order within one second).
    QList<Due> dueBetween(const QDateTime& after, const QDateTime& upTo) const;

    // Rings reminder `id`, due at `due`, at `now`: reads its text and
    // deletes it or moves it on (a snoozed alarm is deleted; a birthday is
    // only read), and records `checked` as the moment the
    // user's reminders were checked up to, all as one unit. std::nullopt
    // (and nothing written but the record) when the reminder is gone or no
    // longer falls due then (edited meanwhile). Rung by another computer of
    // the household at the same moment, it rings here too but is moved on
    // or deleted only once. A reminder deleted by that ring before this
    // computer read it again rings here with `due.listed`, the text this
    // computer listed for it, when the record says its moment was checked.
    std::optional<QString> ring(const Due& due, const QDateTime& now, const QDateTime& checked);

    // The snoozed alarms of reminder `id` go with it.
    void forgetSnoozesOf(qint64 reminderId);

    // Snoozes an alarm that rang: it rings again at `until` with `text`,
    // on every computer of the household and after a restart. `reminderId`
    // names the reminder it came from (0: none). Returns the new row's ID.
    qint64 snooze(qint64 reminderId, const QString& text, const QDateTime& until);

    // The moment the reminders were last checked; std::nullopt before the
    // user's first login with alarms, or for a record that cannot be read.
    std::optional<QDateTime> checked() const;
    void setChecked(const QDateTime& moment);

    // At login: the reminders that came due since the last check, to ring
    // late. A repeating reminder whose moment lies at or before that check
    // (it could never ring again) moves on past `now` without ringing. The
    // first login only starts the record. `now` is a wall-clock moment.
    QList<Due> catchUp(const QDateTime& now);

private:
    struct Row {
        qint64 id = 0;
        QString date, time;
        QVariant type, period;
        QString text;
    };
    QList<Row> everyRow() const;
    struct Snoozed {
        qint64 id = 0;
        QString date, time, text;
        qint64 reminder = 0;
    };
    QList<Snoozed> everySnooze() const;
    // The birthdays and anniversaries that ring after `after` and not
    // after `upTo` (at most `days` back from `upTo`).
    QList<Entry> datesBetween(const QDateTime& after, const QDateTime& upTo, int days = 366) const;
    std::optional<QString> ringReminder(const Due& due, const QDateTime& now);
    std::optional<QString> ringSnooze(const Due& due);
    std::optional<QString> rungElsewhere(const Due& due) const;
    std::optional<QString> ringDate(const Due& due) const;

    Database& db_;
    UserData data_;
    qint64 userId_;
    QTime birthdayTime_{9, 0};
};

} // namespace nw
