/*
 * Plays the desktop notification service over D-Bus for tests: the constructor opens its own named
 * session-bus connection, exports this object's slots and signals at the standard path and claims
 * the service name, and the destructor gives all three back. Notify and CloseNotification record
 * what the program asked; Invoke and CloseByUser emit the signals a person's actions would.
 */
#include "support/NotifyStandIn.h"

#include <QFile>

namespace nwtest {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kConnection = QStringLiteral("nookwell-notify-stand-in");
} // namespace

NotifyStandIn::NotifyStandIn(const QString& log)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection)), log_(log) {
    // Short-circuits: registered_ is true only when the connection, the object and the name all
    // succeed.
    registered_ = bus_.isConnected() &&
                  bus_.registerObject(kPath, this,
                                      QDBusConnection::ExportAllSlots |
                                          QDBusConnection::ExportAllSignals) &&
                  bus_.registerService(kService);
}

NotifyStandIn::~NotifyStandIn() {
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
    QDBusConnection::disconnectFromBus(kConnection);
}

uint NotifyStandIn::Notify(const QString& app, uint, const QString& icon, const QString& summary,
                           const QString& body, const QStringList& actions, const QVariantMap&,
                           int) {
    // IDs start at 1 and rise by one; the replaces argument is ignored.
    const uint id = ++next_;
    calls << Call{id, app, icon, summary, body, actions};
    note(QStringLiteral("notify %1 %2 | %3 | %4").arg(id).arg(summary, body, actions.join(u',')));
    return id;
}

void NotifyStandIn::CloseNotification(uint id) {
    closedByProgram << id;
    note(QStringLiteral("close %1").arg(id));
    // Reason 3 is the notification specification's close requested by the caller; CloseByUser
    // sends 2, dismissed by the user.
    Q_EMIT NotificationClosed(id, 3);
}

QStringList NotifyStandIn::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

void NotifyStandIn::Invoke(uint id, const QString& key) {
    Q_EMIT ActionInvoked(id, key);
}

void NotifyStandIn::CloseByUser(uint id) {
    Q_EMIT NotificationClosed(id, 2);
}

void NotifyStandIn::note(const QString& line) {
    // With no log file named, the call is kept in memory only.
    if (log_.isEmpty())
        return;
    QFile file(log_);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

} // namespace nwtest
