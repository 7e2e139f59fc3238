#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace nwtest {

// The desktop's notification service, played on a private session bus:
// it answers Notify with a new ID, records what it was asked, and sends
// the signals a person's clicks would. Owns the service's name while it
// lives, so the program's sender check sees it as the real one.
class NotifyStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // `log`: a file each call is appended to as one line (the program
    // test reads it); empty: none.
    explicit NotifyStandIn(const QString& log = {});
    ~NotifyStandIn() override;
    bool registered() const { return registered_; }

    struct Call {
        uint id = 0;
        QString app, icon, summary, body;
        QStringList actions;
    };
    QList<Call> calls;
    QList<uint> closedByProgram;

public Q_SLOTS:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    // What the person does: an action clicked, or the notification closed.
    void Invoke(uint id, const QString& key);
    void CloseByUser(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& key);
    void NotificationClosed(uint id, uint reason);

private:
    void note(const QString& line);

    QDBusConnection bus_;
    QString log_;
    uint next_ = 0;
    bool registered_ = false;
};

} // namespace nwtest
