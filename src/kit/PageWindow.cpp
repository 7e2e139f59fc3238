#include "kit/PageWindow.h"

#include <QCloseEvent>

namespace nw {

bool PageWindow::leave(Leaving how) {
    if (!leavePage(this, hasChanges(), how, [this] { return saveChanges(); }))
        return false;
    forgetChanges();
    return true;
}

void PageWindow::closeEvent(QCloseEvent* event) {
    if (leave(Leaving::Window))
        event->accept();
    else
        event->ignore();
}

} // namespace nw
