// The ringing of reminders: today's list, the one-second check, the alarm
// window and what was missed while the program was closed. Everything runs
// on the test's clock; nothing waits for real time.
#include "data/AppPaths.h"
#include "data/StoredText.h"
#include "desktop/Sound.h"
#include "data/Tables.h"
#include "kit/WindowNames.h"
#include "reminders/store/AlarmStore.h"
#include "reminders/Alarms.h"
#include "reminders/store/ReminderRules.h"
#include "reminders/Registration.h"
#include "reminders/frmAlarm.h"
#include "reminders/frmEvents.h"
#include "data/Settings.h"
#include "support/NotifyStandIn.h"
#include "support/WindowFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

using namespace nw;
using nwtest::find;
namespace R = tbl::Reminders;

namespace {

const QDate kToday(2026, 12, 12);

struct Fixture : nwtest::WindowFixture {
    explicit Fixture(const QDateTime& now = QDateTime(kToday, QTime(9, 0))) : WindowFixture(now) {
        Sound::setPlayer([this](const QString& path) { played << path; });
        ticker.setInterval(1000);
        QObject::connect(&ticker, &Timer::timeout, &ticker, [this] { alarms->tick(Clock::now()); });
    }
    ~Fixture() override {
        alarms.reset();
        Sound::setPlayer({});
    }

    qint64 add(int type, const QString& date, const QString& time, const QString& text,
               const QVariant& period = QStringLiteral("1")) const {
        return data.session().data().add(R::table, {{R::Type, type},
                                                    {R::Period, period},
                                                    {R::Date, date},
                                                    {R::Time, time},
                                                    {R::Reminder, text}});
    }
    // The program starts: the main window's timer begins to tick.
    void start() {
        alarms = std::make_unique<Alarms>(context);
        alarms->LoadAlarms();
        ticker.start();
    }
    // Moves the clock on second by second, noting every alarm shown.
    void run(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock.advance(1000);
            noteAlarm();
        }
    }
    void noteAlarm() {
        if (frmAlarm* w = alarms->window(); w && w != lastShown) {
            lastShown = w;
            rang << shownText();
        }
    }
    frmAlarm* alarm() const { return alarms->window(); }
    QString shownText() const { return find<QLabel>(alarm(), "lblReminder")->text(); }
    // A click as the window system delivers it: a window blocked by a
    // modal one does not get it.
    void closeAlarm() {
        auto* close = find<QPushButton>(alarm(), "cmdClose");
        QTest::mouseClick(alarm()->windowHandle(), Qt::LeftButton, {},
                          close->mapTo(alarm(), close->rect().center()));
        noteAlarm();
    }
    // Date and time as stored, or "gone".
    QString stored(qint64 id) const {
        const auto row = data.session().data().load(R::table, id, {R::Date, R::Time});
        if (!row)
            return QStringLiteral("gone");
        return row->text(R::Date).value_or(QString()) + QLatin1Char(' ') +
               row->text(R::Time).value_or(QString());
    }
    AlarmStore store() const { return AlarmStore(data.session().db(), user); }
    // A one-time "Call Bob" at 09:00:05, rung: the program started at 9:00
    // and five seconds on.
    void ringCallBob() {
        add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
            QStringLiteral("Call Bob"));
        start();
        run(5);
    }

    // The program's notification of the alarm on the screen, as the
    // stand-in got it.
    static const nwtest::NotifyStandIn::Call* lastCall(const nwtest::NotifyStandIn& desktop) {
        return desktop.calls.isEmpty() ? nullptr : &desktop.calls.last();
    }
    qint64 contact(const QString& name, const QString& birthday,
                   const QString& anniversary = QStringLiteral("-1/-1")) const {
        namespace A = tbl::AddressBook;
        return data.session().data().add(
            A::table, {{A::Name, name}, {A::BirthDay, birthday}, {A::Aniversary, anniversary}});
    }
    // The snoozed alarms as stored: "date time text".
    QStringList snoozes() const {
        namespace S = tbl::Snoozes;
        QStringList rows;
        data.session().data().forEach(S::table, {S::Date, S::Time, S::Reminder}, {}, {},
                                      [&](const Record& row) {
                                          rows << row.text(S::Date).value_or(QString()) + u' ' +
                                                      row.text(S::Time).value_or(QString()) +
                                                      u' ' +
                                                      row.text(S::Reminder).value_or(QString());
                                      });
        return rows;
    }

    std::unique_ptr<Alarms> alarms;
    Timer ticker;
    QStringList played;
    QStringList rang;
    QPointer<frmAlarm> lastShown;
};

QDateTime wall(const QDate& day, const QTime& time) {
    return QDateTime(day, time, QTimeZone::utc());
}

} // namespace

class tst_alarms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringsAtItsSecondAndMovesOn();
    void noAlarmIsLostWhileRunning();
    void missedWhileClosedRingOnceAtLogin();
    void firstLoginRingsNothingOld();
    void aClockBehindTheRecordMovesNothingOn();
    void theListFollowsTheDate();
    void deletedReminderOpensNothing();
    void openListShowsTheRing();
    void alarmInReachWhileAnEditorIsOpen();
    void alarmWindow();
    void ringsWhatIsStoredNow();
    void twoComputersRingItAndMoveItOnce();
    void aReminderAddedElsewhereRingsHere();
    void aServerThatStopsAnsweringIsReadAgainLater();
    void rungElsewhereJustBeforeTheListIsReadAgain();
    void recordStaysBehindTheTicks();
    void clocksApartRingTogether();
    void lockedAlarmWaitsForTheUnlock();
    void lockedAlarmOutlivesTheLogin();
    void editorLeavesWhatTheRingMoved();
    void onlyGoodWaveFilesPlay();
    void ringingIsNotified();
    void snoozeRingsAgainLater_data();
    void snoozeRingsAgainLater();
    void snoozedRingsAfterARestart();
    void snoozedRingsOnEveryComputer();
    void withoutServiceTheWindowRings();
    void lockedNotificationSaysNoText();
    void notificationsAndChimeCanBeOff();
    void desktopSnoozeOutlivesTheWindow();
    void aSnoozeNotStoredKeepsTheWindow();
    void birthdaysRingOnTheirDay_data();
    void birthdaysRingOnTheirDay();
    void birthdaysFollowTheContact();
};

void tst_alarms::ringsAtItsSecondAndMovesOn() {
    Fixture f;
    const qint64 call = f.add(reminders::Once, QStringLiteral("12/12/2026"),
                              QStringLiteral("09:00:05"), QStringLiteral("Call Bob"));
    const qint64 hourly = f.add(reminders::Hourly, QStringLiteral("12/12/2026"),
                                QStringLiteral("09:00:30"), QStringLiteral("Stretch"));
    const qint64 passed = f.add(reminders::Once, QStringLiteral("12/12/2026"),
                                QStringLiteral("08:59:00"), QStringLiteral("Too late"));
    const qint64 wholeDay = f.add(reminders::Daily, QStringLiteral("12/12/2026"), QString(),
                                  QStringLiteral("Birthday"));
    f.add(reminders::Once, QStringLiteral("12/13/2026"), QStringLiteral("09:00:05"),
          QStringLiteral("Tomorrow"));
    f.start();
    QCOMPARE(f.alarms->AlarmIDs(), QList<qint64>({call, hourly, passed, wholeDay}));
    QCOMPARE(f.alarms->AlarmTimes(),
             QStringList({QStringLiteral("09:00:05"), QStringLiteral("09:00:30"),
                          QStringLiteral("08:59:00"), QString()}));

    f.run(4);
    QVERIFY(!f.alarm());
    f.run(1);
    QVERIFY(f.alarm());
    QCOMPARE(f.shownText(), QStringLiteral("Call Bob"));
    QVERIFY(!find<QLabel>(f.alarm(), "lblDue")->isVisible());
    QCOMPARE(f.stored(call), QStringLiteral("gone"));
    // The chime once, half a second after the window opened.
    QVERIFY(f.played.isEmpty());
    f.clock.advance(500);
    QCOMPARE(f.played, QStringList{AppPaths::asset(QStringLiteral("tantan.wav"))});

    // It closes by itself after 15 seconds; the list is read again.
    QPointer<frmAlarm> window = f.alarm();
    f.run(14);
    QVERIFY(window);
    f.run(1);
    QVERIFY(!f.alarm());
    QVERIFY(!f.alarms->AlarmIDs().contains(call));

    // The hourly one rings and comes back an hour later the same day.
    f.run(10);
    QCOMPARE(f.rang, QStringList({QStringLiteral("Call Bob"), QStringLiteral("Stretch")}));
    QCOMPARE(f.stored(hourly), QStringLiteral("12/12/2026 10:00:30"));
    QCOMPARE(f.played.size(), 2);
    // A time already passed and a whole-day reminder never ring.
    f.run(3600);
    QCOMPARE(f.rang, QStringList({QStringLiteral("Call Bob"), QStringLiteral("Stretch"),
                                  QStringLiteral("Stretch")}));
    QCOMPARE(f.stored(passed), QStringLiteral("12/12/2026 08:59:00"));
    QCOMPARE(f.stored(wholeDay), QStringLiteral("12/12/2026 "));
}

void tst_alarms::noAlarmIsLostWhileRunning() {
    Fixture f;
    const QString today = QStringLiteral("12/12/2026");
    const qint64 a = f.add(reminders::Once, today, QStringLiteral("09:00:05"), QStringLiteral("A"));
    const qint64 b =
        f.add(reminders::Daily, today, QStringLiteral("09:00:05"), QStringLiteral("B"));
    f.add(reminders::Once, today, QStringLiteral("09:00:08"), QStringLiteral("C"));
    // Due in a second no tick falls on: the tick comes late.
    f.add(reminders::Once, today, QStringLiteral("09:01:30"), QStringLiteral("D"));
    f.add(reminders::Once, today, QStringLiteral("09:01:40"), QStringLiteral("E"));
    f.start();

    // Two in the same second, a third while the first window is open: one
    // window after another, each as soon as the one before is closed.
    f.run(5);
    QCOMPARE(f.rang, QStringList{QStringLiteral("A")});
    f.run(5);
    QCOMPARE(f.rang, QStringList{QStringLiteral("A")});
    f.closeAlarm();
    QCOMPARE(f.rang, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(f.stored(a), QStringLiteral("gone"));
    QCOMPARE(f.stored(b), QStringLiteral("12/13/2026 09:00:05"));
    f.run(15);
    QCOMPARE(f.rang, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    f.closeAlarm();

    // A busy moment: no tick for a minute, then one.
    f.ticker.stop();
    f.clock.set(QDateTime(kToday, QTime(9, 1, 50)));
    f.alarms->tick(Clock::now());
    f.noteAlarm();
    f.closeAlarm();
    QCOMPARE(f.rang, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                  QStringLiteral("D"), QStringLiteral("E")}));
    f.closeAlarm();
    QVERIFY(!f.alarm());
}

void tst_alarms::missedWhileClosedRingOnceAtLogin() {
    Fixture f;
    f.store().setChecked(wall(kToday.addDays(-1), QTime(18, 0)));
    const QString yesterday = QStringLiteral("12/11/2026");
    const qint64 missedOnce = f.add(reminders::Once, yesterday, QStringLiteral("20:00:00"),
                                    QStringLiteral("Missed once"));
    const qint64 missedDaily = f.add(reminders::Daily, yesterday, QStringLiteral("19:00:00"),
                                     QStringLiteral("Missed daily"));
    const qint64 oldOnce = f.add(reminders::Once, QStringLiteral("12/10/2026"),
                                 QStringLiteral("08:00:00"), QStringLiteral("Old once"));
    const qint64 oldWeekly = f.add(reminders::Weekly, QStringLiteral("12/01/2026"),
                                   QStringLiteral("08:00:00"), QStringLiteral("Old weekly"));
    const qint64 oldStill =
        f.add(reminders::Daily, QStringLiteral("12/01/2026"), QStringLiteral("08:00:00"),
              QStringLiteral("Period 0"), QStringLiteral("0"));
    const qint64 later = f.add(reminders::Daily, QStringLiteral("12/12/2026"),
                               QStringLiteral("10:00:00"), QStringLiteral("Later"));
    f.start();
    f.run(1);

    // Earliest first, each saying when it was due.
    QCOMPARE(f.rang, QStringList{QStringLiteral("Missed daily")});
    QLabel* due = find<QLabel>(f.alarm(), "lblDue");
    QVERIFY(due->isVisible());
    QCOMPARE(due->text(), QStringLiteral("It was due at 7:00:00 PM on 12/11/2026."));
    QCOMPARE(f.stored(missedDaily), QStringLiteral("12/12/2026 19:00:00"));
    f.closeAlarm();
    QCOMPARE(f.rang, QStringList({QStringLiteral("Missed daily"), QStringLiteral("Missed once")}));
    QCOMPARE(f.stored(missedOnce), QStringLiteral("gone"));
    f.closeAlarm();

    // Left behind before the record: a repeating one moves on without a
    // word, a one-time one stays listed as it is.
    QCOMPARE(f.stored(oldWeekly), QStringLiteral("12/15/2026 08:00:00"));
    QCOMPARE(f.stored(oldOnce), QStringLiteral("12/10/2026 08:00:00"));
    QCOMPARE(f.stored(oldStill), QStringLiteral("12/01/2026 08:00:00"));
    QCOMPARE(f.stored(later), QStringLiteral("12/12/2026 10:00:00"));
    QCOMPARE(f.rang.size(), 2);

    // Nothing rings twice: the next login finds it all done.
    f.ticker.stop();
    f.alarms.reset();
    f.rang.clear();
    f.clock.advance(60'000);
    f.start();
    f.run(2);
    QVERIFY(f.rang.isEmpty());
}

void tst_alarms::firstLoginRingsNothingOld() {
    Fixture f;
    const qint64 once = f.add(reminders::Once, QStringLiteral("12/11/2026"),
                              QStringLiteral("20:00:00"), QStringLiteral("Before my time"));
    const qint64 daily = f.add(reminders::Daily, QStringLiteral("12/10/2026"),
                               QStringLiteral("08:00:00"), QStringLiteral("Old daily"));
    QVERIFY(!f.store().checked());
    f.start();
    f.run(2);
    QVERIFY(f.rang.isEmpty());
    QCOMPARE(f.stored(once), QStringLiteral("12/11/2026 20:00:00"));
    QCOMPARE(f.stored(daily), QStringLiteral("12/13/2026 08:00:00"));
    QCOMPARE(f.store().checked(), wall(kToday, QTime(9, 0, 1)));
}

// A login on a clock behind the record of the last check (set back, or
// another computer's running fast): what lies between is not left behind,
// and a daily reminder later today rings at its moment.
void tst_alarms::aClockBehindTheRecordMovesNothingOn() {
    Fixture f;
    f.store().setChecked(wall(kToday, QTime(10, 0)));
    const qint64 pills = f.add(reminders::Daily, QStringLiteral("12/12/2026"),
                               QStringLiteral("09:30:00"), QStringLiteral("Pills"));
    f.start();
    f.run(1);
    QCOMPARE(f.stored(pills), QStringLiteral("12/12/2026 09:30:00"));
    f.run(30 * 60);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Pills")});
    QCOMPARE(f.stored(pills), QStringLiteral("12/13/2026 09:30:00"));
}

void tst_alarms::theListFollowsTheDate() {
    Fixture f(QDateTime(kToday, QTime(23, 59, 50)));
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("23:59:58"),
          QStringLiteral("Last thing"));
    const qint64 morning = f.add(reminders::Once, QStringLiteral("12/13/2026"),
                                 QStringLiteral("00:00:05"), QStringLiteral("First thing"));
    const qint64 breakfast = f.add(reminders::Once, QStringLiteral("12/13/2026"),
                                   QStringLiteral("07:00:00"), QStringLiteral("Breakfast"));
    f.start();
    f.run(8);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Last thing")});
    f.closeAlarm();
    // Past midnight the new day's reminders are listed and ring.
    f.run(2);
    QCOMPARE(f.alarms->AlarmIDs(), QList<qint64>({morning, breakfast}));
    f.run(5);
    QCOMPARE(f.rang, QStringList({QStringLiteral("Last thing"), QStringLiteral("First thing")}));
    f.closeAlarm();

    // Back from a computer suspended overnight: what passed rings, late.
    f.ticker.stop();
    f.clock.set(QDateTime(kToday.addDays(2), QTime(8, 0)));
    f.alarms->tick(Clock::now());
    f.noteAlarm();
    QCOMPARE(f.rang.last(), QStringLiteral("Breakfast"));
    QVERIFY(find<QLabel>(f.alarm(), "lblDue")->isVisible());
}

void tst_alarms::deletedReminderOpensNothing() {
    Fixture f;
    const qint64 id = f.add(reminders::Once, QStringLiteral("12/12/2026"),
                            QStringLiteral("09:00:05"), QStringLiteral("Deleted"));
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
          QStringLiteral("Kept"));
    f.start();
    // Deleted behind the list's back, without reading the list again.
    QVERIFY(f.data.session().data().remove(R::table, id));
    f.run(6);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Kept")});
}

void tst_alarms::openListShowsTheRing() {
    Fixture f;
    registerReminderTools(f.tools);
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
          QStringLiteral("Once"));
    f.add(reminders::Daily, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
          QStringLiteral("Daily"));
    f.open(windows::frmEvents);
    auto* list = f.get<QAbstractItemView>("lstAlarms");
    QCOMPARE(list->model()->rowCount(), 2);
    f.start();
    f.run(5);
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(list->model()->index(0, 2).data().toString(), QStringLiteral("12/12/2026"));
    f.closeAlarm();
    QCOMPARE(list->model()->index(0, 2).data().toString(), QStringLiteral("12/13/2026"));
}

void tst_alarms::alarmInReachWhileAnEditorIsOpen() {
    Fixture f;
    registerReminderTools(f.tools);
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
          QStringLiteral("Ring"));
    f.owner.show();
    f.open(windows::frmEvents);
    f.start();
    bool closedInside = false;
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        f.run(5);
        QVERIFY(f.alarm());
        QVERIFY(QTest::qWaitForWindowExposed(f.alarm()));
        f.closeAlarm();
        closedInside = !f.alarm();
        editor->close();
    });
    static_cast<RecordListWindow*>(f.window.get())->Add();
    QVERIFY(closedInside);
}

// Each alarm rings what the row holds at that moment: moved on by its own
// ring while its window is open, edited while it waits, or dated loosely.
void tst_alarms::ringsWhatIsStoredNow() {
    Fixture f;
    const QString today = QStringLiteral("12/12/2026");
    const qint64 hourly =
        f.add(reminders::Hourly, today, QStringLiteral("09:00:05"), QStringLiteral("Hourly"));
    const qint64 edited =
        f.add(reminders::Once, today, QStringLiteral("09:00:05"), QStringLiteral("Edited"));
    const qint64 loose = f.add(reminders::Once, QStringLiteral(" 12/12/2026"),
                               QStringLiteral("09:00:08"), QStringLiteral("Loose date"));
    f.start();
    f.run(5);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Hourly")});
    // While its window shows, "Edited" is moved to the afternoon: it waits
    // for then instead of ringing now.
    f.data.session().data().save(R::table, edited, {{R::Time, QStringLiteral("15:00:00")}});
    f.alarms->LoadAlarms();
    f.run(3);
    f.closeAlarm();
    QCOMPARE(f.rang, QStringList({QStringLiteral("Hourly"), QStringLiteral("Loose date")}));
    QCOMPARE(f.stored(edited), QStringLiteral("12/12/2026 15:00:00"));
    QCOMPARE(f.stored(loose), QStringLiteral("gone"));
    f.closeAlarm();

    // The computer sleeps with an alarm window open, past the hourly one's
    // next moment: it rings on waking, late, and keeps ringing hourly.
    f.run(50); // 09:00:58
    QVERIFY(!f.alarm());
    f.run(3548); // 10:00:06: it rang again at 10:00:05
    QCOMPARE(f.rang.size(), 3);
    f.ticker.stop();
    f.clock.set(QDateTime(kToday, QTime(12, 0)));
    f.alarms->tick(Clock::now());
    f.noteAlarm();
    f.closeAlarm();
    QCOMPARE(f.rang.size(), 4);
    QCOMPARE(f.rang.last(), QStringLiteral("Hourly"));
    QCOMPARE(f.stored(hourly), QStringLiteral("12/12/2026 12:00:05"));
    f.ticker.start();
    f.run(3600);
    QCOMPARE(f.rang.size(), 5);
}

// Two computers of a household, the same person logged in on both: the
// ring shows on each, the reminder moves on once.
void tst_alarms::twoComputersRingItAndMoveItOnce() {
    Fixture f;
    const QString today = QStringLiteral("12/12/2026");
    const qint64 hourly =
        f.add(reminders::Hourly, today, QStringLiteral("09:00:05"), QStringLiteral("Stretch"));
    const qint64 once =
        f.add(reminders::Once, today, QStringLiteral("09:00:05"), QStringLiteral("Call Bob"));
    AlarmStore kitchen = f.store();
    AlarmStore study = f.store();
    const QDateTime before = reminders::momentOf(today, QStringLiteral("09:00:00"));
    const QDateTime now = reminders::momentOf(today, QStringLiteral("09:00:06"));
    const QList<AlarmStore::Due> seenInKitchen = kitchen.dueBetween(before, now);
    const QList<AlarmStore::Due> seenInStudy = study.dueBetween(before, now);
    QCOMPARE(seenInKitchen.size(), 2);
    QCOMPARE(seenInStudy, seenInKitchen);
    for (const AlarmStore::Due& due : seenInKitchen)
        QVERIFY(kitchen.ring(due, now, now));
    QCOMPARE(f.stored(hourly), QStringLiteral("12/12/2026 10:00:05"));
    QCOMPARE(f.stored(once), QStringLiteral("gone"));
    // The study finds the hourly one where its own ring would have put it:
    // it rings there too and stays where it is.
    // The one-time one, deleted by the kitchen's ring, rings with the text
    // the study listed for it: the record says its moment was checked.
    for (AlarmStore::Due due : seenInStudy) {
        if (due.id == once)
            due.listed = QStringLiteral("Call Bob"); // as the study's list read it
        const std::optional<QString> rang = study.ring(due, now, now);
        QCOMPARE(rang, due.id == hourly ? std::optional(QStringLiteral("Stretch"))
                                        : std::optional(QStringLiteral("Call Bob")));
    }
    QCOMPARE(f.stored(hourly), QStringLiteral("12/12/2026 10:00:05"));
    QCOMPARE(f.store().dueBetween(before, now.addSecs(3600)).size(), 1);

    // Deleted by a person before its moment: it does not ring.
    const qint64 later =
        f.add(reminders::Once, today, QStringLiteral("09:10:00"), QStringLiteral("Deleted"));
    const AlarmStore::Due laterDue{later, reminders::momentOf(today, QStringLiteral("09:10:00")),
                                   QStringLiteral("Deleted")};
    QVERIFY(f.data.session().data().remove(R::table, later));
    QVERIFY(!study.ring(laterDue, laterDue.moment, laterDue.moment));
}

// Rung and deleted by the kitchen a moment before this computer's tick,
// the very tick at which it reads its list again: it rings here all the
// same, with the text it listed.
void tst_alarms::rungElsewhereJustBeforeTheListIsReadAgain() {
    Fixture f;
    const QString today = QStringLiteral("12/12/2026");
    const qint64 id =
        f.add(reminders::Once, today, QStringLiteral("09:00:31"), QStringLiteral("Bread"));
    f.start();
    f.run(30); // the list was read at the first tick, a second after the start
    const auto otherComputer = f.data.anotherComputer();
    AlarmStore kitchen(*otherComputer, f.user);
    const QDateTime moment = reminders::momentOf(today, QStringLiteral("09:00:31"));
    QCOMPARE(kitchen.ring({id, moment}, moment, moment), QStringLiteral("Bread"));
    f.run(1);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Bread")});
}

// A reminder added on another computer rings here too: today's list is
// read again every half minute.
void tst_alarms::aReminderAddedElsewhereRingsHere() {
    Fixture f;
    f.start();
    f.run(2);
    const auto otherComputer = f.data.anotherComputer();
    UserData(*otherComputer, f.user)
        .add(R::table, {{R::Type, reminders::Once},
                        {R::Date, QStringLiteral("12/12/2026")},
                        {R::Time, QStringLiteral("09:01:00")},
                        {R::Reminder, QStringLiteral("From the study")}});
    f.run(60);
    QCOMPARE(f.rang, QStringList{QStringLiteral("From the study")});
}

// A household server that stops answering at the half-minute reading is
// no failure of the tick: the next reading finds what another computer
// added meanwhile.
void tst_alarms::aServerThatStopsAnsweringIsReadAgainLater() {
    if (!nwtest::onServer())
        QSKIP("Runs against a test server only.");
    Fixture f;
    f.start();
    f.run(2);
    f.data.db().setAnswerTimeout(1000);
    {
        nwtest::StoppedServer stopped(f.data.db());
        f.run(30); // read again at the half minute: no answer
        QVERIFY(!stopped.freed());
    }
    const auto otherComputer = f.data.anotherComputer();
    UserData(*otherComputer, f.user)
        .add(R::table, {{R::Type, reminders::Once},
                        {R::Date, QStringLiteral("12/12/2026")},
                        {R::Time, QStringLiteral("09:01:10")},
                        {R::Reminder, QStringLiteral("From the study")}});
    f.run(60);
    QCOMPARE(f.rang, QStringList{QStringLiteral("From the study")});
}

// A window closed between two ticks does not count the second not yet
// looked at as checked: a reminder due in it still rings after a kill.
void tst_alarms::recordStaysBehindTheTicks() {
    Fixture f(QDateTime(kToday, QTime(9, 0, 0, 950)));
    const QString today = QStringLiteral("12/12/2026");
    f.add(reminders::Once, today, QStringLiteral("09:00:05"), QStringLiteral("A"));
    f.add(reminders::Once, today, QStringLiteral("09:00:05"), QStringLiteral("B"));
    f.add(reminders::Once, today, QStringLiteral("09:00:07"), QStringLiteral("C"));
    f.start();
    f.run(6);             // ticks at .950: the last at 09:00:06.950
    f.clock.advance(200); // 09:00:07.150: B rings, C's second is not yet checked
    f.closeAlarm();
    QCOMPARE(f.rang, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QVERIFY(f.store().checked() < wall(kToday, QTime(9, 0, 7)));
}

// Two computers whose clocks stand 45 s apart, the same person logged in on
// both: on a household server both ring at the server's moment, though the
// faster one's ring deletes the reminder. A file has no clock of its own:
// each computer goes by its own.
void tst_alarms::clocksApartRingTogether() {
    Fixture f; // the study: its clock agrees with the server's
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:01:00"),
          QStringLiteral("Bread"));
    // The kitchen's clock runs 30 s behind, and is set back 15 s more while
    // the program runs.
    int kitchenBehind = 30;
    Alarms kitchen(f.context);
    QStringList kitchenRang;
    Timer kitchenTicker;
    kitchenTicker.setInterval(1000);
    QObject::connect(&kitchenTicker, &Timer::timeout, &kitchenTicker, [&] {
        kitchen.tick(Clock::now().addSecs(-kitchenBehind));
        if (kitchen.window() && kitchenRang.isEmpty())
            kitchenRang << find<QLabel>(kitchen.window(), "lblReminder")->text();
    });
    f.start();
    kitchen.LoadAlarms();
    kitchenTicker.start();
    f.run(20);
    kitchenBehind = 45;
    f.run(39);
    QVERIFY(f.rang.isEmpty());
    QVERIFY(kitchenRang.isEmpty());
    f.run(1);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Bread")});
    if (nwtest::onServer())
        QCOMPARE(kitchenRang, QStringList{QStringLiteral("Bread")});
    else
        QVERIFY(kitchenRang.isEmpty()); // its clock reads 09:00:15
    QCOMPARE(f.data.db().serverNow().has_value(), nwtest::onServer());
}

// Nothing rings unseen while the program is locked: an alarm due then only
// says that one is due, and Close puts it away until the unlock, when its
// text is shown. An alarm showing its text when the lock comes is put away
// the same way.
void tst_alarms::lockedAlarmWaitsForTheUnlock() {
    Fixture f;
    const QString today = QStringLiteral("12/12/2026");
    const qint64 first =
        f.add(reminders::Once, today, QStringLiteral("09:00:05"), QStringLiteral("Call Bob"));
    const qint64 second =
        f.add(reminders::Once, today, QStringLiteral("09:01:00"), QStringLiteral("Bread"));
    f.add(reminders::Once, today, QStringLiteral("09:02:00"), QStringLiteral("Milk"));
    f.start();
    f.run(5);
    QCOMPARE(f.shownText(), QStringLiteral("Call Bob"));
    f.alarms->setPrivate(true);
    QCOMPARE(f.shownText(), frmAlarm::kPrivateText);
    f.closeAlarm();
    QVERIFY(f.alarm() && !f.alarm()->isVisible());
    f.alarms->setPrivate(false);
    QVERIFY(f.alarm() && f.alarm()->isVisible());
    QCOMPARE(f.shownText(), QStringLiteral("Call Bob"));
    QCOMPARE(f.stored(first), QStringLiteral("gone"));
    f.closeAlarm();
    QVERIFY(!f.alarm());

    f.alarms->setPrivate(true);
    f.run(55);
    QVERIFY(f.alarm() && f.alarm()->isVisible());
    QCOMPARE(f.shownText(), frmAlarm::kPrivateText);
    QCOMPARE(f.stored(second), QStringLiteral("12/12/2026 09:01:00"));
    f.closeAlarm();
    QVERIFY(f.alarm() && !f.alarm()->isVisible());
    f.run(59); // it waits, however long the user is away
    QVERIFY(f.alarm() && !f.alarm()->isVisible());
    f.run(1); // until another comes due
    QVERIFY(f.alarm() && f.alarm()->isVisible());
    QCOMPARE(f.shownText(), frmAlarm::kPrivateText);
    f.closeAlarm();
    f.run(60);
    f.alarms->setPrivate(false);
    QVERIFY(f.alarm() && f.alarm()->isVisible());
    QCOMPARE(f.shownText(), QStringLiteral("Bread"));
    QVERIFY(find<QLabel>(f.alarm(), "lblDue")->isVisible());
    QCOMPARE(f.stored(second), QStringLiteral("gone"));
    f.closeAlarm();
    QCOMPARE(f.shownText(), QStringLiteral("Milk"));
}

// Locked when it came due, the program ends (a log out from the lock): the
// next login rings it, late.
void tst_alarms::lockedAlarmOutlivesTheLogin() {
    Fixture f;
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
          QStringLiteral("Call Bob"));
    f.start();
    f.alarms->setPrivate(true);
    f.run(10);
    QCOMPARE(f.shownText(), frmAlarm::kPrivateText);
    f.ticker.stop();
    f.alarms.reset();
    f.rang.clear();
    f.clock.advance(60'000);
    f.start();
    f.run(1);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Call Bob")});
}

void tst_alarms::editorLeavesWhatTheRingMoved() {
    Fixture f;
    registerReminderTools(f.tools);
    const qint64 id = f.add(reminders::Daily, QStringLiteral("12/12/2026"),
                            QStringLiteral("09:00:05"), QStringLiteral("Pills"));
    f.owner.show();
    f.open(windows::frmEvents);
    f.start();
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        f.run(6); // it rings while its editor is open, and moves on
        f.closeAlarm();
        auto* text = find<QPlainTextEdit>(editor, "txtReminder");
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, QStringLiteral(" (blue)"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    auto* list = static_cast<RecordListWindow*>(f.window.get());
    list->selectId(id);
    list->Edit();
    QCOMPARE(f.stored(id), QStringLiteral("12/13/2026 09:00:05"));
    QCOMPARE(f.data.session().data().load(R::table, id, {R::Reminder})->text(R::Reminder),
             QStringLiteral("Pills (blue)"));
}

void tst_alarms::alarmWindow() {
    nwtest::LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    frmAlarm window(QStringLiteral("Water the plants"));
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Alarm"));
    QVERIFY(window.isWindow());
    QVERIFY(!window.parentWidget());
    QCOMPARE(find<QLabel>(&window, "Label1")->text(),
             QStringLiteral("An Alarm was Scheduled For :"));
    QCOMPARE(find<QLabel>(&window, "Label2")->text(),
             QStringLiteral("This will automatically close after 15 seconds."));
    QCOMPARE(find<QPushButton>(&window, "cmdClose")->text(), QStringLiteral("Close"));
    QCOMPARE(nwtest::accessibilityFaults(&window), QStringList());
    // The reminder is read as what it says.
    QCOMPARE(nwtest::spokenName(find<QLabel>(&window, "lblReminder")),
             QStringLiteral("Water the plants"));
}

void tst_alarms::onlyGoodWaveFilesPlay() {
    QStringList played;
    Sound::setPlayer([&](const QString& path) { played << path; });
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QFile chime(AppPaths::asset(QStringLiteral("tantan.wav")));
    QVERIFY2(chime.open(QIODevice::ReadOnly), qPrintable(chime.fileName()));
    const QByteArray good = chime.readAll();
    write("good.wav", good);
    write("empty.wav", {});
    write("text.wav", "RIFF0000WAVEnothing here");
    QByteArray compressed = good;
    compressed[20] = 2; // ADPCM, not PCM
    write("compressed.wav", compressed);
    QByteArray chunkTooLong = good.left(20);
    chunkTooLong[16] = '\xff'; // a fmt chunk that claims far more than there is
    write("cut.wav", chunkTooLong);

    QVERIFY(Sound::PlayWaveFile(dir.filePath(QStringLiteral("good.wav"))));
    for (const char* bad : {"missing.wav", "empty.wav", "text.wav", "compressed.wav", "cut.wav"})
        QVERIFY2(!Sound::PlayWaveFile(dir.filePath(QLatin1String(bad))), bad);
    QVERIFY(!Sound::PlayWaveFile(dir.path())); // a folder
    QCOMPARE(played, QStringList{dir.filePath(QStringLiteral("good.wav"))});
    Sound::setPlayer({});
}

QTEST_MAIN(tst_alarms)
#include "tst_alarms.moc"

// The desktop's notification comes with the window: its text and both
// actions. Dismissing either closes the other.
void tst_alarms::ringingIsNotified() {
    nwtest::NotifyStandIn desktop;
    QVERIFY(desktop.registered());
    Fixture f;
    const QString today = QStringLiteral("12/12/2026");
    f.add(reminders::Once, today, QStringLiteral("09:00:05"), QStringLiteral("Call Bob"));
    f.add(reminders::Once, today, QStringLiteral("09:01:00"), QStringLiteral("Bread"));
    f.start();
    f.run(5);
    QTRY_COMPARE(desktop.calls.size(), 1);
    const auto call = desktop.calls.first();
    QCOMPARE(call.app, QStringLiteral("Nookwell"));
    QCOMPARE(call.body, QStringLiteral("Call Bob"));
    QCOMPARE(call.actions, QStringList({QStringLiteral("snooze"), QStringLiteral("Snooze"),
                                        QStringLiteral("dismiss"), QStringLiteral("Dismiss")}));
    // Dismiss on the desktop closes the window.
    desktop.Invoke(call.id, QStringLiteral("dismiss"));
    QTRY_VERIFY(!f.alarm());
    QTRY_VERIFY(desktop.closedByProgram.contains(call.id));

    // Close in the window takes the notification away.
    f.run(55);
    QCOMPARE(f.shownText(), QStringLiteral("Bread"));
    QTRY_COMPARE(desktop.calls.size(), 2);
    const uint bread = desktop.calls.last().id;
    f.closeAlarm();
    QTRY_VERIFY(desktop.closedByProgram.contains(bread));
    // An action for a notification the program no longer holds (or another
    // program's) does nothing.
    desktop.Invoke(bread, QStringLiteral("snooze"));
    desktop.Invoke(999, QStringLiteral("snooze"));
    // Nor does a look-alike signal from another program on the bus.
    f.run(60 * 60);
    QTRY_COMPARE(desktop.calls.size(), 2);
    f.add(reminders::Once, today, QStringLiteral("10:01:10"), QStringLiteral("Tea"));
    f.alarms->LoadAlarms();
    f.run(10);
    QTRY_COMPARE(desktop.calls.size(), 3);
    {
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                              QStringLiteral("other program"));
        QDBusMessage forged = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        forged << desktop.calls.last().id << QStringLiteral("snooze");
        QVERIFY(other.send(forged));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("other program"));
    // The service's own Dismiss, sent after it, arrives after it too.
    desktop.Invoke(desktop.calls.last().id, QStringLiteral("dismiss"));
    QTRY_VERIFY(!f.alarm());
    QVERIFY(f.snoozes().isEmpty());

    // A banner closed on the desktop is no answer: the window stays.
    f.add(reminders::Once, today, QStringLiteral("10:02:00"), QStringLiteral("Post"));
    f.alarms->LoadAlarms();
    f.run(50);
    QTRY_COMPARE(desktop.calls.size(), 4);
    desktop.CloseByUser(desktop.calls.last().id);
    QTest::qWait(200);
    QVERIFY(f.alarm());
    QCOMPARE(f.shownText(), QStringLiteral("Post"));
}

void tst_alarms::snoozeRingsAgainLater_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fromWindow");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("reminderAfter");
    // Snoozing keeps a one-time alarm until it is dismissed, and leaves a
    // repeating one's own next moment where ringing put it.
    QTest::newRow("once, on the desktop") << int(reminders::Once) << false << 10 << "gone";
    QTest::newRow("daily, on the desktop, as chosen")
        << int(reminders::Daily) << false << 15 << "12/13/2026 09:00:05";
    QTest::newRow("daily, in the window")
        << int(reminders::Daily) << true << 30 << "12/13/2026 09:00:05";
    QTest::newRow("hourly, an hour") << int(reminders::Hourly) << true << 60
                                     << "12/12/2026 10:00:05";
    QTest::newRow("hourly, a quarter") << int(reminders::Hourly) << true << 15
                                       << "12/12/2026 10:00:05";
}

void tst_alarms::snoozeRingsAgainLater() {
    QFETCH(int, kind);
    QFETCH(bool, fromWindow);
    QFETCH(int, minutes);
    QFETCH(QString, reminderAfter);
    nwtest::NotifyStandIn desktop;
    Fixture f;
    if (!fromWindow && minutes != 10)
        Settings::setSnoozeMinutes(f.user, minutes); // chosen in the window before
    const qint64 id = f.add(kind, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
                            QStringLiteral("Call Bob"));
    f.start();
    f.run(5);
    QTRY_COMPARE(desktop.calls.size(), 1);
    const uint notified = desktop.calls.first().id;
    if (fromWindow) {
        auto* choice = find<QComboBox>(f.alarm(), "cboSnooze");
        choice->setCurrentIndex(choice->findData(minutes));
        find<QPushButton>(f.alarm(), "cmdSnooze")->click();
        QCOMPARE(Settings::snoozeMinutes(f.user), minutes); // remembered
    } else {
        desktop.Invoke(notified, QStringLiteral("snooze"));
    }
    QTRY_VERIFY(!f.alarm());
    QTRY_VERIFY(desktop.closedByProgram.contains(notified));
    QCOMPARE(f.stored(id), reminderAfter);
    const QTime again = QTime(9, 0, 5).addSecs(minutes * 60);
    QCOMPARE(f.snoozes(), QStringList{QStringLiteral("12/12/2026 %1 Call Bob")
                                          .arg(again.toString(QStringLiteral("HH:mm:ss")))});

    // Not a second early; at its moment it rings with its text, once.
    f.rang.clear();
    f.run(minutes * 60 - 1);
    QVERIFY(f.rang.isEmpty());
    f.run(1);
    QTRY_VERIFY(f.alarm());
    QCOMPARE(f.shownText(), QStringLiteral("Call Bob"));
    if (kind == reminders::Hourly && minutes == 60) {
        // The hour's own ring falls on the same second: both ring.
        f.closeAlarm();
        QCOMPARE(f.rang, QStringList({QStringLiteral("Call Bob"), QStringLiteral("Call Bob")}));
    }
    QVERIFY(f.snoozes().isEmpty());
    f.closeAlarm();
    f.run(120);
    QVERIFY(!f.alarm());
}

// Stored, not held: closed meanwhile, it rings at the next login, late.
void tst_alarms::snoozedRingsAfterARestart() {
    nwtest::NotifyStandIn desktop;
    Fixture f;
    f.ringCallBob();
    find<QPushButton>(f.alarm(), "cmdSnooze")->click();
    QVERIFY(!f.alarm());
    f.ticker.stop();
    f.alarms.reset();
    f.rang.clear();
    f.clock.advance(60 * 60'000);
    f.start();
    f.run(1);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Call Bob")});
    QVERIFY(find<QLabel>(f.alarm(), "lblDue")->isVisible());
    QVERIFY(f.snoozes().isEmpty());
}

// Two computers of a household: a snooze made on one rings on both, and
// is deleted once.
void tst_alarms::snoozedRingsOnEveryComputer() {
    Fixture f;
    AlarmStore here = f.store();
    AlarmStore there = f.store();
    const QDateTime now = wall(kToday, QTime(9, 0));
    here.catchUp(now);
    const qint64 id = here.snooze(0, QStringLiteral("Tea"), now.addSecs(600));
    const auto listedThere = there.onDay(kToday);
    QCOMPARE(listedThere.size(), 1);
    QCOMPARE(listedThere.first().source, AlarmStore::Source::Snooze);
    const QDateTime due = now.addSecs(600);
    const QList<AlarmStore::Due> dueHere = here.dueBetween(now, due);
    QCOMPARE(dueHere.size(), 1);
    QCOMPARE(here.ring(dueHere.first(), due, due), std::optional<QString>(QStringLiteral("Tea")));
    // The other computer listed it before it was rung and deleted here.
    const AlarmStore::Due listed{id, due, QStringLiteral("Tea"), AlarmStore::Source::Snooze};
    QCOMPARE(there.ring(listed, due, due), std::optional<QString>(QStringLiteral("Tea")));
    QVERIFY(f.snoozes().isEmpty());
}

void tst_alarms::withoutServiceTheWindowRings() {
    Fixture f; // nobody owns the notifications' name
    f.ringCallBob();
    QVERIFY(f.alarm());
    QTest::qWait(100); // the refusal arrives
    QVERIFY(f.alarm());
    QCOMPARE(f.shownText(), QStringLiteral("Call Bob"));
    // Its own snooze still works.
    find<QPushButton>(f.alarm(), "cmdSnooze")->click();
    QCOMPARE(f.snoozes().size(), 1);
}

void tst_alarms::lockedNotificationSaysNoText() {
    nwtest::NotifyStandIn desktop;
    Fixture f;
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:03"),
          QStringLiteral("Secret gift"));
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:09"),
          QStringLiteral("Call Bob"));
    f.start();
    f.run(3);
    QTRY_COMPARE(desktop.calls.size(), 1);
    // Locking takes what the desktop shows of it away.
    f.alarms->setPrivate(true);
    QTRY_VERIFY(desktop.closedByProgram.contains(desktop.calls.first().id));
    f.alarms->setPrivate(false);
    f.closeAlarm();
    QVERIFY(!f.alarm());

    f.alarms->setPrivate(true);
    f.run(6);
    QTRY_COMPARE(desktop.calls.size(), 2);
    QCOMPARE(desktop.calls.last().body, QStringLiteral("A reminder is due"));
    QVERIFY(!desktop.calls.last().summary.contains(QStringLiteral("Call Bob")));
    QVERIFY(desktop.calls.last().actions.isEmpty());
    // Unlocked: that one goes, and the alarm rings with its text.
    f.alarms->setPrivate(false);
    QTRY_VERIFY(desktop.closedByProgram.contains(desktop.calls.at(1).id));
    QTRY_COMPARE(desktop.calls.last().body, QStringLiteral("Call Bob"));
}

void tst_alarms::notificationsAndChimeCanBeOff() {
    nwtest::NotifyStandIn desktop;
    Fixture f;
    Settings::setAlarmNotifications(f.user, false);
    Settings::setAlarmChime(f.user, false);
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:00:05"),
          QStringLiteral("Call Bob"));
    f.add(reminders::Once, QStringLiteral("12/12/2026"), QStringLiteral("09:01:00"),
          QStringLiteral("Tea"));
    f.start();
    f.run(5);
    QVERIFY(f.alarm());
    f.clock.advance(1000);
    QVERIFY(f.played.isEmpty());
    f.closeAlarm();
    // On again: the next alarm is the first the desktop hears of.
    Settings::setAlarmNotifications(f.user, true);
    f.run(55);
    QTRY_COMPARE(desktop.calls.size(), 1);
    QCOMPARE(desktop.calls.first().body, QStringLiteral("Tea"));
}

void tst_alarms::birthdaysRingOnTheirDay_data() {
    QTest::addColumn<QString>("birthday"); // as the address book stores it
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("rings");
    QTest::newRow("its day") << "12/11" << QDate(2026, 12, 12) << true; // December is 11
    QTest::newRow("the day before") << "13/11" << QDate(2026, 12, 12) << false;
    QTest::newRow("October, stored last") << "5/12" << QDate(2026, 10, 5) << true;
    QTest::newRow("29 February, no leap year") << "29/2" << QDate(2027, 2, 28) << true;
    QTest::newRow("29 February, leap year, 28th") << "29/2" << QDate(2028, 2, 28) << false;
    QTest::newRow("29 February, leap year") << "29/2" << QDate(2028, 2, 29) << true;
    QTest::newRow("no month picked") << "12/-1" << QDate(2026, 12, 12) << false;
    QTest::newRow("31 April") << "31/4" << QDate(2026, 5, 1) << false;
}

void tst_alarms::birthdaysRingOnTheirDay() {
    QFETCH(QString, birthday);
    QFETCH(QDate, day);
    QFETCH(bool, rings);
    nwtest::NotifyStandIn desktop;
    Fixture f(QDateTime(day, QTime(8, 59, 58)));
    f.contact(QStringLiteral("Ann's brother"), birthday);
    f.start();
    QCOMPARE(f.alarms->today().size(), rings ? 1 : 0);
    f.run(2);
    QCOMPARE(f.rang, rings ? QStringList{QStringLiteral("Birthday of Ann's brother")}
                           : QStringList());
    f.run(24 * 3600 - 60); // not again that day, nor the next
    QCOMPARE(f.rang.size(), rings ? 1 : 0);
}

void tst_alarms::birthdaysFollowTheContact() {
    namespace A = tbl::AddressBook;
    Fixture f(QDateTime(kToday, QTime(8, 0)));
    Settings::setBirthdayTime(f.user, QTime(8, 30));
    const qint64 bob = f.contact(QStringLiteral("Bob"), QStringLiteral("12/11"),
                                 QStringLiteral("13/11"));
    const qint64 eve = f.contact(QStringLiteral("Eve"), QStringLiteral("-1/-1"),
                                 QStringLiteral("12/11"));
    f.start();
    QCOMPARE(f.alarms->today().size(), 2);
    // Changed in the address book before its time: the change holds.
    f.data.session().data().save(A::table, bob, {{A::BirthDay, QStringLiteral("14/11")}});
    f.data.session().data().save(A::table, eve, {{A::Name, QStringLiteral("Eve Smith")}});
    f.run(30 * 60);
    QCOMPARE(f.rang, QStringList{QStringLiteral("Anniversary of Eve Smith")});
    f.closeAlarm();
    // Late at the next login, on its new day.
    f.ticker.stop();
    f.alarms.reset();
    f.clock.advance(2 * 24 * 3600'000LL);
    f.rang.clear();
    f.start();
    f.run(1);
    QCOMPARE(f.rang, QStringList({QStringLiteral("Anniversary of Bob")}));
    f.closeAlarm();
    QCOMPARE(f.rang, QStringList({QStringLiteral("Anniversary of Bob"),
                                  QStringLiteral("Birthday of Bob")}));
}

// The window closes by itself after its seconds; the notification stays,
// and its Snooze still snoozes.
void tst_alarms::desktopSnoozeOutlivesTheWindow() {
    nwtest::NotifyStandIn desktop;
    Fixture f;
    f.ringCallBob();
    QTRY_COMPARE(desktop.calls.size(), 1);
    f.run(16);
    QVERIFY(!f.alarm());
    desktop.Invoke(desktop.calls.first().id, QStringLiteral("snooze"));
    QTRY_COMPARE(f.snoozes(), QStringList{QStringLiteral("12/12/2026 09:10:21 Call Bob")});
    QVERIFY(desktop.closedByProgram.isEmpty() ||
            desktop.closedByProgram == QList<uint>{desktop.calls.first().id});
}

void tst_alarms::aSnoozeNotStoredKeepsTheWindow() {
    nwtest::NotifyStandIn desktop;
    Fixture f;
    f.ringCallBob();
    QTRY_COMPARE(desktop.calls.size(), 1);
    // Every write of a snooze fails (a full disk, a server that refuses).
    Database& db = f.data.session().db();
    if (nwtest::onServer()) {
        db.prepare(QStringLiteral(
                       R"(ALTER TABLE "Snoozes" ADD CONSTRAINT "Refuse" CHECK ("ID" < 0))"))
            .run();
    } else {
        db.prepare(QStringLiteral(R"(CREATE TRIGGER "Refuse" BEFORE INSERT ON "Snoozes" )"
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            .run();
    }
    nwtest::MessageAnswers answers;
    desktop.Invoke(desktop.calls.first().id, QStringLiteral("snooze"));
    QTRY_COMPARE(answers.messages.size(), 1);
    QVERIFY(answers.texts().first().startsWith(QStringLiteral("The alarm could not be snoozed.")));
    // It waits to be read, or snoozed from the window once more.
    f.run(30);
    QVERIFY(f.alarm());
    QCOMPARE(f.shownText(), QStringLiteral("Call Bob"));
    QVERIFY(f.snoozes().isEmpty());
}
