#pragma once

#include <QRect>
#include <QSize>

namespace nw {

// Where the toolbar's parts go, in pixels, for a toolbar of `size` pixels
// at the given logical DPI. `rowHeight` is the height of the font and size
// boxes and `labelWidth` the width "Font :" needs; when the label does not
// fit its place, the rest of the row moves right to make room.
struct ToolBarGeometry {
    QRect Toolbar1, lblFont, cboFont, cboSize, lblForeColor, lblBackColor, freeArea;
};
ToolBarGeometry toolBarGeometry(QSize size, int rowHeight, int labelWidth, double dpiX,
                                double dpiY);
// The toolbar's design size, 7815 x 900 twips, in pixels.
QSize toolBarDesignSize(double dpiX, double dpiY);

} // namespace nw
