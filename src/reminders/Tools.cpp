/*
 * Registers the events list window, built from the tool context, with the tool registry under its
 * frmEvents name.
 */
#include "reminders/Tools.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "reminders/frmEvents.h"

namespace nw {

void registerReminderTools(ToolRegistry& registry) {
    registry.add(windows::frmEvents,
                 [](const ToolContext& context) { return new frmEvents(context); });
}

} // namespace nw
