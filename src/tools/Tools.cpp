#include "tools/Tools.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "tools/frmIntresting.h"

namespace nw {

void registerOtherToolTools(ToolRegistry& registry) {
    registry.add(windows::frmIntresting,
                 [](const ToolContext& context) { return new frmIntresting(context); });
}

} // namespace nw
