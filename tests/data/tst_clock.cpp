/*
 * Tests a settable clock: while a ManualClock lives, Clock::now and Clock::today report its
 * moment, and advance moves that moment forward in milliseconds. Timer objects are driven by that
 * moment, so one advance fires every timer whose time it passes, in time order, and a timer
 * started inside a timeout counts from the moment it was started. Clock::fromRealTime carries a
 * real reading over to the set clock, keeping how far ahead of real time it was.
 */
#include "data/Clock.h"

#include <QTest>

using namespace nw;

namespace {
const QDateTime kStart(QDate(2026, 12, 12), QTime(10, 29, 58));
}

class tst_clock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void manualClockIsScoped();
    void realReadingsMoveWithASetClock();
    void timersFireInOrderAtTheirMoment();
    void stoppedAndDestroyedTimersStaySilent();
    void timerStartedFromAnotherFiresOnTime();
};

void tst_clock::manualClockIsScoped() {
    const QDateTime before = Clock::now();
    {
        ManualClock clock(kStart);
        QCOMPARE(Clock::now(), kStart);
        QCOMPARE(Clock::today(), QDate(2026, 12, 12));
        clock.advance(2500);
        QCOMPARE(Clock::now(), kStart.addMSecs(2500));
    }
    // Once the ManualClock is gone, now reads real time again; the minute's margin only allows for
    // the test's own run time.
    QVERIFY(qAbs(Clock::now().msecsTo(before)) < 60000);
}

// Another real clock read just now (a server's on this very computer)
// stands where this clock stands, and as far ahead as it is.
void tst_clock::realReadingsMoveWithASetClock() {
    const QDateTime elsewhere = QDateTime::currentDateTime().addSecs(45);
    // With no ManualClock alive, a real reading passes through unchanged.
    QCOMPARE(Clock::fromRealTime(elsewhere), elsewhere);
    ManualClock clock(kStart);
    // A reading 45 s ahead of real time lands 45 s after kStart; the 5 s margin covers time passed
    // since it was read.
    QVERIFY(qAbs(Clock::fromRealTime(elsewhere).msecsTo(kStart.addSecs(45))) < 5000);
}

void tst_clock::timersFireInOrderAtTheirMoment() {
    ManualClock clock(kStart);
    QList<QPair<QString, QDateTime>> fired;
    Timer tick;
    tick.setInterval(1000);
    connect(&tick, &Timer::timeout, &tick,
            [&] { fired << qMakePair(QStringLiteral("tick"), Clock::now()); });
    Timer sound;
    sound.setSingleShot(true);
    sound.setInterval(500);
    connect(&sound, &Timer::timeout, &sound,
            [&] { fired << qMakePair(QStringLiteral("sound"), Clock::now()); });
    tick.start();
    sound.start();
    QVERIFY(tick.isActive() && sound.isActive());

    // Advancing by 2200 ms passes 500, 1000 and 2000, so sound fires once and tick twice, ordered
    // by moment rather than by start order; tick's next moment, 3000, is not reached.
    clock.advance(2200);
    const QList<QPair<QString, QDateTime>> expected{
        {QStringLiteral("sound"), kStart.addMSecs(500)},
        {QStringLiteral("tick"), kStart.addMSecs(1000)},
        {QStringLiteral("tick"), kStart.addMSecs(2000)},
    };
    QCOMPARE(fired, expected);
    QVERIFY(!sound.isActive());
    QVERIFY(tick.isActive());
    QCOMPARE(Clock::now(), kStart.addMSecs(2200));
}

void tst_clock::stoppedAndDestroyedTimersStaySilent() {
    ManualClock clock(kStart);
    int count = 0;
    Timer stopped;
    connect(&stopped, &Timer::timeout, &stopped, [&] { ++count; });
    stopped.start(100);
    stopped.stop();
    {
        auto* owner = new QObject;
        Timer::singleShot(100, owner, [&] { ++count; });
        delete owner; // a closed window's pending delay never runs
    }
    int once = 0;
    QObject context;
    Timer::singleShot(15000, &context, [&] { ++once; });
    // One millisecond short of 15000: nothing fires yet.
    clock.advance(14999);
    QCOMPARE(once, 0);
    // A much larger step still fires the single shot once.
    clock.advance(60000);
    QCOMPARE(once, 1);
    QCOMPARE(count, 0);
}

void tst_clock::timerStartedFromAnotherFiresOnTime() {
    ManualClock clock(kStart);
    Timer first;
    first.setSingleShot(true);
    Timer second;
    second.setSingleShot(true);
    QDateTime secondAt;
    connect(&first, &Timer::timeout, &first, [&] { second.start(300); });
    connect(&second, &Timer::timeout, &second, [&] { secondAt = Clock::now(); });
    first.start(200);
    clock.advance(10000);
    // The first fires at 200 and starts the second, due at 200 + 300 = 500, even though the clock
    // moved in one 10000 ms step.
    QCOMPARE(secondAt, kStart.addMSecs(500));
}

QTEST_GUILESS_MAIN(tst_clock)
#include "tst_clock.moc"
