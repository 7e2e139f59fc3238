/*
 * Wraps the application clipboard for plain text, and does nothing when no GUI application exists.
 */
#include "core/Clipboard.h"

#include "core/Clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace nw {

namespace {

const QString kHint = QStringLiteral("x-kde-passwordManagerHint");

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
        // The clipboard takes ownership of the data.
        clipboard->setMimeData(data);
    }
}

void Clipboard::setSecret(const QString& text, int clearAfterMs) {
    QClipboard* clipboard = board();
    if (!clipboard)
        return;
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(kHint, QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
    // The hint format is checked as well as the text, so anything copied later without the hint,
    // even the same text, is left alone; only this program's secret is cleared.
    Timer::singleShot(clearAfterMs, clipboard, [clipboard, text] {
        const QMimeData* now = clipboard->mimeData();
        if (now && now->hasFormat(kHint) && now->text() == text)
            clipboard->clear();
    });
}

} // namespace nw
