/*
 * Reads the user's reminders, snoozed alarms and contacts' birthdays and anniversaries, and
 * decides which of them ring when. The listing methods read whole tables through data_ and filter
 * in memory. Birthdays and anniversaries have no rows: their moments are computed from each
 * contact's stored day at birthdayTime_. ring and catchUp each work inside one Transaction and
 * change rows only through conditional removes and updates keyed on the values as read. They also
 * record a "checked" moment on the user's account, which rungElsewhere and catchUp read back.
 */
#include "reminders/store/AlarmStore.h"

#include "data/ContactDates.h"
#include "data/Database.h"
#include "data/StoredText.h"
#include "reminders/store/ReminderRules.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>

namespace nw {

namespace R = tbl::Reminders;
namespace S = tbl::Snoozes;
namespace A = tbl::AddressBook;
using reminders::Next;
using Source = AlarmStore::Source;

namespace {

// Paired with recordFrom: the date and the time are joined by one space, which recordFrom splits
// at the first space, taking the date before it and everything after it as the time.
QString recordText(const QDateTime& moment) {
    return forms::dateText(moment.date()) + QLatin1Char(' ') + forms::timeText(moment.time());
}

QDateTime recordFrom(const QString& text) {
    return reminders::momentOf(text.section(QLatin1Char(' '), 0, 0),
                               text.section(QLatin1Char(' '), 1));
}

// Carries out what ringing (or moving on) does to one row, found as it was
// read (`date`, `time`): another computer of the household that rang it at
// the same moment has moved or deleted it already, and it is not moved
// twice.
void apply(const UserData& data, qint64 id, const QString& date, const QString& time,
           const Next& next) {
    // The row is matched on its ID and on the date and time exactly as read. If another computer
    // already moved or deleted it, the where clause matches nothing, and the row is not moved
    // twice.
    const Fields asRead{{R::ID, id}, {R::Date, date}, {R::Time, time}};
    switch (next.action) {
    case Next::Action::Delete:
        data.removeWhere(R::table, asRead);
        break;
    case Next::Action::Move:
        data.updateWhere(R::table, asRead, {{R::Date, next.date}, {R::Time, next.time}});
        break;
    case Next::Action::Keep:
        break;
    }
}

QString dateText(Source source, const QString& name) {
    return source == Source::Birthday
               ? QCoreApplication::translate("nw::AlarmStore", "Birthday of %1").arg(name)
               : QCoreApplication::translate("nw::AlarmStore", "Anniversary of %1").arg(name);
}

// A contact's day and what it is, as stored.
struct ContactDay {
    const Column& column;
    Source source;
};
// Every loop over this table gives each contact up to two alarms, one per stored day.
constexpr ContactDay kContactDays[] = {{A::BirthDay, Source::Birthday},
                                       {A::Aniversary, Source::Anniversary}};

} // namespace

AlarmStore::AlarmStore(Database& db, qint64 userId) : db_(db), data_(db, userId), userId_(userId) {}

// Dates are compared after parsing rather than as text, so a looser stored form of the same day
// still matches.
QList<AlarmStore::Entry> AlarmStore::onDay(const QDate& day) const {
    QList<Entry> entries;
    for (const Row& row : everyRow())
        if (forms::dateFromText(row.date) == day)
            entries << Entry{row.id,   row.time, reminders::momentOf(row.date, row.time),
                             row.text, Source::Reminder, row.id};
    for (const Snoozed& row : everySnooze())
        if (forms::dateFromText(row.date) == day)
            entries << Entry{row.id,   row.time,       reminders::momentOf(row.date, row.time),
                             row.text, Source::Snooze, row.reminder};
    // The window runs from one second before midnight UTC to one second before the next midnight.
    // With birthdayTime_ at 0:00 on 1 May, the moment 1 May 00:00 is after 30 April 23:59:59 and
    // is included, while 2 May 00:00 is excluded. With the default 366 days, the window is not
    // shortened.
    const QDateTime start(day, QTime(0, 0), QTimeZone::utc());
    entries << datesBetween(start.addSecs(-1), start.addDays(1).addSecs(-1));
    return entries;
}

QList<AlarmStore::Snoozed> AlarmStore::everySnooze() const {
    QList<Snoozed> rows;
    data_.forEach(S::table, {S::Date, S::Time, S::Reminder, S::ReminderID}, {}, {},
                  [&](const Record& row) {
                      rows << Snoozed{row.id(), row.text(S::Date).value_or(QString()),
                                      row.text(S::Time).value_or(QString()),
                                      row.text(S::Reminder).value_or(QString()),
                                      row.value(S::ReminderID).toLongLong()};
                  });
    return rows;
}

QList<AlarmStore::Entry> AlarmStore::comingDates(const QDate& from) const {
    QList<Entry> entries;
    const QString time = forms::timeText(birthdayTime_);
    data_.forEach(A::table, {A::Name, A::BirthDay, A::Aniversary}, {}, {}, [&](const Record& row) {
        for (const ContactDay& kind : kContactDays) {
            const contacts::DayMonth date =
                contacts::parse(row.text(kind.column).value_or(QString()));
            // For example, from 10 June 2027 and a birthday on 3 March: 3 March 2027 is before
            // `from`, so 3 March 2028 is used. A day invalid in from's year is not retried in the
            // next year, and that contact gets no entry for it.
            QDate day = contacts::dayIn(date, from.year());
            if (day.isValid() && day < from)
                day = contacts::dayIn(date, from.year() + 1);
            if (day.isValid())
                entries << Entry{row.id(), time, QDateTime(day, birthdayTime_, QTimeZone::utc()),
                                 dateText(kind.source, row.text(A::Name).value_or(QString())),
                                 kind.source};
        }
    });
    return entries;
}

QList<AlarmStore::Entry> AlarmStore::datesBetween(const QDateTime& after, const QDateTime& upTo,
                                                  int days) const {
    QList<Entry> entries;
    // An unset birthday time or an empty or reversed range yields no dates.
    if (!birthdayTime_.isValid() || upTo <= after)
        return entries;
    // since clamps the range to `days` before upTo. In catchUp, with days = 7 after a month away,
    // only the last week counts.
    const QDateTime since = std::max(after, upTo.addDays(-days));
    const QString time = forms::timeText(birthdayTime_);
    data_.forEach(A::table, {A::Name, A::BirthDay, A::Aniversary}, {}, {}, [&](const Record& row) {
        for (const ContactDay& kind : kContactDays) {
            const contacts::DayMonth date =
                contacts::parse(row.text(kind.column).value_or(QString()));
            // Each calendar year from since to upTo is tried, so a range from 30 December to 2
            // January checks both years.
            for (int year = since.date().year(); year <= upTo.date().year(); ++year) {
                const QDate day = contacts::dayIn(date, year);
                if (!day.isValid())
                    continue;
                const QDateTime moment(day, birthdayTime_, QTimeZone::utc());
                if (moment > since && moment <= upTo)
                    entries << Entry{row.id(), time, moment,
                                     dateText(kind.source, row.text(A::Name).value_or(QString())),
                                     kind.source};
            }
        }
    });
    return entries;
}

QList<AlarmStore::Row> AlarmStore::everyRow() const {
    QList<Row> rows;
    data_.forEach(R::table, {R::Date, R::Time, R::Type, R::Period, R::Reminder}, {}, {},
                  [&](const Record& row) {
                      // Type and period stay raw QVariants and are handed unchanged to
                      // reminders::afterRing.
                      rows << Row{row.id(),
                                  row.text(R::Date).value_or(QString()),
                                  row.text(R::Time).value_or(QString()),
                                  row.value(R::Type),
                                  row.value(R::Period),
                                  row.text(R::Reminder).value_or(QString())};
                  });
    return rows;
}

QList<AlarmStore::Due> AlarmStore::dueBetween(const QDateTime& after, const QDateTime& upTo) const {
    QList<Due> due;
    for (const Row& row : everyRow()) {
        const QDateTime moment = reminders::momentOf(row.date, row.time);
        // An invalid moment (a whole-day reminder) never satisfies the range test and is skipped.
        if (moment.isValid() && moment > after && moment <= upTo)
            due << Due{row.id, moment, std::nullopt, Source::Reminder, row.id};
    }
    for (const Snoozed& row : everySnooze()) {
        const QDateTime moment = reminders::momentOf(row.date, row.time);
        if (moment.isValid() && moment > after && moment <= upTo)
            due << Due{row.id, moment, std::nullopt, Source::Snooze, row.reminder};
    }
    for (const Entry& entry : datesBetween(after, upTo))
        due << Due{entry.id, entry.moment, std::nullopt, entry.source};
    // Due::earlier compares moments only, and the sort is stable, so alarms at the same moment
    // stay in read order: reminders, then snoozes, then dates.
    std::stable_sort(due.begin(), due.end(), Due::earlier);
    return due;
}

std::optional<QString> AlarmStore::ring(const Due& due, const QDateTime& now,
                                        const QDateTime& checked) {
    // The row change and the checked record commit together. setChecked runs even when nothing
    // rings.
    Transaction unit(db_);
    std::optional<QString> text;
    switch (due.source) {
    case Source::Reminder:
        text = ringReminder(due, now);
        break;
    case Source::Snooze:
        text = ringSnooze(due);
        break;
    case Source::Birthday:
    case Source::Anniversary:
        text = ringDate(due);
        break;
    }
    setChecked(checked);
    unit.commit();
    return text;
}

std::optional<QString> AlarmStore::ringReminder(const Due& due, const QDateTime& now) {
    const std::optional<Record> row =
        data_.load(R::table, due.id, {R::Reminder, R::Type, R::Period, R::Date, R::Time});
    if (row) {
        const QString date = row->text(R::Date).value_or(QString());
        const QString time = row->text(R::Time).value_or(QString());
        const QDateTime moment = reminders::momentOf(date, time);
        // The stored moment still equals the one listed, so this computer is the first to ring it,
        // and it moves or deletes the row as read.
        if (moment == due.moment) {
            apply(
                data_, due.id, date, time,
                reminders::afterRing(row->value(R::Type), row->value(R::Period), date, time, now));
            return row->text(R::Reminder).value_or(QString());
        }
        // Moved on a moment ago by the same ring on another computer
        // (exactly where this ring would move it): it rings here too.
        const Next there = reminders::afterRing(row->value(R::Type), row->value(R::Period),
                                                forms::dateText(due.moment.date()),
                                                forms::timeText(due.moment.time()), now);
        if (there.action == Next::Action::Move &&
            reminders::momentOf(there.date, there.time) == moment)
            return row->text(R::Reminder).value_or(QString());
        return std::nullopt;
    }
    return rungElsewhere(due);
}

std::optional<QString> AlarmStore::rungElsewhere(const Due& due) const {
    // Gone: rung and deleted by another computer a moment ago, when the
    // record has passed its moment (this computer never writes it past an
    // alarm it has not rung). Deleted by a person, it has not.
    const std::optional<QDateTime> last = checked();
    // ring records checked only after this runs, so the record read here is an earlier one,
    // possibly written by another computer's ring. Every Due built in this file leaves listed
    // empty, so for those this yields nothing.
    if (due.listed && last && *last >= due.moment)
        return due.listed;
    return std::nullopt;
}

std::optional<QString> AlarmStore::ringSnooze(const Due& due) {
    const std::optional<Record> row = data_.load(S::table, due.id, {S::Date, S::Time, S::Reminder});
    if (row) {
        const QString date = row->text(S::Date).value_or(QString());
        const QString time = row->text(S::Time).value_or(QString());
        // A changed moment means the snooze was edited or re-snoozed; unlike a reminder, that case
        // is not treated as rung elsewhere.
        if (reminders::momentOf(date, time) != due.moment)
            return std::nullopt;
        // Rung once: another computer ringing it now deletes nothing more.
        data_.removeWhere(S::table, {{S::ID, due.id}, {S::Date, date}, {S::Time, time}});
        return row->text(S::Reminder).value_or(QString());
    }
    return rungElsewhere(due);
}

std::optional<QString> AlarmStore::ringDate(const Due& due) const {
    // A deleted contact yields nothing; rungElsewhere is not consulted for dates.
    const std::optional<Record> row = data_.load(A::table, due.id, {A::Name, A::BirthDay, A::Aniversary});
    if (!row)
        return std::nullopt;
    // The contact's day for the same source, computed in the due year, must still equal the due
    // date. The time is not compared, so a changed birthday hour does not stop a listed alarm from
    // ringing.
    for (const ContactDay& kind : kContactDays)
        if (kind.source == due.source &&
            contacts::dayIn(contacts::parse(row->text(kind.column).value_or(QString())),
                            due.moment.date().year()) == due.moment.date())
            return dateText(kind.source, row->text(A::Name).value_or(QString()));
    return std::nullopt; // changed in the contact since it was listed
}

void AlarmStore::forgetSnoozesOf(qint64 reminderId) {
    data_.removeWhere(S::table, {{S::ReminderID, reminderId}});
}

qint64 AlarmStore::snooze(qint64 reminderId, const QString& text, const QDateTime& until) {
    Fields fields{{S::Date, forms::dateText(until.date())},
                  {S::Time, forms::timeText(until.time())},
                  {S::Reminder, text}};
    // The reminder link is stored only for a positive ID; 0 or a negative ID leaves the column
    // unset.
    if (reminderId > 0)
        fields.append({S::ReminderID, reminderId});
    return data_.add(S::table, fields);
}

std::optional<QDateTime> AlarmStore::checked() const {
    const std::optional<QVariant> stored =
        UserAccounts(db_).value(userId_, tbl::Users::AlarmsChecked);
    // A missing value, a null value or text that recordFrom cannot parse all count as no record.
    if (!stored || stored->isNull())
        return std::nullopt;
    const QDateTime moment = recordFrom(stored->toString());
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

void AlarmStore::setChecked(const QDateTime& moment) {
    UserAccounts(db_).setValue(userId_, tbl::Users::AlarmsChecked, recordText(moment));
}

QList<AlarmStore::Due> AlarmStore::catchUp(const QDateTime& now) {
    // No record (a first login, or one that was damaged): nothing counts as
    // missed, and whatever lies in the past is old.
    const std::optional<QDateTime> last = checked();
    // A record later than `now` (the clock was set back) is treated like no record: since = now,
    // so nothing counts as missed. For example, with a record of 08:00 and now 10:00, a 09:00
    // reminder is missed, a repeating 07:00 one moves on silently, and a one-time 07:00 one is
    // left as it is.
    const QDateTime since = last && *last <= now ? *last : now;

    QList<Due> missed;
    Transaction unit(db_);
    for (const Row& row : everyRow()) {
        const QDateTime moment = reminders::momentOf(row.date, row.time);
        if (!moment.isValid())
            continue; // a whole-day reminder never rings
        // Reminders after `now` fall in neither branch and are not touched.
        if (moment > since && moment <= now) {
            missed << Due{row.id, moment, std::nullopt, Source::Reminder, row.id};
        } else if (moment <= since && row.type.toLongLong() != reminders::Once) {
            // Left behind: it moves on as if it had rung, but says nothing.
            apply(data_, row.id, row.date, row.time,
                  reminders::afterRing(row.type, row.period, row.date, row.time, now));
        }
    }
    // A snoozed alarm rings until it is dismissed: late, however late.
    for (const Snoozed& row : everySnooze()) {
        const QDateTime moment = reminders::momentOf(row.date, row.time);
        // Snoozes ignore `since`: every one at or before now is returned.
        if (moment.isValid() && moment <= now)
            missed << Due{row.id, moment, std::nullopt, Source::Snooze, row.reminder};
    }
    // A week of birthdays missed, not a year's worth after a long absence.
    for (const Entry& entry : datesBetween(since, now, 7))
        missed << Due{entry.id, entry.moment, std::nullopt, entry.source};
    // An existing record is left as it is here; ring advances it as the missed alarms are rung.
    if (!last)
        setChecked(now);
    unit.commit();
    std::stable_sort(missed.begin(), missed.end(), Due::earlier);
    return missed;
}

} // namespace nw
