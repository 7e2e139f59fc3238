#pragma once

#include <QRect>

#include <cmath>

namespace nw {

// Layout measures are kept in twips, 1440 to the logical inch.
constexpr int kTwipsPerInch = 1440;

constexpr int twipsToPixels(double twips, double logicalDpi) {
    const double px = twips * logicalDpi / kTwipsPerInch;
    return int(px < 0 ? px - 0.5 : px + 0.5);
}

constexpr int pixelsToTwips(double pixels, double logicalDpi) {
    const double tw = pixels * kTwipsPerInch / logicalDpi;
    return int(tw < 0 ? tw - 0.5 : tw + 0.5);
}

// A rectangle in twips as pixels. The edges are converted, not the sizes, so
// neighbouring parts stay flush and evenly spaced.
inline QRect twipsToPixels(const QRect& twips, double dpiX, double dpiY) {
    const int left = twipsToPixels(twips.x(), dpiX);
    const int top = twipsToPixels(twips.y(), dpiY);
    const int right = twipsToPixels(twips.x() + twips.width(), dpiX);
    const int bottom = twipsToPixels(twips.y() + twips.height(), dpiY);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace nw
