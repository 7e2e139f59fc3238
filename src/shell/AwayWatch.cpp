/*
 * Keeps the time of the program's last user input and relays the desktop's screen lock. An event
 * filter on the whole application stamps the program clock on every key, button, move, wheel or
 * touch event. A session-bus match on the screen saver's ActiveChanged signal emits desktopLocked
 * when the saver turns active.
 */
#include "shell/AwayWatch.h"

#include "data/Clock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>

namespace nw {

namespace {

// Desktops announce their screen lock by the screen saver's signal.
struct ScreenSaver {
    const char* service;
    const char* path;
    const char* interface;
};
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

} // namespace

AwayWatch::AwayWatch(QObject* parent) : QObject(parent), last_(Clock::now()) {
    QCoreApplication::instance()->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus only the input watch works. The empty service matches the signal from
    // any sender on each listed path and interface.
    if (bus.isConnected())
        for (const ScreenSaver& s : kScreenSavers)
            bus.connect(QString(), QLatin1String(s.path), QLatin1String(s.interface),
                        QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActive(bool)));
}

AwayWatch::~AwayWatch() {
    // The application object may already be gone when this is destroyed late.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void AwayWatch::touch() {
    last_ = Clock::now();
}

bool AwayWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        touch();
        break;
    default:
        break;
    }
    // Passing the event on to the base keeps the filter from swallowing it.
    return QObject::eventFilter(watched, event);
}

void AwayWatch::screenSaverActive(bool active) {
    if (active)
        Q_EMIT desktopLocked();
}

} // namespace nw
