#include "organizers/Tools.h"

#include "shell/ToolRegistry.h"

namespace nw {

void registerOrganizerTools(ToolRegistry& registry) {
    (void)registry; // the windows of this group register here as they are built
}

} // namespace nw
