#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace nw {

// One running Nookwell per data folder: a second start asks the running one
// to come forward and ends, so no alarm ever rings twice.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Ours,       // this process now runs for the folder
        HandedOver, // the running one was asked to come forward
        Refused,    // neither: failure() says why, for the person
    };

    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();
    QString failure() const { return failure_; }
    // Whether the running one can be reached by a later start.
    bool listening() const;

    // Where the running one listens: in the user's private runtime folder
    // (or the data folder when there is none), named after the data folder.
    static QString socketPath(const QString& dataDir);

    // How long a start keeps asking a running one that holds the lock but
    // has not started listening yet.
    void setHandOverAttempts(int attempts) { attempts_ = attempts; }

Q_SIGNALS:
    void activationRequested();

private:
    bool askRunningOne() const;
    void listen();
    void serve(QLocalSocket* socket);

    QString dataDir_;
    QString socket_;
    QString failure_;
    int attempts_ = 20;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace nw
