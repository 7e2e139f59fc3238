#include "shell/WelcomeLayout.h"

namespace nw {

WelcomeLayout welcomeLayout(int innerWidth, int innerHeight, int imageWidth, int imageHeight,
                            int greetingHeight) {
    const int left = (innerWidth - imageWidth) / 2;
    const int top = int((innerHeight - imageHeight) / 3.5);
    return {QRect(left, top, imageWidth, imageHeight), QRect(0, 200, innerWidth, greetingHeight)};
}

} // namespace nw
