#include "shell/LockVeil.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace nw {

LockVeil::~LockVeil() {
    lift();
}

void LockVeil::cover(const QList<QWidget*>& spared) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || spared.contains(window) ||
            window->objectName() == QLatin1String("frmAlarm"))
            continue;
        Veiled v;
        v.window = window;
        v.focus = window->focusWidget();
        for (QObject* child : window->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isWindow() && w->isVisible()) {
                v.hidden << w;
                w->hide();
            }
        }
        auto* cover = new QLabel(kCoverText, window);
        cover->setObjectName(QStringLiteral("lblLocked"));
        cover->setAlignment(Qt::AlignCenter);
        cover->setAutoFillBackground(true);
        cover->setGeometry(window->rect());
        cover->show();
        v.cover = cover;
        window->installEventFilter(this);
        veiled_ << v;
    }
}

void LockVeil::lift() {
    for (const Veiled& v : std::as_const(veiled_)) {
        if (!v.window)
            continue;
        v.window->removeEventFilter(this);
        delete v.cover.data();
        for (const QPointer<QWidget>& w : v.hidden)
            if (w)
                w->show();
        if (v.focus)
            v.focus->setFocus(Qt::OtherFocusReason);
    }
    veiled_.clear();
}

bool LockVeil::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        for (const Veiled& v : std::as_const(veiled_))
            if (v.window == watched && v.cover)
                v.cover->setGeometry(v.window->rect());
    return QObject::eventFilter(watched, event);
}

} // namespace nw
