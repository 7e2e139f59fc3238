#include "kit/PageWindow.h"

#include "desktop/Dialogs.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace nw {

bool PageWindow::leave(Leaving how) {
    if (hasChanges() && how != Leaving::Own && how != Leaving::Gone) {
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

QString PageWindow::unsavedText() const {
    if (!hasChanges())
        return {};
    QStringList texts;
    for (const QTextEdit* box : findChildren<QTextEdit*>())
        if (!box->isReadOnly() && !box->toPlainText().isEmpty())
            texts << box->toPlainText();
    for (const QPlainTextEdit* box : findChildren<QPlainTextEdit*>())
        if (!box->isReadOnly() && !box->toPlainText().isEmpty())
            texts << box->toPlainText();
    return texts.join(QStringLiteral("\n\n"));
}

void PageWindow::closeEvent(QCloseEvent* event) {
    if (leave(Leaving::Window))
        event->accept();
    else
        event->ignore();
}

} // namespace nw
