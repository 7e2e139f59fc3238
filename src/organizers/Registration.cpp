#include "organizers/Registration.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "organizers/frmAddressBook.h"
#include "organizers/frmStickyNotes.h"
#include "organizers/frmToDo.h"

namespace nw {

namespace {

void teachSearch() {
    namespace T = tbl::ToDo;
    search::addKind(
        {&T::table, T::ID, {T::Name, T::Description, T::DueDate}, [](const Record& row) {
             return search::Text{row.text(T::Name).value_or(QString()),
                                 row.text(T::Description).value_or(QString()),
                                 forms::dateFromText(row.text(T::DueDate).value_or(QString()))};
         }});
    namespace N = tbl::Notes;
    search::addKind({&N::table, N::ID, {N::Note}, [](const Record& row) {
                         return search::Text{{}, row.text(N::Note).value_or(QString()), {}};
                     }});
    namespace A = tbl::AddressBook;
    search::addTitled(A::table, A::ID, A::Name,
                      {A::Nickname, A::Address, A::HomePhone, A::BusinessPhone, A::Mobile, A::Fax,
                       A::Email, A::WebSite});
}

} // namespace

void registerOrganizerTools(ToolRegistry& registry) {
    teachSearch();
    registry.add(windows::frmToDo, [](const ToolContext& context) { return new frmToDo(context); });
    registry.add(windows::frmAddressBook,
                 [](const ToolContext& context) { return new frmAddressBook(context); });
    registry.add(windows::frmStickyNotes,
                 [](const ToolContext& context) { return new frmStickyNotes(context); });
    registry.showsRowsOf(tbl::ToDo::table, windows::frmToDo);
    registry.showsRowsOf(tbl::AddressBook::table, windows::frmAddressBook);
    registry.showsRowsOf(tbl::Notes::table, windows::frmStickyNotes);
}

} // namespace nw
