#include "organizers/store/ToDoStore.h"

#include "data/StoredText.h"
#include "data/Tables.h"

namespace nw {

namespace T = tbl::ToDo;
namespace R = tbl::Reminders;

namespace todo {

// The order is stored data: a task's `Status` is the index here, so inserting a state shifts every
// stored one. Completed must stay at index 2, matching `kCompleted`.
QStringList states() {
    return {QStringLiteral("Not Started"), QStringLiteral("In Progress"),
            QStringLiteral("Completed"), QStringLiteral("Awaiting"), QStringLiteral("Postponed")};
}

QString reminderText(const QString& title) {
    return QStringLiteral("Due Date for Your Task ") + title;
}

// Only a leading number above 100 is capped, so 150 becomes "100". Text of 100 or less is left as
// typed.
std::optional<QString> cappedPercent(const QString& text) {
    if (forms::leadingNumber(text) > 100)
        return QStringLiteral("100");
    return std::nullopt;
}

} // namespace todo

// Gives nothing when the task no longer exists.
std::optional<ToDoStore::Due> ToDoStore::dueOf(qint64 task) const {
    const std::optional<Record> row = data_.load(T::table, task, {T::DueDate, T::DueTime});
    if (!row)
        return std::nullopt;
    return Due{row->value(T::DueDate), row->value(T::DueTime)};
}

void ToDoStore::remind(qint64 task, const std::optional<Due>& before) const {
    const std::optional<Record> row = data_.load(T::table, task, {T::Name, T::DueDate, T::DueTime});
    // A task that is gone gets no reminder.
    if (!row)
        return;
    const Due now{row->value(T::DueDate), row->value(T::DueTime)};
    const Fields fields{{R::Date, now.date},
                        {R::Time, now.time},
                        {R::Reminder, todo::reminderText(row->text(T::Name).value_or(QString()))},
                        {R::Type, 0}};
    // A task's reminder is found by its to-do id.
    const std::optional<Record> reminder =
        data_.find(R::table, {{R::ToDoID, task}}, {{R::ID}}, {R::ID});
    // An existing reminder is rewritten in place. Without one, a new task gets one, and so does an
    // edited task whose due moment changed. An edited task whose reminder has gone and whose due
    // moment is unchanged gets none.
    if (reminder)
        data_.save(R::table, reminder->id(), fields);
    else if (!before || *before != now)
        data_.add(R::table, Fields{{R::ToDoID, task}} + fields);
}

bool todo::isDone(const QVariant& status, const QString& percent) {
    // A null status falls through to the per cent, which is trimmed, so " 100 " counts as done.
    return (!status.isNull() && status.toInt() == kCompleted) ||
           percent.trimmed() == QLatin1String("100");
}

bool ToDoStore::remove(qint64 task) const {
    // Its reminder goes, and with it any snooze of that reminder.
    data_.forEach(R::table, {R::ID}, {{R::ToDoID, task}}, {}, [&](const Record& reminder) {
        // Snoozes are removed per reminder while the reminders still exist to be found by task.
        data_.removeWhere(tbl::Snoozes::table, {{tbl::Snoozes::ReminderID, reminder.id()}});
    });
    data_.removeWhere(R::table, {{R::ToDoID, task}});
    // The result is the task removal's own, so it is true only when the task row was there.
    return data_.remove(T::table, task);
}

QList<ToDoStore::Open> ToDoStore::openBy(const QDate& day) const {
    QList<Open> open;
    data_.forEach(T::table, {T::Name, T::DueDate, T::DueTime, T::Status, T::PercentCompleted}, {},
                  {}, [&](const Record& row) {
                      if (todo::isDone(row.value(T::Status),
                                       row.text(T::PercentCompleted).value_or(QString())))
                          return;
                      const QDate date =
                          forms::dateFromText(row.text(T::DueDate).value_or(QString()));
                      // A due date that does not parse, or falls after `day`, leaves the task out.
                      // Any earlier date is kept, however old.
                      if (!date.isValid() || date > day)
                          return;
                      open << Open{row.id(), row.text(T::Name).value_or(QString()), date,
                                   forms::timeFromText(row.text(T::DueTime).value_or(QString()))};
                  });
    return open;
}

} // namespace nw
