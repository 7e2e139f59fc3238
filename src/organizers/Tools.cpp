#include "organizers/Tools.h"

#include "kit/ToolRegistry.h"

namespace nw {

void registerOrganizerTools(ToolRegistry& registry) {
    (void)registry; // the windows of this group register here as they are built
}

} // namespace nw
