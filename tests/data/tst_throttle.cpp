// Wrong passwords in a row: the wait before the next try.
#include "data/Clock.h"
#include "data/LoginThrottle.h"

#include <QTest>

using namespace nw;

namespace {
const QDateTime kStart(QDate(2026, 3, 14), QTime(9, 0));
// Two user ids, so the tests can check that misses are counted per user.
constexpr qint64 kAnn = 7;
constexpr qint64 kBob = 8;
} // namespace

class tst_throttle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waitAfterMisses_data();
    void waitAfterMisses();
    void rightPasswordStartsAfresh();
    void usersAreCountedApart();
    void clockSetBackWaitsNoLonger();
    void oneForTheProgram();
    void waitTextRoundsUp_data();
    void waitTextRoundsUp();
};

void tst_throttle::waitAfterMisses_data() {
    QTest::addColumn<int>("misses");
    QTest::addColumn<qint64>("later");
    QTest::addColumn<qint64>("wait");
    QTest::newRow("none") << 0 << qint64(0) << qint64(0);
    QTest::newRow("four") << 4 << qint64(0) << qint64(0);
    // The first kFreeTries misses cost nothing. From the fifth miss the wait starts at 2000 ms and
    // doubles: 4000 ms at the sixth and 8000 ms at the seventh. From the ninth miss it stays at
    // the 30000 ms cap, even after 1000 misses.
    QTest::newRow("fifth") << 5 << qint64(0) << qint64(2000);
    // The wait is counted from the last miss, so 1500 ms after the fifth miss, 2000 - 1500 = 500
    // ms remain.
    QTest::newRow("fifth, 1.5 s later") << 5 << qint64(1500) << qint64(500);
    QTest::newRow("fifth, long after") << 5 << qint64(60000) << qint64(0);
    QTest::newRow("sixth") << 6 << qint64(0) << qint64(4000);
    QTest::newRow("seventh") << 7 << qint64(0) << qint64(8000);
    QTest::newRow("ninth, capped") << 9 << qint64(0) << qint64(30000);
    QTest::newRow("many") << 1000 << qint64(0) << qint64(30000);
    // The capped wait counts down too: 30000 - 10000 = 20000.
    QTest::newRow("many, 10 s later") << 1000 << qint64(10000) << qint64(20000);
}

void tst_throttle::waitAfterMisses() {
    QFETCH(int, misses);
    QFETCH(qint64, later);
    QFETCH(qint64, wait);
    ManualClock clock(kStart);
    LoginThrottle throttle;
    for (int i = 0; i < misses; ++i) {
        clock.advance(100); // measured from the last miss
        throttle.failed(kAnn);
    }
    clock.advance(later);
    QCOMPARE(throttle.waitMs(kAnn), wait);
}

void tst_throttle::rightPasswordStartsAfresh() {
    ManualClock clock(kStart);
    LoginThrottle throttle;
    // The clock is never advanced here, so all misses fall at one instant.
    for (int i = 0; i < 6; ++i)
        throttle.failed(kAnn);
    QCOMPARE(throttle.waitMs(kAnn), 4000);
    // A success clears the count entirely, and it then takes kFreeTries new misses before any wait
    // returns.
    throttle.succeeded(kAnn);
    QCOMPARE(throttle.waitMs(kAnn), 0);
    for (int i = 0; i < LoginThrottle::kFreeTries - 1; ++i)
        throttle.failed(kAnn);
    QCOMPARE(throttle.waitMs(kAnn), 0);
    throttle.failed(kAnn);
    QCOMPARE(throttle.waitMs(kAnn), 2000);
}

void tst_throttle::usersAreCountedApart() {
    ManualClock clock(kStart);
    LoginThrottle throttle;
    for (int i = 0; i < 5; ++i)
        throttle.failed(kAnn);
    for (int i = 0; i < 4; ++i)
        throttle.failed(kBob);
    QCOMPARE(throttle.waitMs(kAnn), 2000);
    QCOMPARE(throttle.waitMs(kBob), 0);
    // Calling succeeded for one user leaves the other user's count and wait alone.
    throttle.succeeded(kBob);
    QCOMPARE(throttle.waitMs(kAnn), 2000);
}

void tst_throttle::clockSetBackWaitsNoLonger() {
    ManualClock clock(kStart);
    LoginThrottle throttle;
    for (int i = 0; i < 5; ++i)
        throttle.failed(kAnn);
    // With the clock set a day before the misses, the elapsed time is negative. The wait is still
    // the 2000 ms of a fifth miss and is not stretched by the day.
    clock.set(kStart.addDays(-1));
    QCOMPARE(throttle.waitMs(kAnn), 2000);
}

void tst_throttle::oneForTheProgram() {
    ManualClock clock(kStart);
    // shared() must return the same object on each call. The test ends with reset() so that later
    // users of the shared throttle start from zero.
    QCOMPARE(&LoginThrottle::shared(), &LoginThrottle::shared());
    for (int i = 0; i < 5; ++i)
        LoginThrottle::shared().failed(kAnn);
    QCOMPARE(LoginThrottle::shared().waitMs(kAnn), 2000);
    LoginThrottle::shared().reset();
    QCOMPARE(LoginThrottle::shared().waitMs(kAnn), 0);
}

void tst_throttle::waitTextRoundsUp_data() {
    QTest::addColumn<qint64>("later");
    QTest::addColumn<QString>("text");
    const QString wait = QStringLiteral("Too many wrong passwords. Try again in %1.");
    QTest::newRow("at the miss") << qint64(0) << wait.arg(QStringLiteral("2 seconds"));
    // The seconds left are rounded up, so 1500 ms shows as 2 seconds and 1 ms as 1 second, with
    // the singular word.
    QTest::newRow("1.5 s left") << qint64(500) << wait.arg(QStringLiteral("2 seconds"));
    QTest::newRow("1 s left") << qint64(1000) << wait.arg(QStringLiteral("1 second"));
    QTest::newRow("1 ms left") << qint64(1999) << wait.arg(QStringLiteral("1 second"));
    // Once the wait is over, the text is an empty QString, meaning no wait.
    QTest::newRow("over") << qint64(2000) << QString();
}

// What is left of the wait is never shown as 0 seconds.
void tst_throttle::waitTextRoundsUp() {
    QFETCH(qint64, later);
    QFETCH(QString, text);
    ManualClock clock(kStart);
    LoginThrottle throttle;
    for (int i = 0; i < LoginThrottle::kFreeTries; ++i)
        throttle.failed(kAnn);
    clock.advance(later);
    QCOMPARE(throttle.waitText(kAnn), text);
}

// This creates only a QCoreApplication, because nothing here draws.
QTEST_GUILESS_MAIN(tst_throttle)
#include "tst_throttle.moc"
