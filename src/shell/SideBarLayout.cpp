#include "shell/SideBarLayout.h"

#include <algorithm>

namespace nw {

SideBarLayout layoutSideBar(int open, int barHeight,
                            const std::array<int, SideBarLayout::kTabs>& buttonHeight,
                            int currentPanelHeight) {
    const int k = std::clamp(open, 0, SideBarLayout::kTabs - 1);
    SideBarLayout out;

    // Buttons 0..k from the top; cmdTab(0) always sits at 0.
    out.buttonTop[0] = 0;
    for (int i = 1; i <= k; ++i)
        out.buttonTop[i] = out.buttonTop[i - 1] + buttonHeight[i - 1];

    // The panel's share is n times its own button's height, as the bar has always
    // measured it; a bar too low for that leaves the panel as it was.
    const int wanted = barHeight - SideBarLayout::kTabs * buttonHeight[k];
    out.panelHeight = wanted < 0 ? currentPanelHeight : wanted;
    out.panelTop = out.buttonTop[k] + buttonHeight[k];

    int next = out.panelTop + out.panelHeight;
    for (int i = k + 1; i < SideBarLayout::kTabs; ++i) {
        out.buttonTop[i] = next;
        next += buttonHeight[i];
    }
    return out;
}

QString wrappedCaption(const QString& caption, const std::function<int(const QString&)>& width,
                       int room) {
    if (width(caption) <= room)
        return caption;
    QString best = caption;
    int bestWidth = -1;
    for (qsizetype at = caption.indexOf(QLatin1Char(' ')); at > 0;
         at = caption.indexOf(QLatin1Char(' '), at + 1)) {
        const int wider = std::max(width(caption.left(at)), width(caption.mid(at + 1)));
        if (bestWidth < 0 || wider < bestWidth) {
            bestWidth = wider;
            best = caption.left(at) + QLatin1Char('\n') + caption.mid(at + 1);
        }
    }
    return best;
}

} // namespace nw
