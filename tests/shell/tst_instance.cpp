#include "data/AppPaths.h"
#include "shell/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nw;

namespace {

void writeLock(const QString& folder, const QByteArray& content) {
    QFile lock(folder + QLatin1Char('/') + AppPaths::lockFileName());
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(content);
    lock.close();
    // Old enough not to be a lock being written this very moment.
    QVERIFY(lock.open(QIODevice::ReadWrite));
    lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

// A lock file as a running program of process `pid` on this machine writes
// it. The process is this test (or a fork of it), so the lock names it.
QByteArray liveLock(qint64 pid) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// Ends a forked helper however the test ends.
struct Child {
    ~Child() { stop(); }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    pid_t pid = -1;
};

} // namespace

class tst_instance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void secondStartBringsFirstForward();
    void damagedOrStaleLockIsReplaced_data();
    void damagedOrStaleLockIsReplaced();
    void silentHolderIsReported();
    void anotherComputersLockIsNotTaken();
    void socketLivesInThePrivateRuntimeFolder();
    void anotherUsersListenerIsNotTrusted();

private:
    QTemporaryDir runtime_;
};

void tst_instance::init() {
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
}

void tst_instance::secondStartBringsFirstForward() {
    QTemporaryDir dir;
    SingleInstance running(dir.path());
    QCOMPARE(running.claim(), SingleInstance::Claim::Ours);
    QVERIFY(running.listening());
    QSignalSpy forward(&running, &SingleInstance::activationRequested);

    // The second start waits for the answer, so the first must be serving
    // meanwhile: it runs in its own thread of control through the event loop.
    SingleInstance second(dir.path());
    auto result = std::async(std::launch::async, [&] { return second.claim(); });
    QTRY_COMPARE(forward.count(), 1);
    QCOMPARE(result.get(), SingleInstance::Claim::HandedOver);

    QTemporaryDir otherDir;
    SingleInstance elsewhere(otherDir.path());
    QCOMPARE(elsewhere.claim(), SingleInstance::Claim::Ours);
}

void tst_instance::damagedOrStaleLockIsReplaced_data() {
    QTest::addColumn<QByteArray>("lock");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("\x01\xff not a lock at all \x00", 22);
    QTest::newRow("owner is gone") << liveLock(0x7ffffff0);
}

void tst_instance::damagedOrStaleLockIsReplaced() {
    QFETCH(QByteArray, lock);
    QTemporaryDir dir;
    writeLock(dir.path(), lock);
    QElapsedTimer clock;
    clock.start();
    SingleInstance instance(dir.path());
    QCOMPARE(instance.claim(), SingleInstance::Claim::Ours);
    QVERIFY2(clock.elapsed() < 1500, "a damaged lock kept the start waiting");
}

void tst_instance::silentHolderIsReported() {
    QTemporaryDir dir;
    // A live process (this one) holds the lock, and nobody listens.
    writeLock(dir.path(), liveLock(QCoreApplication::applicationPid()));
    SingleInstance instance(dir.path());
    instance.setHandOverAttempts(2);
    QCOMPARE(instance.claim(), SingleInstance::Claim::Refused);
    QVERIFY2(instance.failure().contains(QStringLiteral("does not answer")),
             qPrintable(instance.failure()));
    QVERIFY(instance.failure().contains(QString::number(QCoreApplication::applicationPid())));
}

// A data folder shared over the network: a process number of another
// computer says nothing about this one's processes.
void tst_instance::anotherComputersLockIsNotTaken() {
    QTemporaryDir dir;
    const QByteArray lock = QByteArray::number(0x7ffffff0) + "\nnookwell\nstudy-pc.home\n";
    writeLock(dir.path(), lock);
    SingleInstance instance(dir.path());
    instance.setHandOverAttempts(1);
    QCOMPARE(instance.claim(), SingleInstance::Claim::Refused);
    QVERIFY2(instance.failure().contains(QStringLiteral("study-pc.home")),
             qPrintable(instance.failure()));
    QFile kept(dir.filePath(AppPaths::lockFileName()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), lock);
}

void tst_instance::socketLivesInThePrivateRuntimeFolder() {
    QTemporaryDir dir;
    const QString socket = SingleInstance::socketPath(dir.path());
    QVERIFY2(socket.startsWith(runtime_.path() + QLatin1Char('/')), qPrintable(socket));
    // Named after the data folder, so two folders do not share one.
    QTemporaryDir other;
    QVERIFY(SingleInstance::socketPath(other.path()) != socket);
    SingleInstance instance(dir.path());
    QCOMPARE(instance.claim(), SingleInstance::Claim::Ours);
    QVERIFY(instance.listening());
    QVERIFY(QFileInfo::exists(socket));
}

void tst_instance::anotherUsersListenerIsNotTrusted() {
    if (::geteuid() != 0)
        QSKIP("only root can play another user here");
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(SingleInstance::socketPath(dir.path()));
    int report[2];
    QVERIFY(::pipe(report) == 0);
    Child stranger;
    const pid_t child = stranger.pid = ::fork();
    if (child == 0) {
        // Another user listens where a running Nookwell would.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::listen(fd, 4);
        ::write(report[1], "L", 1);
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            char buffer[16];
            const ssize_t got = ::read(peer, buffer, sizeof buffer);
            ::write(report[1], got > 0 ? "S" : "-", 1);
            ::close(peer);
        }
    }
    ::close(report[1]);
    char ready = 0;
    QCOMPARE(::read(report[0], &ready, 1), ssize_t(1));
    QCOMPARE(ready, 'L');

    writeLock(dir.path(), liveLock(child));
    SingleInstance instance(dir.path());
    instance.setHandOverAttempts(2);
    QCOMPARE(instance.claim(), SingleInstance::Claim::Refused);
    stranger.stop();
    // The stranger may have seen a connection, never the request.
    char seen[8] = {};
    const ssize_t n = ::read(report[0], seen, sizeof seen);
    ::close(report[0]);
    QVERIFY(!QByteArray(seen, int(qMax<ssize_t>(n, 0))).contains('S'));
}

QTEST_MAIN(tst_instance)
#include "tst_instance.moc"
