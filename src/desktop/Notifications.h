#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace nw {

// The desktop's notifications (org.freedesktop.Notifications on the
// session bus). Nothing here waits for the service: a notification is
// sent, and its fate arrives later as a signal. Each is known by the
// caller's own token, from before the service has given it an ID.
class Notifications : public QObject {
    Q_OBJECT
public:
    explicit Notifications(QObject* parent = nullptr);
    ~Notifications() override;

    struct Action {
        QString key;
        QString label;
    };
    // Sends one; failed(token) when there is no service or it refuses.
    void notify(quint64 token, const QString& summary, const QString& body,
                const QList<Action>& actions);
    // Takes it off the desktop; nothing when it is gone already.
    void close(quint64 token);

    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

Q_SIGNALS:
    void actionInvoked(quint64 token, const QString& key);
    // Gone from the desktop other than by close() or an action: closed by
    // the person, expired, or let go by the service.
    void closed(quint64 token);
    void failed(quint64 token);

private Q_SLOTS:
    void onAction(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    void answered(quint64 token, uint id);
    void forget(quint64 token);

    QHash<uint, quint64> tokens_; // the service's ID → the caller's token
    QHash<quint64, uint> ids_;
    QSet<quint64> waiting_;      // sent, no answer yet
    QSet<quint64> closeWhenSent_; // closed before the answer came
    bool subscribed_ = false;
    // The service reads the body as markup unless it says otherwise.
    bool markup_ = true;
};

} // namespace nw
