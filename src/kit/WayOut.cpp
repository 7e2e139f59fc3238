#include "kit/WayOut.h"

#include "core/Dialogs.h"

#include <QApplication>
#include <QWidget>

namespace nw {

bool leaveOpenWork(Leaving how, QWidget* page) {
    if (how == Leaving::Quit) {
        // Nobody can be asked: every editor still open saves what it can,
        // whatever stands over it, and so does the page.
        const NoQuestions quiet;
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            if (auto* work = dynamic_cast<Leavable*>(window); work && window->isVisible())
                work->leave(how);
        if (auto* work = dynamic_cast<Leavable*>(page))
            work->leave(how);
        return true;
    }
    // Editors are modal: the one on top is the one the user sees. Any other
    // window on top (a question, an error, a file dialog) is answered first.
    QWidget* previous = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* work = dynamic_cast<Leavable*>(modal);
        if (!work) {
            modal->raise();
            modal->activateWindow();
            return false;
        }
        if (modal == previous || !work->leave(how))
            return false;
        previous = modal;
    }
    if (auto* work = dynamic_cast<Leavable*>(page))
        return work->leave(how);
    return true;
}

} // namespace nw
