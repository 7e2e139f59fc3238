#pragma once

#include <QString>

#include <span>

namespace nw {

// One tool button of a side-bar toolbar. Tool buttons sit at the odd indexes,
// each followed by a gap at the next even index.
struct SideBarTool {
    int index;
    const char* caption;
    const char* picture; // key of ":/icons/<key>.svg"
    const char* window;  // window class opened, empty when the button opens nothing
    bool enabled = true;
};

// A category of the bar: its button caption and the toolbar on its panel.
struct SideBarCategory {
    const char* caption;
    const char* toolbar;
    std::span<const SideBarTool> tools;
};

// The four categories in the order of cmdTab(0) .. cmdTab(3).
std::span<const SideBarCategory> sideBarCategories();

// The window opened by button `index` of toolbar `toolbar`; empty for a gap,
// a switched-off button or an unknown index.
QString sideBarWindow(const QString& toolbar, int index);

// The button that opens `window`; nullptr when none does.
const SideBarTool* sideBarToolOpening(const QString& window);

} // namespace nw
