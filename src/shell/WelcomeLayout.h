#pragma once

#include <QRect>

namespace nw {

// Where the welcome page puts its picture, its greeting and the user's
// day, in twips of the page's inner area: the picture centred across and a
// little above the middle, the greeting across the full width at the top,
// the day below the picture down to the bottom margin (over the picture's
// foot when the page is too low for both).
struct WelcomeLayout {
    QRect image;
    QRect greeting;
    QRect agenda;
};

inline constexpr int kAgendaMargin = 240;      // twips
inline constexpr int kAgendaWidest = 9000;     // twips
inline constexpr int kAgendaLowest = 2400;     // twips: a heading and a few lines

WelcomeLayout welcomeLayout(int innerWidth, int innerHeight, int imageWidth, int imageHeight,
                            int greetingHeight);

} // namespace nw
