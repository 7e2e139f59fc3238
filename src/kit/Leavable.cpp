#include "kit/Leavable.h"

#include "desktop/Dialogs.h"

#include <QApplication>
#include <QWidget>

namespace nw {

namespace {

// Every editor still open, whatever stands over it, then the page.
QList<Leavable*> openWork(QWidget* page) {
    QList<Leavable*> all;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (auto* work = dynamic_cast<Leavable*>(window);
            work && window != page && window->isVisible())
            all << work;
    if (auto* work = dynamic_cast<Leavable*>(page))
        all << work;
    return all;
}

} // namespace

bool leaveOpenWork(Leaving how, QWidget* page) {
    if (how == Leaving::Quit || how == Leaving::Gone) {
        // Nobody can be asked: every editor still open saves what it can
        // (nothing, when the account is gone), and so does the page.
        const NoQuestions quiet;
        for (Leavable* work : openWork(page))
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

QString unsavedWork(QWidget* page) {
    QStringList parts;
    for (const Leavable* work : openWork(page))
        if (const QString text = work->unsavedText(); !text.isEmpty())
            parts << text;
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace nw
