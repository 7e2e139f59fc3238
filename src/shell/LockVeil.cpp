#include "shell/LockVeil.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

namespace nw {

LockVeil::~LockVeil() {
    lift();
}

bool LockVeil::spared(const QWidget* window) const {
    if (window->objectName() == QLatin1String("frmAlarm"))
        return true;
    // Menus and tips show nothing of the user's and close by themselves.
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip)
        return true;
    for (const QWidget* w = window; w; w = w->parentWidget())
        for (const QPointer<QWidget>& s : spared_)
            if (s == w)
                return true;
    return false;
}

void LockVeil::veil(QWidget* window) {
    for (const Veiled& v : std::as_const(veiled_))
        if (v.window == window)
            return;
    Veiled v;
    v.window = window;
    v.focus = window->focusWidget();
    for (QObject* child : window->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || w->isHidden())
            continue;
        // Hidden, not disabled: a page still knows it has changes to save
        // (a log out from the lock), and the prompt above is modal.
        v.hidden << w;
        w->hide();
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

void LockVeil::cover(const QList<QWidget*>& evenHidden) {
    down_ = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        if ((window->isVisible() || evenHidden.contains(window)) && !spared(window))
            veil(window);
    qApp->installEventFilter(this);
}

void LockVeil::spare(QWidget* window) {
    spared_ << window;
}

void LockVeil::lift() {
    if (QCoreApplication::instance())
        qApp->removeEventFilter(this);
    down_ = false;
    spared_.clear();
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
    if (event->type() == QEvent::Resize) {
        for (const Veiled& v : std::as_const(veiled_))
            if (v.window == watched && v.cover)
                v.cover->setGeometry(v.window->rect());
    } else if (event->type() == QEvent::Show && down_) {
        // A window that appears while locked (a message a timer raised) is
        // covered before it is seen.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && !spared(w))
            veil(w);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nw
