#include "reminders/Tools.h"

#include "kit/ToolRegistry.h"

namespace nw {

void registerReminderTools(ToolRegistry& registry) {
    (void)registry; // the windows of this group register here as they are built
}

} // namespace nw
