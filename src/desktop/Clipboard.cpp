/*
 * Puts plain text on the system clipboard and marks password copies so they can be taken off
 * later. board() gives a clipboard only in a QGuiApplication, so without one every call does
 * nothing or returns empty text. setSecret tags its copy with a hint for clipboard managers and a
 * numbered token. A timer, and a single hook on aboutToQuit, clear the clipboard only while such a
 * tagged copy is still there.
 */
#include "desktop/Clipboard.h"

#include "data/Clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace nw {

namespace {

const QString kHint = QStringLiteral("x-kde-passwordManagerHint");
const QString kToken = QStringLiteral("application/x-nookwell-secret");

QClipboard* board() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

QString Clipboard::text() {
    QClipboard* clipboard = board();
    return clipboard ? clipboard->text() : QString();
}

void Clipboard::setText(const QString& text) {
    if (QClipboard* clipboard = board()) {
        auto* data = new QMimeData;
        data->setText(text);
        clipboard->setMimeData(data);
    }
}

void Clipboard::setSecret(const QString& text, int clearAfterMs) {
    QClipboard* clipboard = board();
    if (!clipboard)
        return;
    // Each copy is marked with a token of its own, so only that copy is
    // taken away, and the timer needs no copy of the secret.
    static quint64 copies = 0;
    // Tokens count up per run. Example: a secret copied at 0 s and another at 10 s; at 20 s the
    // first timer finds token "2", not "1", and leaves it, and the second clears at 30 s.
    const QByteArray token = QByteArray::number(++copies);
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(kHint, QByteArrayLiteral("secret"));
    data->setData(kToken, token);
    clipboard->setMimeData(data);
    // The static initialiser makes the quit hook connect only once, however many secrets are
    // copied.
    static const bool hooked = QObject::connect(QCoreApplication::instance(),
                                                &QCoreApplication::aboutToQuit, &forgetSecret);
    Q_UNUSED(hooked)
    Timer::singleShot(clearAfterMs, clipboard, [clipboard, token] {
        const QMimeData* now = clipboard->mimeData();
        if (now && now->data(kToken) == token)
            clipboard->clear();
    });
}

void Clipboard::forgetSecret() {
    QClipboard* clipboard = board();
    if (!clipboard)
        return;
    const QMimeData* now = clipboard->mimeData();
    // Any token counts here, so every secret the program copied is removed, while text copied from
    // elsewhere is left alone.
    if (now && now->hasFormat(kToken))
        clipboard->clear();
}

} // namespace nw
