#include "shell/SingleInstance.h"

#include "data/AppPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace nw {

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("ok\n");

// Linux keeps a socket's path in 108 bytes.
constexpr qsizetype kMaxSocketPath = 107;

// The other end of a local connection belongs to this same user.
bool peerIsUs(const QLocalSocket& socket) {
    struct ucred cred {};
    socklen_t size = sizeof(cred);
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           cred.uid == ::geteuid();
}

bool processGone(qint64 pid) {
    return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

} // namespace

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent), dataDir_(QDir(dataDir).absolutePath()), socket_(socketPath(dataDir)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString& dataDir) {
    QString folder = QFileInfo(dataDir).canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir(dataDir).absolutePath();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    // Qt's runtime folder is the user's own (it checks owner and mode).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString inRuntime = runtime + QStringLiteral("/nookwell-") + hash;
    if (!runtime.isEmpty() && inRuntime.size() <= kMaxSocketPath)
        return inRuntime;
    return folder + QStringLiteral("/nookwell.socket");
}

SingleInstance::Claim SingleInstance::claim() {
    if (!QDir().mkpath(dataDir_)) {
        failure_ = QStringLiteral("The data folder %1 cannot be created.")
                       .arg(QDir::toNativeSeparators(dataDir_));
        return Claim::Refused;
    }
    lock_ = std::make_unique<QLockFile>(dataDir_ + QLatin1Char('/') + AppPaths::lockFileName());
    lock_->setStaleLockTime(0); // only a dead owner makes the lock stale

    for (int round = 0; round < 3; ++round) {
        if (lock_->tryLock(0)) {
            listen();
            return Claim::Ours;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            // The folder cannot take the lock file: no point in waiting.
            failure_ = QStringLiteral("The data folder %1 cannot be written to, so Nookwell "
                                      "cannot mark it as in use.")
                           .arg(QDir::toNativeSeparators(dataDir_));
            return Claim::Refused;
        }
        qint64 pid = 0;
        QString host;
        QString app;
        if (!lock_->getLockInfo(&pid, &host, &app)) {
            // Unreadable: damaged, or being written this very moment by a
            // start that has just taken it.
            const QFileInfo file(dataDir_ + QLatin1Char('/') + AppPaths::lockFileName());
            if (file.lastModified().msecsTo(QDateTime::currentDateTime()) < 1000) {
                QThread::msleep(200);
                continue;
            }
            lock_->removeStaleLockFile();
            continue;
        }
        if (host == QSysInfo::machineHostName() && processGone(pid)) {
            lock_->removeStaleLockFile();
            continue;
        }
        if (host != QSysInfo::machineHostName()) {
            // A folder shared with another computer: only that computer
            // can tell whether its Nookwell still runs.
            failure_ = QStringLiteral("The data folder %1 is in use by Nookwell on the computer "
                                      "\"%2\" (process %3). Close Nookwell there first; if that "
                                      "computer has stopped, delete the file %4 in the folder.")
                           .arg(QDir::toNativeSeparators(dataDir_), host)
                           .arg(pid)
                           .arg(AppPaths::lockFileName());
            return Claim::Refused;
        }
        // Held by a running Nookwell: it may still be starting, so ask a few times.
        for (int i = 0; i < attempts_; ++i) {
            if (askRunningOne())
                return Claim::HandedOver;
            QThread::msleep(100);
        }
        failure_ = QStringLiteral("Nookwell is already running for the data folder %1 "
                                  "(process %2), but it does not answer. If it has stopped "
                                  "responding, end it and start Nookwell again.")
                       .arg(QDir::toNativeSeparators(dataDir_))
                       .arg(pid);
        return Claim::Refused;
    }
    failure_ = QStringLiteral("The lock file in %1 is damaged and cannot be replaced.")
                   .arg(QDir::toNativeSeparators(dataDir_));
    return Claim::Refused;
}

bool SingleInstance::listening() const {
    return server_ && server_->isListening();
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            serve(socket);
    });
    // We hold the lock, so a socket left at our path is a leftover.
    if (!server_->listen(socket_)) {
        QLocalServer::removeServer(socket_);
        if (!server_->listen(socket_))
            qWarning("Nookwell: a later start cannot bring this one forward: %s (%s)",
                     qPrintable(server_->errorString()), qPrintable(socket_));
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsUs(*socket)) {
        socket->abort();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->readAll().contains(kShow.trimmed()))
            return;
        socket->write(kShown);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT activationRequested();
    });
}

bool SingleInstance::askRunningOne() const {
    QLocalSocket socket;
    socket.connectToServer(socket_);
    if (!socket.waitForConnected(300))
        return false;
    // Only a listener of this same user is told to come forward.
    if (!peerIsUs(socket))
        return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(1000))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(2000))
            return false;
    }
    return socket.readLine() == kShown;
}

} // namespace nw
