#include "reminders/Registration.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "reminders/frmEvents.h"

namespace nw {

void registerReminderTools(ToolRegistry& registry) {
    namespace R = tbl::Reminders;
    search::addKind({&R::table, R::ID, {R::Reminder, R::Date}, [](const Record& row) {
                         return search::Text{
                             {},
                             row.text(R::Reminder).value_or(QString()),
                             forms::dateFromText(row.text(R::Date).value_or(QString()))};
                     }});
    registry.add(windows::frmEvents,
                 [](const ToolContext& context) { return new frmEvents(context); });
    registry.showsRowsOf(R::table, windows::frmEvents);
}

} // namespace nw
