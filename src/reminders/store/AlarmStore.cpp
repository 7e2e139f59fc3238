#include "reminders/store/AlarmStore.h"

#include "data/Database.h"
#include "data/StoredText.h"
#include "reminders/store/ReminderRules.h"

#include <algorithm>

namespace nw {

namespace R = tbl::Reminders;
using reminders::Next;

namespace {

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

} // namespace

AlarmStore::AlarmStore(Database& db, qint64 userId) : db_(db), data_(db, userId), userId_(userId) {}

QList<AlarmStore::Entry> AlarmStore::onDay(const QDate& day) const {
    QList<Entry> entries;
    for (const Row& row : everyRow())
        if (forms::dateFromText(row.date) == day)
            entries << Entry{row.id, row.time, reminders::momentOf(row.date, row.time), row.text};
    return entries;
}

QList<AlarmStore::Row> AlarmStore::everyRow() const {
    QList<Row> rows;
    data_.forEach(R::table, {R::Date, R::Time, R::Type, R::Period, R::Reminder}, {}, {},
                  [&](const Record& row) {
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
        if (moment.isValid() && moment > after && moment <= upTo)
            due << Due{row.id, moment};
    }
    std::stable_sort(due.begin(), due.end(), Due::earlier);
    return due;
}

std::optional<QString> AlarmStore::ring(const Due& due, const QDateTime& now,
                                        const QDateTime& checked) {
    Transaction unit(db_);
    const std::optional<Record> row =
        data_.load(R::table, due.id, {R::Reminder, R::Type, R::Period, R::Date, R::Time});
    std::optional<QString> text;
    if (row) {
        const QString date = row->text(R::Date).value_or(QString());
        const QString time = row->text(R::Time).value_or(QString());
        const QDateTime moment = reminders::momentOf(date, time);
        if (moment == due.moment) {
            apply(
                data_, due.id, date, time,
                reminders::afterRing(row->value(R::Type), row->value(R::Period), date, time, now));
            text = row->text(R::Reminder).value_or(QString());
        } else {
            // Moved on a moment ago by the same ring on another computer
            // (exactly where this ring would move it): it rings here too.
            const Next there = reminders::afterRing(row->value(R::Type), row->value(R::Period),
                                                    forms::dateText(due.moment.date()),
                                                    forms::timeText(due.moment.time()), now);
            if (there.action == Next::Action::Move &&
                reminders::momentOf(there.date, there.time) == moment)
                text = row->text(R::Reminder).value_or(QString());
        }
    } else if (due.listed) {
        // Gone: rung and deleted by another computer a moment ago, when the
        // record has passed its moment (this computer never writes it past
        // a reminder it has not rung). Deleted by a person, it has not.
        const std::optional<QDateTime> last = this->checked();
        if (last && *last >= due.moment)
            text = due.listed;
    }
    setChecked(checked);
    unit.commit();
    return text;
}

std::optional<QDateTime> AlarmStore::checked() const {
    const std::optional<QVariant> stored =
        UserAccounts(db_).value(userId_, tbl::Users::AlarmsChecked);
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
    const QDateTime since = last && *last <= now ? *last : now;

    QList<Due> missed;
    Transaction unit(db_);
    for (const Row& row : everyRow()) {
        const QDateTime moment = reminders::momentOf(row.date, row.time);
        if (!moment.isValid())
            continue; // a whole-day reminder never rings
        if (moment > since && moment <= now) {
            missed << Due{row.id, moment};
        } else if (moment <= since && row.type.toLongLong() != reminders::Once) {
            // Left behind: it moves on as if it had rung, but says nothing.
            apply(data_, row.id, row.date, row.time,
                  reminders::afterRing(row.type, row.period, row.date, row.time, now));
        }
    }
    if (!last)
        setChecked(now);
    unit.commit();
    std::stable_sort(missed.begin(), missed.end(), Due::earlier);
    return missed;
}

} // namespace nw
