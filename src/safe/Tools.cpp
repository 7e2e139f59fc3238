#include "safe/Tools.h"

#include "safe/frmBusiness.h"
#include "shell/ToolRegistry.h"
#include "shell/WindowNames.h"

namespace nw {

void registerSafeTools(ToolRegistry& registry) {
    registry.add(windows::frmBusiness,
                 [](const ToolContext& context) { return new frmBusiness(context); });
}

} // namespace nw
