/*
 * Registers the four safe windows with the tool registry, each as a factory lambda that makes a
 * new window from the context it is given. Nothing here touches search or table links.
 */
#include "safe/Tools.h"

#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "safe/frmBusiness.h"
#include "safe/frmExpences.h"
#include "safe/frmInsurance.h"
#include "safe/frmPasswords.h"

namespace nw {

void registerSafeTools(ToolRegistry& registry) {
    registry.add(windows::frmBusiness,
                 [](const ToolContext& context) { return new frmBusiness(context); });
    registry.add(windows::frmExpences,
                 [](const ToolContext& context) { return new frmExpences(context); });
    registry.add(windows::frmInsurance,
                 [](const ToolContext& context) { return new frmInsurance(context); });
    registry.add(windows::frmPasswords,
                 [](const ToolContext& context) { return new frmPasswords(context); });
}

} // namespace nw
