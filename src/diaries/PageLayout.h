#pragma once

#include <QRect>
#include <QSize>

namespace nw {

// Where the parts of a diary page go inside a window of `inner` size.

// The daily diary: the title across the top, the toolbar under it as wide
// as the title, the details frame against the bottom keeping its height,
// the text box filling what is between.
struct DailyDiaryLayout {
    QRect title, toolbar, text, details;
};
DailyDiaryLayout dailyDiaryLayout(const QSize& inner, int titleHeight, int toolbarHeight,
                                  int detailsHeight);

// A personal page: the title across the top; the toolbar keeps its place and
// size; the text box keeps its left and top and reaches to `margin` short of
// the right and bottom edges.
struct PersonalPageLayout {
    QRect title, toolbar, text;
};
PersonalPageLayout personalPageLayout(const QSize& inner, int titleHeight, const QSize& toolbar,
                                      int margin);

// The free-form diary: the title across the top; the tree at the left under
// it, keeping its width, `margin` short of the bottom; the toolbar right of
// the tree at its top; the text box under the toolbar, as wide, `margin`
// short of the bottom.
struct FreeFormLayout {
    QRect title, tree, toolbar, text;
};
FreeFormLayout freeFormLayout(const QSize& inner, int titleHeight, int treeWidth, int toolbarHeight,
                              int margin);

} // namespace nw
