#pragma once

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

} // namespace nw
