#pragma once

#include <QRect>

namespace nw {

// Where the welcome page puts its picture and its greeting, in twips of
// the page's inner area: the picture centred across and a little above the
// middle, the greeting across the full width at the top.
struct WelcomeLayout {
    QRect image;
    QRect greeting;
};

WelcomeLayout welcomeLayout(int innerWidth, int innerHeight, int imageWidth, int imageHeight,
                            int greetingHeight);

} // namespace nw
