/*
 * Routes every message box, file chooser and colour chooser through a replaceable handler, falling
 * back to the standard Qt dialog when none is set; each handler receives the same request the real
 * dialog would get.
 */
#include "core/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

namespace nw {

namespace {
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
} // namespace

QMessageBox::StandardButton Dialogs::message(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    // The title is always "Nookwell", for handlers as well as real boxes.
    const MessageRequest request{parent, icon, QStringLiteral("Nookwell"), text, buttons};
    if (messageHandler())
        return messageHandler()(request);
    QMessageBox box(icon, request.title, text, buttons, parent);
    // The button the person pressed, as exec returns it.
    return QMessageBox::StandardButton(box.exec());
}

QString Dialogs::openFileName(QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter) {
    // The request kind tells a single file handler whether an open or a save dialog was asked for.
    if (fileHandler())
        return fileHandler()({FileRequest::Open, parent, caption, proposed, filter});
    return QFileDialog::getOpenFileName(parent, caption, proposed, filter);
}

QString Dialogs::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter) {
    if (fileHandler())
        return fileHandler()({FileRequest::Save, parent, caption, proposed, filter});
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

std::optional<QColor> Dialogs::color(QWidget* parent, const QColor& initial) {
    if (colorHandler())
        return colorHandler()({parent, initial});
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // An invalid colour from the dialog means it was cancelled, which callers see as no value.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void Dialogs::setMessageHandler(MessageHandler handler) {
    // Setting an empty handler brings back the real dialog.
    messageHandler() = std::move(handler);
}

void Dialogs::setFileHandler(FileHandler handler) {
    fileHandler() = std::move(handler);
}

void Dialogs::setColorHandler(ColorHandler handler) {
    colorHandler() = std::move(handler);
}

} // namespace nw
