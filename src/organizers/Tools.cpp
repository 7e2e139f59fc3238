#include "organizers/Tools.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "organizers/frmToDo.h"

namespace nw {

void registerOrganizerTools(ToolRegistry& registry) {
    registry.add(windows::frmToDo, [](const ToolContext& context) { return new frmToDo(context); });
}

} // namespace nw
