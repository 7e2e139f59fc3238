/*
 * Sends desktop notifications to the session bus's notification service without blocking, and maps
 * the service's numeric IDs back to the caller's tokens. notify() marks a token as waiting. When
 * the reply brings the ID, answered() either closes the notification at once, if close() came in
 * the meantime, or stores the mapping in both directions. The service's ActionInvoked and
 * NotificationClosed signals are looked up by ID and emitted again as actionInvoked or closed. The
 * destructor closes whatever is still mapped.
 */
#include "desktop/Notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace nw {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service that does not answer by then counts as none: the alarm
// window rings all the same. Generous, since a late answer still shows
// the notification, which then could not be closed at the lock.
constexpr int kAnswerMs = 25000;

QDBusMessage call(const QString& method) {
    return QDBusMessage::createMethodCall(Notifications::kService, Notifications::kPath,
                                          kInterface, method);
}

} // namespace

Notifications::Notifications(QObject* parent) : QObject(parent) {}

Notifications::~Notifications() {
    // Sent without waiting for replies. Only notifications whose ID has come back are in ids_, so
    // ones still waiting are not closed here.
    for (auto it = ids_.cbegin(); it != ids_.cend(); ++it) {
        QDBusMessage message = call(QStringLiteral("CloseNotification"));
        message << it.value();
        QDBusConnection::sessionBus().send(message);
    }
}

void Notifications::notify(quint64 token, const QString& summary, const QString& body,
                           const QList<Action>& actions) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Emitted before notify() returns, so a receiver must be ready for failed during the call.
        Q_EMIT failed(token);
        return;
    }
    // The signal subscriptions and the capability query are made once per object, on the first
    // notify().
    if (!subscribed_) {
        // Only from the name's owner: another program on the bus cannot
        // snooze or dismiss an alarm by sending look-alike signals.
        bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                    SLOT(onAction(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onClosed(uint, uint)));
        subscribed_ = true;
        // Until this answer arrives, markup_ stays true and bodies are escaped; the answer only
        // affects notifications sent after it.
        auto* asked = new QDBusPendingCallWatcher(
            bus.asyncCall(call(QStringLiteral("GetCapabilities")), kAnswerMs), this);
        connect(asked, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* done) {
                    done->deleteLater();
                    const QDBusPendingReply<QStringList> reply = *done;
                    // An error reply leaves markup_ as it was.
                    if (!reply.isError())
                        markup_ = reply.value().contains(QStringLiteral("body-markup"));
                });
    }
    QStringList pairs;
    // Actions are flattened into key, label, key, label, as the Notify call takes them.
    for (const Action& action : actions)
        pairs << action.key << action.label;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("nookwell"));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-nookwell.alarm"));
    QDBusMessage message = call(QStringLiteral("Notify"));
    // The arguments in Notify's order are app name, replaces-id 0 (a new notification), icon,
    // summary, body, actions, hints, and expire timeout -1 (the server's default). With markup on,
    // "a < b" is sent as "a &lt; b" so it shows literally.
    message << QStringLiteral("Nookwell") << uint(0) << QStringLiteral("nookwell") << summary
            << (markup_ ? body.toHtmlEscaped() : body) << pairs << hints << int(-1);
    // The token is marked before the call, so a close() arriving before the reply is deferred and
    // not lost.
    waiting_.insert(token);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kAnswerMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, token](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                // A reply whose token is no longer waiting is ignored.
                if (!waiting_.remove(token))
                    return;
                if (reply.isError()) {
                    // A close asked for in the meantime has nothing left to close.
                    closeWhenSent_.remove(token);
                    Q_EMIT failed(token);
                    return;
                }
                answered(token, reply.value());
            });
}

void Notifications::answered(quint64 token, uint id) {
    // close() came before the ID did, so the notification is closed at once and no mapping is
    // kept; later signals about it are then ignored.
    if (closeWhenSent_.remove(token)) {
        QDBusMessage message = call(QStringLiteral("CloseNotification"));
        message << id;
        QDBusConnection::sessionBus().send(message);
        return;
    }
    // tokens_ serves the service's signals, and ids_ serves close().
    tokens_.insert(id, token);
    ids_.insert(token, id);
}

void Notifications::close(quint64 token) {
    // The ID is not known yet, so answered() does the close when it arrives.
    if (waiting_.contains(token)) {
        closeWhenSent_.insert(token);
        return;
    }
    const auto it = ids_.constFind(token);
    if (it == ids_.cend())
        return;
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << it.value();
    QDBusConnection::sessionBus().send(message);
    // The mapping is dropped at once, so the service's NotificationClosed for it is not turned
    // into closed().
    forget(token);
}

void Notifications::forget(quint64 token) {
    const auto it = ids_.constFind(token);
    if (it == ids_.cend())
        return;
    // The reverse entry is erased only while it still names this token; onAction may already have
    // removed it.
    if (const auto back = tokens_.constFind(it.value());
        back != tokens_.cend() && back.value() == token)
        tokens_.erase(back);
    ids_.erase(it);
}

void Notifications::onAction(uint id, const QString& key) {
    const auto it = tokens_.constFind(id);
    if (it == tokens_.cend())
        return; // another program's notification
    const quint64 token = it.value();
    // Answered: what the service says of it from now on (it may close it
    // as if the person had) is no news; the program may still close it.
    tokens_.erase(it);
    // ids_ is kept, so close() can still take the notification away.
    Q_EMIT actionInvoked(token, key);
}

void Notifications::onClosed(uint id, uint) {
    const auto it = tokens_.constFind(id);
    if (it == tokens_.cend())
        return;
    const quint64 token = it.value();
    // The mapping is dropped before the signal, so a receiver that calls close(token) does
    // nothing.
    forget(token);
    Q_EMIT closed(token);
}

} // namespace nw
