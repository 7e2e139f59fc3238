/*
 * Routes every message box, file, folder and colour prompt through a process-wide replaceable
 * handler, and falls back to the real Qt dialog when that handler is empty. Each handler and the
 * silence flag live in function-local statics, so they exist from their first use. A NoQuestions
 * guard sets the shared flag, and while it is set message() logs the text and picks an answer
 * without showing anything. The account-gone handler lets guarded() hand a refused write to
 * whoever registered; with no handler, or a false answer, the write is reported as a plain error.
 */
#include "desktop/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>

#include <utility>

namespace nw {

namespace {
// Each accessor returns its own function-local static, created on the first call; an empty
// std::function means the real dialog is used.
Dialogs::MessageHandler& messageHandler() {
    static Dialogs::MessageHandler h;
    return h;
}
Dialogs::FileHandler& fileHandler() {
    static Dialogs::FileHandler h;
    return h;
}
Dialogs::ColorHandler& colorHandler() {
    static Dialogs::ColorHandler h;
    return h;
}
Dialogs::AccountGoneHandler& accountGoneHandler() {
    static Dialogs::AccountGoneHandler h;
    return h;
}
bool& silenced() {
    static bool value = false;
    return value;
}
} // namespace

void Dialogs::setAccountGoneHandler(AccountGoneHandler handler) {
    accountGoneHandler() = std::move(handler);
}

bool Dialogs::accountGone(QWidget* parent) {
    // An empty handler gives false without being called; otherwise the handler's own answer
    // decides.
    return accountGoneHandler() && accountGoneHandler()(parent);
}

// Keeps the flag as it was and sets it, so a nested guard puts back true when it ends and only the
// outermost one puts back false.
NoQuestions::NoQuestions() : previous_(std::exchange(silenced(), true)) {}

NoQuestions::~NoQuestions() {
    silenced() = previous_;
}

bool NoQuestions::active() {
    return silenced();
}

QMessageBox::StandardButton Dialogs::message(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    // Only the title is fixed here; the other fields keep MessageRequest's defaults: no button
    // texts, no details and no check box.
    return message(MessageRequest{parent, icon, QStringLiteral("Nookwell"), text, buttons});
}

QMessageBox::StandardButton Dialogs::message(const MessageRequest& request) {
    if (NoQuestions::active()) {
        qWarning("%s", qPrintable(request.text));
        // Takes the first of Ok, Yes and Save, in that order, that the box offers.
        // Save|Discard|Cancel answers Save, Yes|No answers Yes, and Discard|Cancel gets NoButton.
        for (auto answer : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Save})
            if (request.buttons.testFlag(answer))
                return answer;
        return QMessageBox::NoButton;
    }
    // The silence check comes first, so a test handler is not called while a NoQuestions guard
    // exists.
    if (messageHandler())
        return messageHandler()(request);
    // On the heap: a parent that goes while the box waits (an alarm window
    // closing by itself) takes the box with it, and the answer is Cancel.
    QPointer<QMessageBox> box =
        new QMessageBox(request.icon, request.title, request.text, request.buttons, request.parent);
    // button() gives null for a button the box does not have, so a text for such a button is
    // skipped.
    for (const auto& [which, text] : request.buttonTexts)
        if (QAbstractButton* button = box->button(which))
            button->setText(text);
    if (!request.details.isEmpty())
        box->setDetailedText(request.details);
    if (!request.checkBox.isEmpty()) {
        auto* check = new QCheckBox(request.checkBox, box);
        check->setObjectName(QStringLiteral("chkMessage"));
        // With a null checked pointer the box starts unchecked and its final state is not
        // reported.
        check->setChecked(request.checked && *request.checked);
        box->setCheckBox(check);
    }
    // exec() runs a nested event loop, and the QPointer turns null if the parent deleted the box
    // during it.
    const int answer = box->exec();
    if (!box)
        return QMessageBox::Cancel;
    // When the box was deleted, *checked is left as it was.
    if (request.checked && box->checkBox())
        *request.checked = box->checkBox()->isChecked();
    delete box;
    return QMessageBox::StandardButton(answer);
}

QMessageBox::StandardButton Dialogs::askToSave(QWidget* parent, const QString& text) {
    MessageRequest request{parent, QMessageBox::Question, QStringLiteral("Nookwell"), text,
                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel};
    // Only Discard is relabelled; Save and Cancel keep Qt's own texts.
    request.buttonTexts = {{QMessageBox::Discard, QStringLiteral("Don't Save")}};
    return message(request);
}

QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter) {
    if (fileHandler())
        return fileHandler()({FileRequest::Open, parent, caption, proposed, filter});
    return QFileDialog::getOpenFileName(parent, caption, proposed, filter);
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter) {
    if (fileHandler())
        return fileHandler()({FileRequest::Save, parent, caption, proposed, filter});
    // A name typed without an ending gets the filter's own ("*.bmp"), and
    // the overwrite question is asked about that name.
    QFileDialog dialog(parent, caption, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(proposed);
    // Takes the first "*.ext" in the filter: "Images (*.bmp *.png)" gives "bmp". "*.*" does not
    // match \w+, so no suffix is set for it.
    static const QRegularExpression firstPattern(QStringLiteral("\\*\\.(\\w+)"));
    if (const auto match = firstPattern.match(filter); match.hasMatch())
        dialog.setDefaultSuffix(match.captured(1));
    // A rejected dialog or an empty selection gives an empty string, the same answer as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString Dialogs::folderName(QWidget* parent, const QString& caption, const QString& proposed) {
    if (fileHandler())
        return fileHandler()({FileRequest::Folder, parent, caption, proposed, QString()});
    return QFileDialog::getExistingDirectory(parent, caption, proposed);
}

std::optional<QColor> Dialogs::color(QWidget* parent, const QColor& initial) {
    if (colorHandler())
        return colorHandler()({parent, initial});
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // getColor returns an invalid colour when the user cancels.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

Dialogs::MessageHandler Dialogs::setMessageHandler(MessageHandler handler) {
    // Returns the handler it replaces, so a test can put it back afterwards.
    return std::exchange(messageHandler(), std::move(handler));
}

void Dialogs::setFileHandler(FileHandler handler) {
    fileHandler() = std::move(handler);
}

void Dialogs::setColorHandler(ColorHandler handler) {
    colorHandler() = std::move(handler);
}

} // namespace nw
