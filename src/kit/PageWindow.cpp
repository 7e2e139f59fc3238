#include "kit/PageWindow.h"

#include "core/Dialogs.h"

#include <QCloseEvent>

namespace nw {

bool PageWindow::leave(Leaving how) {
    if (hasChanges() && how != Leaving::Own) {
        if (how == Leaving::Quit) {
            saveChanges(); // nobody to ask; nothing more can be done if it fails
        } else {
            switch (Dialogs::askToSave(this)) {
            case QMessageBox::Save:
                if (!saveChanges())
                    return false; // told why; the page stays with its text
                break;
            case QMessageBox::Discard:
                break;
            default:
                return false;
            }
        }
    }
    forgetChanges(); // saved or given up: nothing is left to ask about
    return true;
}

void PageWindow::closeEvent(QCloseEvent* event) {
    if (leave(Leaving::Window))
        event->accept();
    else
        event->ignore();
}

} // namespace nw
