/*
 * Registers the organizer windows and what the rest of the program learns about them. Search is
 * taught the to-do, notes and address book tables. Each of the three windows gets a factory, and
 * each table is tied to the window that shows its rows. The welcome page gets a source of the
 * day's task lines. `teachSearch` runs first in `registerOrganizerTools`, before anything is added
 * to the registry.
 */
#include "organizers/Registration.h"

#include "kit/ToolContext.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "data/Session.h"
#include "organizers/store/ToDoStore.h"
#include "organizers/frmAddressBook.h"
#include "organizers/frmStickyNotes.h"
#include "organizers/frmToDo.h"

namespace nw {

namespace {

void teachSearch() {
    namespace T = tbl::ToDo;
    // To-do rows are found by title, details or due date. The due date's stored text is turned
    // into a date for the search entry.
    search::addKind(
        {&T::table, T::ID, {T::Name, T::Description, T::DueDate}, [](const Record& row) {
             return search::Text{row.text(T::Name).value_or(QString()),
                                 row.text(T::Description).value_or(QString()),
                                 forms::dateFromText(row.text(T::DueDate).value_or(QString()))};
         }});
    namespace N = tbl::Notes;
    // A note has no title and no date; its whole text is the body that is searched.
    search::addKind({&N::table, N::ID, {N::Note}, [](const Record& row) {
                         return search::Text{{}, row.text(N::Note).value_or(QString()), {}};
                     }});
    namespace A = tbl::AddressBook;
    // Contacts are titled by name, and every other way to reach them is searched too.
    search::addTitled(A::table, A::ID, A::Name,
                      {A::Nickname, A::Address, A::HomePhone, A::BusinessPhone, A::Mobile, A::Fax,
                       A::Email, A::WebSite});
}

// The day's tasks on the welcome page: those due that day and those
// overdue, each opening in the to-do list.
QList<AgendaLine> tasksOf(const ToolContext& context, const QDate& day) {
    QList<AgendaLine> lines;
    for (const ToDoStore::Open& task : ToDoStore(context.session.data()).openBy(day)) {
        // Any task due before `day` is overdue, whatever its age.
        const bool overdue = task.date < day;
        // An overdue line carries an invalid time, so only tasks due on the day itself show
        // theirs. The reference gives the to-do table and the id as text, so the line opens that
        // row.
        lines << AgendaLine{overdue ? QTime() : task.time, task.name,
                            overdue ? AgendaLine::Overdue : AgendaLine::Task,
                            RecordRef{tbl::ToDo::table.text(), QString::number(task.id), task.date},
                            task.date};
    }
    return lines;
}

} // namespace

void registerOrganizerTools(ToolRegistry& registry) {
    teachSearch();
    registry.add(windows::frmToDo, [](const ToolContext& context) { return new frmToDo(context); });
    registry.add(windows::frmAddressBook,
                 [](const ToolContext& context) { return new frmAddressBook(context); });
    registry.add(windows::frmStickyNotes,
                 [](const ToolContext& context) { return new frmStickyNotes(context); });
    // A row found in one of these tables opens in the window that lists it.
    registry.showsRowsOf(tbl::ToDo::table, windows::frmToDo);
    registry.showsRowsOf(tbl::AddressBook::table, windows::frmAddressBook);
    registry.showsRowsOf(tbl::Notes::table, windows::frmStickyNotes);
    registry.addAgenda(tasksOf);
}

} // namespace nw
