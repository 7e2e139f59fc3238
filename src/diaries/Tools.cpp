#include "diaries/Tools.h"

#include "diaries/frmDailyDiary.h"
#include "diaries/frmFreeForm.h"
#include "diaries/frmPersonalPage.h"
#include "diaries/frmPublicDiary.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"

namespace nw {

void registerDiaryTools(ToolRegistry& registry) {
    registry.add(windows::frmDailyDiary,
                 [](const ToolContext& context) { return new frmDailyDiary(context); });
    registry.add(windows::frmFreeForm,
                 [](const ToolContext& context) { return new frmFreeForm(context); });
    // Biography is a diary; Useful Ideas and Cool Thoughts sit with the other
    // tools on the side bar but are pages of the same kind.
    registry.add(windows::frmBiography,
                 [](const ToolContext& context) { return new frmBiography(context); });
    registry.add(windows::frmIdeas,
                 [](const ToolContext& context) { return new frmIdeas(context); });
    registry.add(windows::frmThoughts,
                 [](const ToolContext& context) { return new frmThoughts(context); });
    registry.add(windows::frmPublicDiary,
                 [](const ToolContext& context) { return new frmPublicDiary(context); });
}

} // namespace nw
