/*
 * Adds a factory for each of the three organizer windows to a tool registry: the to-do list, the
 * address book and the sticky notes. Each window is built from the tool context handed to the
 * factory.
 */
#include "organizers/Tools.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "organizers/frmAddressBook.h"
#include "organizers/frmStickyNotes.h"
#include "organizers/frmToDo.h"

namespace nw {

void registerOrganizerTools(ToolRegistry& registry) {
    registry.add(windows::frmToDo, [](const ToolContext& context) { return new frmToDo(context); });
    registry.add(windows::frmAddressBook,
                 [](const ToolContext& context) { return new frmAddressBook(context); });
    registry.add(windows::frmStickyNotes,
                 [](const ToolContext& context) { return new frmStickyNotes(context); });
}

} // namespace nw
