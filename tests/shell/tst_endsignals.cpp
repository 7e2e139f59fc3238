#include "shell/EndSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <array>
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using nw::EndSignals;

class tst_EndSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalReachesTheEventLoop_data();
    void signalReachesTheEventLoop();
    void secondSignalEndsAtOnce();
    void handlersRestoredWhenGone();
};

void tst_EndSignals::signalReachesTheEventLoop_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_EndSignals::signalReachesTheEventLoop() {
    QFETCH(int, signal);
    EndSignals signals_;
    QSignalSpy spy(&signals_, &EndSignals::endRequested);
    // The process lives on: the handler only tells the event loop.
    QCOMPARE(::raise(signal), 0);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), signal);
}

void tst_EndSignals::secondSignalEndsAtOnce() {
    // In a child: the first signal is taken, the second ends it by the
    // signal's own default action, before any event loop runs.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        {
            EndSignals signals_;
            ::raise(SIGTERM);
            ::raise(SIGINT);
        }
        ::_exit(0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFSIGNALED(status), "the second signal did not end the program");
    QCOMPARE(WTERMSIG(status), SIGINT);
}

void tst_EndSignals::handlersRestoredWhenGone() {
    // Whatever handled them before (the test library does) handles them again.
    const std::array signals_{SIGTERM, SIGINT, SIGHUP};
    std::array<struct sigaction, 3> before = {};
    for (std::size_t i = 0; i < signals_.size(); ++i)
        ::sigaction(signals_[i], nullptr, &before[i]);
    {
        EndSignals ends;
        struct sigaction now = {};
        ::sigaction(SIGTERM, nullptr, &now);
        QVERIFY(now.sa_handler != before[0].sa_handler);
    }
    for (std::size_t i = 0; i < signals_.size(); ++i) {
        struct sigaction now = {};
        ::sigaction(signals_[i], nullptr, &now);
        QVERIFY2(now.sa_handler == before[i].sa_handler, qPrintable(QString::number(signals_[i])));
    }
}

QTEST_GUILESS_MAIN(tst_EndSignals)
#include "tst_endsignals.moc"
