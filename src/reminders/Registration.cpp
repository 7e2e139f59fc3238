/*
 * Registers the reminders module with the tool registry: a search kind over the reminders table,
 * the events list window, the options dialog and a source of lines for the welcome page's agenda.
 * That source reads the day's alarms through AlarmStore and turns each one into an AgendaLine
 * whose record reference says what opening the line shows. It reads the reminders table once to
 * learn which reminders announce a task, and it reads the snoozes table only when the day holds a
 * snoozed entry.
 */
#include "reminders/Registration.h"

#include "kit/ToolContext.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

#include "data/SearchIndex.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "data/StoredText.h"
#include "reminders/frmEvents.h"
#include "reminders/frmOptions.h"
#include "reminders/store/AlarmStore.h"

#include <QHash>

#include <algorithm>

namespace nw {

namespace {

namespace R = tbl::Reminders;

// `day` stays invalid unless it is given; reminder lines pass the day they ring, and task,
// reminder and contact references leave it out.
RecordRef recordOf(const Table& table, qint64 id, const QDate& day = {}) {
    return RecordRef{table.text(), QString::number(id), day};
}

// The day's alarms on the welcome page: the events, the snoozed alarms and
// the contacts' birthdays and anniversaries. A task's own reminder is left
// to the task's line; a snoozed alarm opens the event (or task) it came
// from while that is still there.
QList<AgendaLine> alarmsOf(const ToolContext& context, const QDate& day) {
    const Session& session = context.session;
    AlarmStore store(session.db(), session.userId());
    // Set before onDay so that birthdays and anniversaries come back at the user's chosen hour.
    store.setBirthdayTime(Settings::birthdayTime(session.userId()));
    const QList<AlarmStore::Entry> entries = store.onDay(day);

    const UserData data = session.data();
    QHash<qint64, qint64> taskOf; // every reminder, and the task it announces (0: none)
    // A reminder without a task maps to 0. A reminder missing from the map also reads 0 through
    // value(), so the Reminder case below shows it as a plain reminder.
    data.forEach(R::table, {R::ToDoID}, {}, {}, [&](const Record& row) {
        taskOf.insert(row.id(), row.isNull(R::ToDoID) ? 0 : row.value(R::ToDoID).toLongLong());
    });
    QHash<qint64, qint64> snoozedFrom;
    // The snoozes table is read only when some entry of the day is a snooze.
    if (std::any_of(entries.begin(), entries.end(), [](const AlarmStore::Entry& e) {
            return e.source == AlarmStore::Source::Snooze;
        })) {
        namespace S = tbl::Snoozes;
        data.forEach(S::table, {S::ReminderID}, {}, {}, [&](const Record& row) {
            // A snooze with no reminder is left out, so value() gives 0 for it and its line gets
            // an empty reference.
            if (!row.isNull(S::ReminderID))
                snoozedFrom.insert(row.id(), row.value(S::ReminderID).toLongLong());
        });
    }

    QList<AgendaLine> lines;
    for (const AlarmStore::Entry& entry : entries) {
        // An entry without a valid moment gets a null time.
        const QTime time = entry.moment.isValid() ? entry.moment.time() : QTime();
        switch (entry.source) {
        case AlarmStore::Source::Reminder:
            if (taskOf.value(entry.id) == 0)
                lines << AgendaLine{time, entry.text, AgendaLine::Reminder,
                                    recordOf(R::table, entry.id, day)};
            break;
        case AlarmStore::Source::Snooze: {
            const qint64 reminder = snoozedFrom.value(entry.id);
            RecordRef from;
            if (const auto it = taskOf.constFind(reminder); reminder != 0 && it != taskOf.cend())
                from = *it != 0 ? recordOf(tbl::ToDo::table, *it) : recordOf(R::table, reminder);
            lines << AgendaLine{time, entry.text, AgendaLine::Snoozed, from};
            break;
        }
        case AlarmStore::Source::Birthday:
        case AlarmStore::Source::Anniversary:
            // The person's day, all of it: the alarm's hour is no appointment.
            lines << AgendaLine{QTime(), entry.text, AgendaLine::Birthday,
                                recordOf(tbl::AddressBook::table, entry.id)};
            break;
        }
    }
    return lines;
}

} // namespace

void registerReminderTools(ToolRegistry& registry) {
    // The search indexes a reminder's text and the date parsed from its stored date text; the
    // first field of the search text stays empty.
    search::addKind({&R::table, R::ID, {R::Reminder, R::Date}, [](const Record& row) {
                         return search::Text{
                             {},
                             row.text(R::Reminder).value_or(QString()),
                             forms::dateFromText(row.text(R::Date).value_or(QString()))};
                     }});
    registry.add(windows::frmEvents,
                 [](const ToolContext& context) { return new frmEvents(context); });
    // Names frmEvents as the window for rows of the reminders table.
    registry.showsRowsOf(R::table, windows::frmEvents);
    registry.addDialog(windows::frmOptions, [](const ToolContext& context, QWidget* parent) {
        return new frmOptions(context, parent);
    });
    // alarmsOf gives the day's alarm lines for the welcome page.
    registry.addAgenda(alarmsOf);
}

} // namespace nw
