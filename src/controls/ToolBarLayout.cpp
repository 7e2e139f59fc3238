/*
 * Turns the toolbar's design, kept in twips, into pixel rectangles: a full-width strip on top,
 * then a row of font label, font box, size box and two swatches, then a free area filling the rest
 * of the width. Horizontal values use dpiX, vertical ones dpiY.
 */
#include "controls/ToolBarLayout.h"

#include "data/Twips.h"

#include <algorithm>

namespace nw {

namespace {

// The design, in twips.
constexpr int kWidth = 7815;
constexpr int kHeight = 900;
constexpr int kStripHeight = 360;
constexpr int kRowTop = 480;
constexpr int kLabelLeft = 120;
constexpr int kLabelGap = 45;
constexpr int kFontLeft = 600;
constexpr int kFontWidth = 2535;
constexpr int kSizeLeft = 3240;
constexpr int kSizeWidth = 735;
constexpr int kForeLeft = 4080;
constexpr int kBackLeft = 4560;
constexpr int kSwatchSize = 315;
constexpr int kFreeAreaGap = 120;

} // namespace

ToolBarGeometry toolBarGeometry(QSize size, int rowHeight, int labelWidth, double dpiX,
                                double dpiY) {
    const auto x = [dpiX](int twips) { return twipsToPixels(twips, dpiX); };
    const auto y = [dpiY](int twips) { return twipsToPixels(twips, dpiY); };
    ToolBarGeometry g;
    g.Toolbar1 = QRect(0, 0, size.width(), y(kStripHeight));

    const int top = y(kRowTop);
    // The row is as tall as the boxes but never shorter than a swatch, so the centring offset
    // below is never negative.
    const int row = std::max(rowHeight, y(kSwatchSize));
    const int labelLeft = x(kLabelLeft);
    // With labelLeft 8, labelWidth 40, gap 3 and font left 40 pixels, shift is 11 and every later
    // part moves 11 pixels right.
    const int shift = std::max(0, labelLeft + labelWidth + x(kLabelGap) - x(kFontLeft));
    g.lblFont = QRect(labelLeft, top, x(kFontLeft) + shift - labelLeft, row);
    g.cboFont = QRect(x(kFontLeft) + shift, top, x(kFontWidth), row);
    g.cboSize = QRect(x(kSizeLeft) + shift, top, x(kSizeWidth), row);
    // The swatches sit in the middle of the row when the boxes are taller.
    const int swatchTop = top + (row - y(kSwatchSize)) / 2;
    g.lblForeColor = QRect(x(kForeLeft) + shift, swatchTop, x(kSwatchSize), y(kSwatchSize));
    g.lblBackColor = QRect(x(kBackLeft) + shift, swatchTop, x(kSwatchSize), y(kSwatchSize));

    // The free area: the rest of the width, centred on the row, between the
    // strip and the bottom edge.
    const int freeLeft = g.lblBackColor.left() + g.lblBackColor.width() + x(kFreeAreaGap);
    const int centre = top + row / 2;
    // The smaller distance from the row's middle to the strip or the bottom edge keeps the area
    // centred and inside both; centre 44, strip 24, height 60 give an area from 28 to 60.
    const int half = std::max(0, std::min(centre - g.Toolbar1.height(), size.height() - centre));
    g.freeArea = QRect(freeLeft, centre - half, std::max(0, size.width() - freeLeft), 2 * half);
    return g;
}

QSize toolBarDesignSize(double dpiX, double dpiY) {
    return QSize(twipsToPixels(kWidth, dpiX), twipsToPixels(kHeight, dpiY));
}

} // namespace nw
