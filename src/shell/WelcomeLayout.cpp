/*
 * Turns the inner size into the three rectangles. The image's top is a 3.5th of the height left
 * over, and the agenda's top may be pulled up but never above the greeting's foot.
 */
#include "shell/WelcomeLayout.h"

#include <algorithm>

namespace nw {

WelcomeLayout welcomeLayout(int innerWidth, int innerHeight, int imageWidth, int imageHeight,
                            int greetingHeight) {
    const int left = (innerWidth - imageWidth) / 2;
    const int top = int((innerHeight - imageHeight) / 3.5);
    const QRect image(left, top, imageWidth, imageHeight);
    const QRect greeting(0, 200, innerWidth, greetingHeight);

    const int bottom = innerHeight - kAgendaMargin;
    int agendaTop = image.y() + image.height() + kAgendaMargin;
    // Height 6000 puts the image at 844 to 3889; 5760 - 4129 is below 2400, so the agenda starts
    // at 3360.
    if (bottom - agendaTop < kAgendaLowest)
        agendaTop = bottom - kAgendaLowest;
    agendaTop = std::max(agendaTop, greeting.y() + greeting.height() + kAgendaMargin);
    const int width = std::max(std::min(innerWidth - 2 * kAgendaMargin, kAgendaWidest), 0);
    const QRect agenda((innerWidth - width) / 2, agendaTop, width,
                       std::max(bottom - agendaTop, 0));
    return {image, greeting, agenda};
}

} // namespace nw
