/*
 * Fixed tables of the side bar's four categories and their tools, each tool holding an index,
 * caption, picture name, window name and enabled flag. sideBarCategories hands the tables out in
 * display order. sideBarWindow maps a toolbar name and a tool index to a window name, and
 * sideBarToolOpening maps a window name back to its tool; both scan the tables.
 */
#include "shell/SideBarTools.h"

#include "kit/WindowNames.h"

#include <array>

namespace nw {

namespace {

// Indices run 1, 3, 5 and on; sideBarWindow matches on these values, not on a tool's position.
constexpr std::array kDiaries{
    SideBarTool{1, "Daily Diary", "daily", windows::frmDailyDiary},
    SideBarTool{3, "Free-Form Diary", "freeform", windows::frmFreeForm},
    SideBarTool{5, "Public Diary", "public", windows::frmPublicDiary},
    SideBarTool{7, "Biography", "biography", windows::frmBiography},
};

constexpr std::array kOrganizers{
    SideBarTool{1, "To Do", "todo", windows::frmToDo},
    SideBarTool{3, "Sticky Notes", "notes", windows::frmStickyNotes},
    SideBarTool{5, "Address Book", "address", windows::frmAddressBook},
    SideBarTool{7, "Alarm / Events", "events", windows::frmEvents},
};

// Share Market has no window and is disabled; both lookups check enabled, so they skip it.
constexpr std::array kKeepItSafe{
    SideBarTool{1, "My Passwords", "passwords", windows::frmPasswords},
    SideBarTool{3, "Business Data", "business", windows::frmBusiness},
    SideBarTool{5, "Daily Expenses", "expences", windows::frmExpences},
    SideBarTool{7, "Insurance Data", "insurance", windows::frmInsurance},
    // Kept on the toolbar, switched off: no window belongs to it.
    SideBarTool{9, "Share Market", "share", "", false},
};

constexpr std::array kOtherTools{
    SideBarTool{1, "Recepies", "recepies", windows::frmRecepies},
    SideBarTool{3, "WWW Links", "www", windows::frmWWWLink},
    SideBarTool{5, "Photo Gallary", "photo", windows::frmPhotoAlbum},
    SideBarTool{7, "Useful Ideas", "ideas", windows::frmIdeas},
    SideBarTool{9, "Cool Thoughts", "thoughts", windows::frmThoughts},
    SideBarTool{11, "Intresting Things", "intresting", windows::frmIntresting},
};

// Toolbar names do not follow display order: Diaries uses "Toolbar2" and Organizers "Toolbar1", so
// lookups by name must use these strings.
constexpr std::array kCategories{
    SideBarCategory{"Diaries", "Toolbar2", kDiaries},
    SideBarCategory{"Organizers", "Toolbar1", kOrganizers},
    SideBarCategory{"Keep It Safe", "Toolbar3", kKeepItSafe},
    SideBarCategory{"Other Tools", "Toolbar4", kOtherTools},
};

} // namespace

// The span views static constexpr tables that live as long as the program, so callers may keep it.
std::span<const SideBarCategory> sideBarCategories() {
    return kCategories;
}

// Returns an empty string for an unknown toolbar, an unknown index or a disabled tool, as
// ("Toolbar3", 9) gives.
QString sideBarWindow(const QString& toolbar, int index) {
    for (const auto& category : kCategories) {
        if (toolbar != QLatin1String(category.toolbar))
            continue;
        for (const auto& tool : category.tools) {
            if (tool.index == index && tool.enabled)
                return QString::fromLatin1(tool.window);
        }
    }
    return {};
}

// Returns the first enabled match, as a pointer into the static table that never dangles; nullptr
// when no enabled tool opens that window.
const SideBarTool* sideBarToolOpening(const QString& window) {
    for (const auto& category : kCategories)
        for (const auto& tool : category.tools)
            if (tool.enabled && window == QLatin1String(tool.window))
                return &tool;
    return nullptr;
}

} // namespace nw
