/*
 * Works out the rectangles of a diary page's parts from the window's inner size and the given
 * heights or widths, without touching any widget. Each function stacks the title at the top and
 * clamps sizes at zero, so a tiny window gives empty rectangles rather than negative ones.
 */
#include "diaries/PageLayout.h"

#include <algorithm>

namespace nw {

DailyDiaryLayout dailyDiaryLayout(const QSize& inner, int titleHeight, int toolbarHeight,
                                  int detailsHeight) {
    const int w = std::max(0, inner.width());
    DailyDiaryLayout g;
    g.title = QRect(0, 0, w, titleHeight);
    g.toolbar = QRect(0, titleHeight, w, toolbarHeight);
    const int textTop = titleHeight + toolbarHeight;
    // Too low a window: the frame stays whole below the toolbar and the
    // text box shrinks to nothing rather than overlapping either.
    const int detailsTop = std::max(textTop, inner.height() - detailsHeight);
    // With inner 400×300, title 30, toolbar 25 and details 60, the text runs from 55 to 240 with a
    // height of 185. At an inner height of 100, detailsTop becomes 55, the text height is 0 and
    // the details frame reaches past the bottom.
    g.details = QRect(0, detailsTop, w, detailsHeight);
    g.text = QRect(0, textTop, w, detailsTop - textTop);
    return g;
}

PersonalPageLayout personalPageLayout(const QSize& inner, int titleHeight, const QSize& toolbar,
                                      int margin) {
    PersonalPageLayout g;
    g.title = QRect(0, 0, std::max(0, inner.width()), titleHeight);
    // The toolbar keeps its given size whatever the window's size.
    g.toolbar = QRect(QPoint(0, titleHeight), toolbar);
    const int top = titleHeight + toolbar.height();
    g.text = QRect(0, top, std::max(0, inner.width() - margin),
                   std::max(0, inner.height() - top - margin));
    return g;
}

FreeFormLayout freeFormLayout(const QSize& inner, int titleHeight, int treeWidth, int toolbarHeight,
                              int margin) {
    FreeFormLayout g;
    const int w = std::max(0, inner.width());
    g.title = QRect(0, 0, w, titleHeight);
    g.tree = QRect(0, titleHeight, treeWidth, std::max(0, inner.height() - titleHeight - margin));
    // The width is zero when the tree is wider than the window, and the text box shares this
    // width.
    g.toolbar = QRect(treeWidth, titleHeight, std::max(0, w - treeWidth), toolbarHeight);
    const int textTop = titleHeight + toolbarHeight;
    g.text = QRect(treeWidth, textTop, g.toolbar.width(),
                   std::max(0, inner.height() - textTop - margin));
    return g;
}

} // namespace nw
