#pragma once

#include <QString>

#include <array>
#include <functional>

namespace nw {

// Geometry of the side bar's accordion, in twips, free of widgets so the rules
// can be checked on their own.
struct SideBarLayout {
    static constexpr int kTabs = 4;

    std::array<int, kTabs> buttonTop{}; // top of cmdTab(0) .. cmdTab(3)
    int panelTop = 0;                   // top of the open category's panel
    int panelHeight = 0;                // its height, as applied
};

// Opens category `open` (0..3) in a bar `barHeight` high. The buttons above it
// stack from the top, its panel takes what n times its button's height leaves
// free, and the buttons below stack under the panel. When that height would be
// negative the panel keeps `currentPanelHeight` and the buttons below follow it.
SideBarLayout layoutSideBar(int open, int barHeight,
                            const std::array<int, SideBarLayout::kTabs>& buttonHeight,
                            int currentPanelHeight);

// Left edge that centres a toolbar across its panel.
constexpr int centredLeft(int panelWidth, int toolbarWidth) {
    return (panelWidth - toolbarWidth) / 2;
}

// A tool's caption as its button shows it: as it is when it fits `room`
// (in the units `width` measures), else on two lines broken at the space
// that leaves the wider line narrowest. Never cut short.
QString wrappedCaption(const QString& caption, const std::function<int(const QString&)>& width,
                       int room);

} // namespace nw
