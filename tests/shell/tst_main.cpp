/*
 * Tests the main window with Qt Test: how tool windows open as MDI children, how closing hides to
 * the tray or minimizes, how the alarm timer drives a scheduler and the tray tooltip, and how
 * options, exit, session end and printing behave. Fake tools and a counting fake scheduler stand
 * in for real ones. Fixtures log a user into temporary data, turn off startup tips and build
 * frmMain over a ToolRegistry of tool factories. Modal dialogs and message boxes are answered by
 * callbacks queued in ModalAnswers and MessageAnswers before the action that opens them. Fake time
 * is moved with ClockScope::advance, which makes the alarm timer fire; tests that call exitProgram
 * run recoverFromQuit afterwards.
 */
#include "data/Clock.h"
#include "data/Settings.h"
#include "desktop/Printing.h"
#include "diaries/Registration.h"
#include "kit/AlarmScheduler.h"
#include "kit/RecordEditor.h"
#include "kit/RecordList.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "reminders/Alarms.h"
#include "reminders/Registration.h"
#include "safe/Registration.h"
#include "shell/TrayIcon.h"
#include "shell/WelcomeLayout.h"
#include "shell/frmBase.h"
#include "shell/frmMain.h"
#include "support/TestMembers.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>

using namespace nw;
using namespace Qt::StringLiterals;
using nwtest::NoteEditor;
using nwtest::NoteList;
using nwtest::PolicyEditor;
using nwtest::PolicyList;

namespace {

// Stands in for a tool window; may refuse to close like a page with unsaved work.
class FakeTool : public QWidget {
public:
    explicit FakeTool(const QString& caption) { setWindowTitle(caption); }
    // When set, closeEvent ignores the event, so the window stays open and QWidget::close()
    // reports failure to whoever asked. This is how the tests model a page that keeps unsaved
    // work.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* e) override { refuseClose ? e->ignore() : e->accept(); }
};

// Counts what the main window asks of it; may fail like a broken database.
class FakeScheduler : public AlarmScheduler {
public:
    // Counts reloads so tests can check that saving options, or a tool calling its context's
    // LoadAlarms, reaches the scheduler the main window holds.
    void LoadAlarms() override { ++loads; }
    // Called once per alarm-timer tick. The count rises before the throw, so failing ticks are
    // counted too: ten seconds of fake time give ten ticks.
    void tick(const QDateTime&) override {
        ++ticks;
        if (failing)
            throw DbError(QStringLiteral("disk I/O error"));
    }
    // The tray tooltip is built from this value; leaving it empty gives the plain default tip.
    std::optional<Upcoming> next() const override { return upcoming; }
    int loads = 0;
    int ticks = 0;
    bool failing = false;
    std::optional<Upcoming> upcoming;
};

// quit() outside the main loop would end every later event loop of the
// test at once; a loop of our own clears that again.
void recoverFromQuit() {
    // The exit is posted through a zero-delay timer so that it runs inside the loop exec() starts,
    // and that loop ends straight away.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Looks up the main window's alarm timer by object name; tests use it to show the timer keeps
// running while the window is hidden or minimized.
Timer* alarmTimer(frmMain& main) {
    return nwtest::find<Timer>(&main, "Timer1");
}

// Builds a main window whose only tool is a fake business window. Its factory counts each creation
// and keeps a pointer to the context it was handed, so tests can check re-creation and what a tool
// receives.
struct MainFixture {
    MainFixture() {
        data.logInAs(QStringLiteral("Ann O'Neil"));
        Settings::setShowTipsAtStartup(false); // no modal tip in the way
        tools.add(windows::frmBusiness, [this](const ToolContext& context) {
            ++created;
            contexts << &context;
            return new FakeTool(QStringLiteral("Business Data"));
        });
        main = std::make_unique<frmMain>(data.session(), tools);
    }
    // Lists the captions of the MDI children. Posted deferred deletes are flushed first, so a
    // child closed with deleteLater no longer shows up and QPointers to it read null.
    QStringList childTitles() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList titles;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            titles << sub->widget()->windowTitle();
        return titles;
    }
    nwtest::TempData data;
    ToolRegistry tools;
    int created = 0;
    QList<const ToolContext*> contexts;
    std::unique_ptr<frmMain> main;
};

// The diaries and the safe in a shown, active main window; the print
// dialog answered with a PDF file.
struct PrintFixture {
    PrintFixture() {
        data.logInAs(QStringLiteral("Ann"));
        Settings::setShowTipsAtStartup(false);
        registerDiaryTools(tools);
        registerSafeTools(tools);
        main = std::make_unique<frmMain>(data.session(), tools);
        main->show();
        main->activateWindow();
        // Stands in for the print dialog: it counts each request, points the printer at a PDF file
        // and returns true as if the user pressed Print. It captures this, so a path put into pdf
        // later is the one used. The handler in place before is kept and restored by the
        // destructor.
        previous_ = Printing::setPrinterHandler([this](QPrinter& printer) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
    }
    ~PrintFixture() { Printing::setPrinterHandler(std::move(previous_)); }
    // Finds an action by object name among the main window's children.
    QAction* action(const char* name) const { return nwtest::find<QAction>(main.get(), name); }
    // Print and Print Preview agree, and say whether they can be used.
    bool printable() const {
        const bool print = action("mnuPrint")->isEnabled();
        if (action("mnuPrintPreview")->isEnabled() != print)
            qFatal("Print and Print Preview disagree");
        return print;
    }

    // Clock and locale are declared first, so they are set before the data and the main window are
    // made and outlive both. The fixed US English locale makes date text such as the printed diary
    // heading comparable.
    nwtest::ClockScope clock{QDateTime(QDate(2026, 12, 12), QTime(9, 0))};
    nwtest::LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    nwtest::TempData data;
    // Declared after data, which must already exist to build a path in its temporary folder.
    QString pdf = data.path(QStringLiteral("printed.pdf"));
    int asked = 0;
    ToolRegistry tools;
    std::unique_ptr<frmMain> main;

private:
    Printing::PrinterHandler previous_;
};

} // namespace

// Each private slot is a test; a slot ending in _data supplies rows, and its namesake runs once
// per row.
class tst_main : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function, so a tray availability forced by one test does not carry
    // into the next.
    void cleanup() { TrayIcon::setAvailableForTests(std::nullopt); }
    void welcomeLayout_data();
    void welcomeLayout();
    void welcomeGreeting();
    void toolsReplaceTheOpenChild();
    void childWithUnsavedWorkStays();
    void closeHidesInTrayUntilExit();
    void closeMinimizesWithoutTray();
    void firstActivationOnce();
    void namesAreShownAsTyped();
    void toolsGetTheContext();
    void failingAlarmCheckIsReportedOnce();
    void trayTip_data();
    void trayTip();
    void trayTipFollowsTheNextAlarm();
    void optionsAreTheUsersAndTheTrayFollows();
    void optionsNotStoredStayOpen();
    void exitLeavesOpenWorkFirst_data();
    void exitLeavesOpenWorkFirst();
    void exitWaitsForAnOpenQuestion();
    void sessionEndWithoutAskingSaves();
    void theRoadOfOneReminder();
    void printCommandsFollowTheActiveWindow();
    void printWritesWhatTheDiaryShows_data();
    void printWritesWhatTheDiaryShows();
    void failedPrintIsReported();
    void nothingShownToPrintSaysSo();
    void previewShowsThePages();
};

void tst_main::welcomeLayout_data() {
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<QRect>("image");
    QTest::addColumn<QRect>("greeting");
    QTest::addColumn<QRect>("agenda");
    // The day below the picture, at most 9000 twips wide; on a low page
    // over the picture's foot, never over the greeting.
    QTest::newRow("large") << QSize(12000, 8000) << QRect(3000, 1415, 6000, 3045)
                           << QRect(0, 200, 12000, 300) << QRect(1500, 4700, 9000, 3060);
    // Traced against 'large': the picture is centred, (12000 − 6000) / 2 = 3000; the day is capped
    // at 9000 and centred, (12000 − 9000) / 2 = 1500, and ends 240 short of the foot, 4700 + 3060
    // = 7760. Here the day is the width less 240 a side, 6000 − 480 = 5520. It starts 240 under
    // the greeting, 200 + 300 + 240 = 740, and runs to 240 above the foot, 3045 − 740 − 240 =
    // 2065.
    QTest::newRow("exact") << QSize(6000, 3045) << QRect(0, 0, 6000, 3045)
                           << QRect(0, 200, 6000, 300) << QRect(240, 740, 5520, 2065);
    // A page narrower than the picture gives the picture a negative left edge, (4000 − 6000) / 2 =
    // −1000. The day still keeps 240 margins: 4000 − 480 = 3520 wide and 2000 − 740 − 240 = 1020
    // high.
    QTest::newRow("smaller than the picture")
        << QSize(4000, 2000) << QRect(-1000, -298, 6000, 3045) << QRect(0, 200, 4000, 300)
        << QRect(240, 740, 3520, 1020);
    // The day starts at 3360, above the picture's foot at 844 + 3045 = 3889, and still ends 240
    // above the page's foot: 3360 + 2400 = 5760.
    QTest::newRow("too low for both: over the picture's foot")
        << QSize(12000, 6000) << QRect(3000, 844, 6000, 3045) << QRect(0, 200, 12000, 300)
        << QRect(1500, 3360, 9000, 2400);
}

void tst_main::welcomeLayout() {
    QFETCH(QSize, inner);
    QFETCH(QRect, image);
    QFETCH(QRect, greeting);
    QFETCH(QRect, agenda);
    // The arguments are the inner size, the picture's 6000 × 3045 and a last value of 300, which
    // matches the greeting rect's height in every row; all are in twips like the expected rects.
    const WelcomeLayout layout = nw::welcomeLayout(inner.width(), inner.height(), 6000, 3045, 300);
    QCOMPARE(layout.image, image);
    QCOMPARE(layout.greeting, greeting);
    QCOMPARE(layout.agenda, agenda);
}

void tst_main::welcomeGreeting() {
    // Locale and clock are fixed so that the greeting's weekday and date read the same on every
    // machine.
    nwtest::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    nwtest::ClockScope clock(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    frmBase page(QStringLiteral("Ann O'Neil"));
    auto* greeting = nwtest::find<QLabel>(&page, "lblWelCome");
    QCOMPARE(greeting->text(),
             QStringLiteral("Welcome, Ann O'Neil! Today is : Saturday, December 12, 2026"));
    page.resize(800, 600);
    page.show();
    // The picture stays centred across whatever the size.
    const QRect picture = nwtest::find<QWidget>(&page, "Image1")->geometry();
    // QRect::right() is inclusive, so the right margin is width − right − 1; the two margins may
    // differ by one.
    QVERIFY(qAbs(picture.left() - (page.width() - picture.right() - 1)) <= 1);
    QCOMPARE(greeting->width(), page.width());
}

void tst_main::toolsReplaceTheOpenChild() {
    MainFixture f;
    QCOMPARE(f.main->windowTitle(), QStringLiteral("Nookwell 1.00"));
    // The main window starts with the welcome page as its active child.
    QVERIFY(qobject_cast<frmBase*>(f.main->activeChild()));

    QVERIFY(f.main->openTool(QStringLiteral("frmBusiness")));
    QCOMPARE(f.childTitles(), QStringList{QStringLiteral("Business Data")});
    // A tool opens maximized inside the MDI area.
    QVERIFY(f.main->mdiArea()->subWindowList().first()->isMaximized());

    // The open tool again: closed and made anew, so it reads its records again.
    QWidget* first = f.main->activeChild();
    // The QPointer turns null once the old child is deleted; childTitles flushes the deferred
    // delete before the check.
    QPointer<QWidget> watch(first);
    f.main->openTool(QStringLiteral("frmBusiness"));
    QCOMPARE(f.created, 2);
    QCOMPARE(f.childTitles().size(), 1);
    QVERIFY(watch.isNull());

    // A tool nobody provides yet: the open child goes, nothing comes.
    QVERIFY(!f.main->openTool(QStringLiteral("frmDailyDiary")));
    QVERIFY(f.childTitles().isEmpty());
}

void tst_main::childWithUnsavedWorkStays() {
    MainFixture f;
    f.main->openTool(QStringLiteral("frmBusiness"));
    // Marking the open tool as refusing makes its close fail, so openTool gives up: it returns
    // false and the factory is not called a second time.
    static_cast<FakeTool*>(f.main->activeChild())->refuseClose = true;
    QVERIFY(!f.main->openTool(QStringLiteral("frmBusiness")));
    QCOMPARE(f.created, 1);
    QCOMPARE(f.childTitles(), QStringList{QStringLiteral("Business Data")});
}

void tst_main::closeHidesInTrayUntilExit() {
    // Forced before the fixture is built so the main window sees a usable system tray; cleanup
    // resets it.
    TrayIcon::setAvailableForTests(true);
    MainFixture f;
    f.main->show();
    QVERIFY(!f.main->tray()->isShown());

    // close() returns false because the close event is ignored. The window hides, the tray icon
    // appears with the default tip, and the alarm timer keeps running.
    QVERIFY(!f.main->close());
    QVERIFY(!f.main->isVisible());
    QVERIFY(f.main->tray()->isShown());
    QCOMPARE(f.main->tray()->icon()->toolTip(), QStringLiteral("Click to Activate."));
    QVERIFY(alarmTimer(*f.main)->isActive());
    QCOMPARE(f.childTitles().size(), 1); // the children stay, hidden with it

    // A left click on the icon shows the window; the icon stays.
    Q_EMIT f.main->tray()->icon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(f.main->isVisible());
    QVERIFY(f.main->tray()->isShown());
    f.main->close();
    // A second close reuses the tray icon instead of making another, so there is exactly one
    // QSystemTrayIcon child.
    QCOMPARE(f.main->findChildren<QSystemTrayIcon*>().size(), 1);

    // Separators are written as '-', so the whole menu order, groups included, is checked in one
    // comparison.
    const QStringList menu = [&] {
        QStringList texts;
        for (QAction* a : f.main->tray()->mnuPop()->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }();
    QCOMPARE(menu.join(QLatin1Char('|')),
             QStringLiteral("About Nookwell|Show Nookwell|-|Show Desktop &Notifications|Play the "
                            "&Chime|-|Lock|Log Out|-|Exit Nookwell"));
    f.main->tray()->mnuPop()->findChild<QAction*>(QStringLiteral("mnuPopShow"))->trigger();
    QVERIFY(f.main->isVisible());

    // Exit from the tray menu hides the window and removes the tray icon, unlike a plain close.
    f.main->tray()->mnuPop()->findChild<QAction*>(QStringLiteral("mnuPopExit"))->trigger();
    QVERIFY(!f.main->isVisible());
    QVERIFY(!f.main->tray()->isShown());
}

void tst_main::closeMinimizesWithoutTray() {
    // With no tray, close still returns false but minimizes instead of hiding, and the alarm timer
    // stays active. showFromTray restores the window.
    TrayIcon::setAvailableForTests(false);
    MainFixture f;
    f.main->show();
    QVERIFY(!f.main->close());
    QVERIFY(f.main->isVisible());
    QVERIFY(f.main->isMinimized());
    QVERIFY(!f.main->tray()->isShown());
    QVERIFY(alarmTimer(*f.main)->isActive());
    f.main->showFromTray();
    QVERIFY(!f.main->isMinimized());
}

void tst_main::firstActivationOnce() {
    MainFixture f;
    // Counts firstActivated emissions; the signal must fire on the first activation only.
    QSignalSpy first(f.main.get(), &frmMain::firstActivated);
    f.main->show();
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    QTRY_COMPARE(first.count(), 1);
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    // A short wait gives a late second emission time to arrive before the count is checked.
    QTest::qWait(20);
    QCOMPARE(first.count(), 1);
}

void tst_main::toolsGetTheContext() {
    MainFixture f;
    auto* scheduler = new FakeScheduler;
    // The main window takes ownership of the fake; the raw pointer stays usable while f.main
    // lives.
    f.main->setScheduler(std::unique_ptr<AlarmScheduler>(scheduler));
    f.main->openTool(QStringLiteral("frmBusiness"));
    QCOMPARE(f.contexts.size(), 1);
    const ToolContext& context = *f.contexts.first();
    QCOMPARE(&context.session, &f.data.session());
    QCOMPARE(context.owner, f.main.get());
    const int loads = scheduler->loads;
    // A tool asks for alarms to be reloaded through its context, and the call reaches the
    // scheduler the main window holds.
    context.LoadAlarms();
    QCOMPARE(scheduler->loads, loads + 1);
}

void tst_main::failingAlarmCheckIsReportedOnce() {
    nwtest::ClockScope clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    nwtest::MessageAnswers messages;
    MainFixture f;
    auto* scheduler = new FakeScheduler;
    f.main->setScheduler(std::unique_ptr<AlarmScheduler>(scheduler));
    scheduler->failing = true;
    // The timer ticks once per second of fake time. 10000 ms gives ten ticks and ten failures, yet
    // only one message naming the database error, and the failures do not stop the timer.
    clock.advance(10000);
    QCOMPARE(scheduler->ticks, 10);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.contains(QStringLiteral("disk I/O error")));
    QVERIFY(alarmTimer(*f.main)->isActive());

    // Once it works again, a new failure is news again.
    scheduler->failing = false;
    // One good tick clears the reported state, so the next run of failures, three ticks here, adds
    // exactly one more message.
    clock.advance(1000);
    scheduler->failing = true;
    clock.advance(3000);
    QCOMPARE(messages.messages.size(), 2);
}

void tst_main::trayTip_data() {
    QTest::addColumn<QString>("text"); // empty: nothing more rings today
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("tip");
    // The expected cut text: 'Call the plumber ' is 17 characters, plus 62 'x' makes 79, then an
    // ellipsis. The input has 100 'x' and a line break that becomes a space, so long text is shown
    // on one line and cut.
    const QString cut = u"Call the plumber "_s + QString(62, u'x') + QChar(0x2026);
    QTest::newRow("nothing more today") << QString() << false << u"Click to Activate."_s;
    QTest::newRow("nothing more today, locked") << QString() << true << u"Click to Activate."_s;
    QTest::newRow("the next alarm") << u"Dentist"_s << false << u"Next: 2:30 PM Dentist"_s;
    QTest::newRow("locked: its time only") << u"Dentist"_s << true
                                          << u"Next reminder at 2:30 PM"_s;
    QTest::newRow("a long text on one line, cut")
        << u"Call the\nplumber "_s + QString(100, u'x') << false << u"Next: 2:30 PM "_s + cut;
    // Text with markup characters makes the tip rich text wrapped in <qt>, with <, > and &
    // escaped, so it shows as typed.
    QTest::newRow("a text like markup, shown as typed")
        << u"<b>Gift</b> & card"_s << false
        << u"<qt>Next: 2:30 PM &lt;b&gt;Gift&lt;/b&gt; &amp; card</qt>"_s;
}

void tst_main::trayTip() {
    QFETCH(QString, text);
    QFETCH(bool, locked);
    QFETCH(QString, tip);
    const nwtest::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    std::optional<AlarmScheduler::Upcoming> next;
    // An empty text in a row means no Upcoming at all, not an alarm with empty text.
    if (!text.isEmpty())
        next = AlarmScheduler::Upcoming{QDateTime(QDate(2026, 12, 12), QTime(14, 30)), text};
    // The expected time is rewritten in the locale's short format on this platform, which may not
    // read '2:30 PM' exactly.
    tip.replace(u"2:30 PM"_s, QLocale().toString(QTime(14, 30), QLocale::ShortFormat));
    QCOMPARE(TrayIcon::tipFor(next, locked), tip);
}

// The main window's tick keeps the tooltip on the next alarm; the lock
// hides its text at once.
void tst_main::trayTipFollowsTheNextAlarm() {
    nwtest::ClockScope clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    const nwtest::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    MainFixture f;
    const auto tip = [&f] { return f.main->tray()->icon()->toolTip(); };
    const QString at = QLocale().toString(QTime(14, 30), QLocale::ShortFormat);
    auto* scheduler = new FakeScheduler;
    f.main->setScheduler(std::unique_ptr<AlarmScheduler>(scheduler));
    // A tick with no upcoming alarm leaves the default tip.
    clock.advance(1000);
    QCOMPARE(tip(), TrayIcon::kTip);
    scheduler->upcoming =
        AlarmScheduler::Upcoming{QDateTime(QDate(2026, 12, 12), QTime(14, 30)), u"Dentist"_s};
    clock.advance(1000);
    QCOMPARE(tip(), u"Next: "_s + at + u" Dentist"_s);
    // Locking changes the tip at once, before any tick, so that it shows only the time.
    f.main->lock();
    QCOMPARE(tip(), u"Next reminder at "_s + at);
    clock.advance(1000);
    QCOMPARE(tip(), u"Next reminder at "_s + at);
    // Clearing the upcoming alarm brings the default tip back on the next tick.
    scheduler->upcoming.reset();
    clock.advance(1000);
    QCOMPARE(tip(), TrayIcon::kTip);
}

namespace {

// The reminders' dialogs in a main window whose alarms count their loads.
struct OptionsFixture {
    // Keeps the logged-in user's id in ann for reading per-user settings, registers the reminder
    // tools and hands the counting scheduler to the main window, which owns it from then on.
    OptionsFixture() {
        ann = data.logInAs(u"Ann"_s);
        Settings::setShowTipsAtStartup(false);
        registerReminderTools(tools);
        main = std::make_unique<frmMain>(data.session(), tools);
        main->setScheduler(std::unique_ptr<AlarmScheduler>(scheduler));
    }
    QAction* action(const char* name) const { return nwtest::find<QAction>(main.get(), name); }

    nwtest::LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    nwtest::TempData data;
    qint64 ann = 0;
    ToolRegistry tools;
    // Created in the member initializer so that the constructor can pass it to main inside a
    // unique_ptr. The raw pointer is only read while main lives.
    FakeScheduler* scheduler = new FakeScheduler;
    std::unique_ptr<frmMain> main;
};

} // namespace

void tst_main::optionsAreTheUsersAndTheTrayFollows() {
    OptionsFixture f;
    // The tray's switches, found by name in the main window; both start checked.
    QAction* notifications = f.action("mnuPopNotifications");
    QAction* chime = f.action("mnuPopChime");
    QVERIFY(notifications->isCheckable() && notifications->isChecked());
    QVERIFY(chime->isCheckable() && chime->isChecked());
    const int loads = f.scheduler->loads;

    // Each then() queues a callback that answers the next modal dialog; answered() counts the
    // dialogs handled.
    nwtest::ModalAnswers modal;
    modal.then([](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), u"frmOptions"_s);
        auto* snooze = nwtest::find<QComboBox>(dialog, "cboSnooze");
        QStringList choices;
        for (int i = 0; i < snooze->count(); ++i)
            choices << snooze->itemText(i);
        QCOMPARE(choices, QStringList({u"5 minutes"_s, u"10 minutes"_s, u"15 minutes"_s,
                                       u"30 minutes"_s, u"1 hour"_s}));
        QCOMPARE(snooze->currentText(), u"10 minutes"_s);
        auto* birthdays = nwtest::find<QTimeEdit>(dialog, "tmeBirthdays");
        QCOMPARE(birthdays->time(), QTime(9, 0));
        QVERIFY(nwtest::find<QCheckBox>(dialog, "chkNotifications")->isChecked());
        // Space on the check box toggles it as a user would, turning the chime off.
        QTest::keyClick(nwtest::find<QCheckBox>(dialog, "chkChime"), Qt::Key_Space);
        snooze->setCurrentIndex(snooze->findText(u"1 hour"_s));
        birthdays->setTime(QTime(8, 30));
        nwtest::find<QPushButton>(dialog, "cmdOK")->click();
    });
    f.action("mnuOptions")->trigger();
    QCOMPARE(modal.answered(), 1);
    QVERIFY(Settings::alarmNotifications(f.ann));
    QVERIFY(!Settings::alarmChime(f.ann));
    // The '1 hour' choice is stored as 60 minutes.
    QCOMPARE(Settings::snoozeMinutes(f.ann), 60);
    QCOMPARE(Settings::birthdayTime(f.ann), QTime(8, 30));
    // Settings are kept per user id: the next id still has the chime on.
    QVERIFY(Settings::alarmChime(f.ann + 1)); // another user's own
    // Today's alarms read again, the birthdays' new hour with them.
    QCOMPARE(f.scheduler->loads, loads + 1);
    QVERIFY(notifications->isChecked());
    QVERIFY(!chime->isChecked());

    // The tray's switch is the same setting: the dialog shows it; Cancel
    // keeps what is stored.
    notifications->trigger();
    // The tray switch writes the same stored setting and reloads the alarms, so loads grows again.
    QVERIFY(!Settings::alarmNotifications(f.ann));
    QCOMPARE(f.scheduler->loads, loads + 2);
    modal.then([](QWidget* dialog) {
        auto* shown = nwtest::find<QCheckBox>(dialog, "chkNotifications");
        QVERIFY(!shown->isChecked());
        QVERIFY(!nwtest::find<QCheckBox>(dialog, "chkChime")->isChecked());
        shown->setChecked(true);
        nwtest::find<QPushButton>(dialog, "cmdCancel")->click();
    });
    f.action("mnuOptions")->trigger();
    QCOMPARE(modal.answered(), 2);
    QVERIFY(!Settings::alarmNotifications(f.ann));
    QVERIFY(!notifications->isChecked());
    // Cancel neither stores nor reloads: the setting, the tray switch and the load count stay as
    // they were.
    QCOMPARE(f.scheduler->loads, loads + 2);
}

void tst_main::optionsNotStoredStayOpen() {
    OptionsFixture f;
    const QString good = f.data.path(u"settings.ini"_s);
    // A plain file with this name makes any path below it unwritable, since a file cannot hold a
    // folder.
    QFile blocker(f.data.path(u"not a folder"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const int loads = f.scheduler->loads;
    nwtest::ModalAnswers modal;
    QStringList told;
    modal.then([&](QWidget* dialog) {
        nwtest::find<QTimeEdit>(dialog, "tmeBirthdays")->setTime(QTime(7, 15));
        {
            nwtest::MessageAnswers answers;
            Settings::useFile(blocker.fileName() + u"/settings.ini"_s); // the disk says no
            nwtest::find<QPushButton>(dialog, "cmdOK")->click();
            // The texts are read inside the scope, before this MessageAnswers is destroyed.
            told = answers.texts();
        }
        // After a failed store the dialog stays open with the user's input, so a second OK can
        // retry.
        QVERIFY(dialog->isVisible());
        QCOMPARE(nwtest::find<QTimeEdit>(dialog, "tmeBirthdays")->time(), QTime(7, 15));
        Settings::useFile(good);
        nwtest::find<QPushButton>(dialog, "cmdOK")->click();
    });
    f.action("mnuOptions")->trigger();
    QCOMPARE(modal.answered(), 1);
    QCOMPARE(told, QStringList{u"The options could not be stored. Please try again."_s});
    QCOMPARE(Settings::birthdayTime(f.ann), QTime(7, 15));
    // Only the successful OK reloads the alarms: one load, not two.
    QCOMPARE(f.scheduler->loads, loads + 1);
}

void tst_main::namesAreShownAsTyped() {
    // Tags and an image element in a user name; a plain-text label shows them literally instead of
    // rendering them.
    const QString name = QStringLiteral("<b>x</b><img src=x>");
    frmBase page(name);
    auto* greeting = nwtest::find<QLabel>(&page, "lblWelCome");
    QCOMPARE(greeting->textFormat(), Qt::PlainText);
    QVERIFY(greeting->text().contains(name));
}

void tst_main::exitLeavesOpenWorkFirst_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("exits");
    QTest::addColumn<int>("stored");
    // Each tuple holds the button name, the answer, whether Exit goes on, and the rows stored;
    // every such row expects the save question. Two windows times three answers, plus the note
    // row, give seven rows.
    const QList<std::tuple<const char*, int, bool, int>> answers{
        {"Save", QMessageBox::Save, true, 1},
        {"Don't Save", QMessageBox::Discard, true, 0},
        {"Cancel", QMessageBox::Cancel, false, 0},
    };
    for (const char* window : {"frmBusiness", "frmBiography"})
        for (const auto& [name, answer, exits, stored] : answers)
            QTest::addRow("%s, %s", window, name)
                << QString::fromLatin1(window) << answer << true << exits << stored;
    // A note is saved however it is closed: nobody is asked.
    QTest::newRow("frmStickyNotes")
        << QStringLiteral("frmStickyNotes") << int(QMessageBox::Cancel) << false << true << 1;
}

void tst_main::exitLeavesOpenWorkFirst() {
    QFETCH(QString, window);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, exits);
    QFETCH(int, stored);
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    Settings::setShowTipsAtStartup(false);
    ToolRegistry tools;
    registerSafeTools(tools);
    registerDiaryTools(tools);
    // Notes come from the test's own list window instead of a registered set of tools.
    tools.add("frmStickyNotes", [](const ToolContext& c) { return new NoteList(c); });
    frmMain main(data.session(), tools);
    main.show();
    // Every message box in this test is answered with the row's button.
    nwtest::MessageAnswers answers{QMessageBox::StandardButton(answer)};
    bool exited = false;
    QVERIFY(main.openTool(window));
    // The biography page is edited in place. The other windows are edited in a modal editor opened
    // by mnuAdd, and Exit is asked for while that editor is up.
    if (window == QLatin1String("frmBiography")) {
        QTest::keyClicks(nwtest::find<QTextEdit>(&main, "rtfBiography"), QStringLiteral("typed"));
        exited = main.exitProgram();
    } else {
        nwtest::ModalAnswers modal;
        modal.then([&](QWidget* editor) {
            // Typed into the editor, then "Exit Nookwell" from the tray.
            if (auto* line = editor->findChild<QLineEdit*>(QStringLiteral("txtTitle")))
                line->setText(QStringLiteral("typed"));
            else
                nwtest::find<QPlainTextEdit>(editor, "txtNote")
                    ->setPlainText(QStringLiteral("typed"));
            // exitProgram is called from inside the editor's modal loop; when Exit goes on, the
            // editor has already closed.
            exited = main.exitProgram();
            QCOMPARE(editor->isVisible(), !exits);
            // After Cancel the editor is still open and must be closed so that its modal loop
            // returns and answered() reaches 1.
            if (editor->isVisible())
                nwtest::find<QPushButton>(editor, "cmdClose")->click();
        });
        nwtest::find<QAction>(main.activeChild(), "mnuAdd")->trigger();
        QCOMPARE(modal.answered(), 1);
    }
    QCOMPARE(answers.texts(), asked ? QStringList{QStringLiteral("Save changes?")} : QStringList());
    QCOMPARE(exited, exits);
    QCOMPARE(main.isVisible(), !exits);
    // Maps each window to the table its record lands in.
    const QString table = window == QLatin1String("frmBusiness")    ? QStringLiteral("Business")
                          : window == QLatin1String("frmBiography") ? QStringLiteral("Biography")
                                                                    : QStringLiteral("Notes");
    QCOMPARE(nwtest::countRows(data.db(), table), stored);
    // The program's end saves a page still open with changes, unasked.
    recoverFromQuit();
    if (!exits && window == QLatin1String("frmBiography"))
        QCOMPARE(nwtest::countRows(data.db(), table), 1);
    // The number of questions is the same after the loop, so the save at the program's end asks
    // nothing.
    QCOMPARE(answers.messages.size(), asked ? 1 : 0);
}

// A window over the editor (a question, an error) is answered first: Exit
// brings it forward and the program goes on, the editor untouched.
void tst_main::exitWaitsForAnOpenQuestion() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    Settings::setShowTipsAtStartup(false);
    ToolRegistry tools;
    registerSafeTools(tools);
    frmMain main(data.session(), tools);
    main.show();
    nwtest::MessageAnswers answers;
    QVERIFY(main.openTool(QStringLiteral("frmBusiness")));
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        nwtest::find<QLineEdit>(editor, "txtTitle")->setText(QStringLiteral("typed"));
        QDialog question(editor);
        question.setModal(true);
        question.show();
        // A modal question over the editor makes Exit refuse, leaving both the editor and the
        // question open.
        QVERIFY(!main.exitProgram());
        QVERIFY(editor->isVisible());
        QVERIFY(question.isVisible());
        question.close();
        // With the question gone, the save prompt is answered Save, Exit goes on, and the typed
        // record is stored.
        answers.setNextAnswer(QMessageBox::Save);
        QVERIFY(main.exitProgram());
    });
    nwtest::find<QAction>(main.activeChild(), "mnuAdd")->trigger();
    QCOMPARE(modal.answered(), 1);
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Business")), 1);
    recoverFromQuit();
}

void tst_main::sessionEndWithoutAskingSaves() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    Settings::setShowTipsAtStartup(false);
    ToolRegistry tools;
    registerDiaryTools(tools);
    frmMain main(data.session(), tools);
    nwtest::MessageAnswers answers;
    QVERIFY(main.openTool(QStringLiteral("frmBiography")));
    QTest::keyClicks(nwtest::find<QTextEdit>(&main, "rtfBiography"), QStringLiteral("typed"));
    // endSession(false) returns true, shows no message box, and still stores the typed biography.
    QVERIFY(main.endSession(false));
    QVERIFY(answers.messages.isEmpty());
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Biography")), 1);
}

// An event saved for later today rings at its time while the main window
// sits in the tray, without a new login, and its row is gone afterwards.
void tst_main::theRoadOfOneReminder() {
    nwtest::ClockScope clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    nwtest::LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    TrayIcon::setAvailableForTests(true);
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    Settings::setShowTipsAtStartup(false);
    ToolRegistry tools;
    registerReminderTools(tools);
    frmMain main(data.session(), tools);
    // The real alarm scheduler, built on the main window's tool context, is handed to the main
    // window so that the saved event goes through the real scheduling code.
    main.setScheduler(std::make_unique<Alarms>(main.toolContext()));
    main.show();

    auto* events =
        qobject_cast<RecordListWindow*>(main.openTool(QLatin1String(windows::frmEvents)));
    QVERIFY(events);
    nwtest::ModalAnswers modal;
    modal.then([](QWidget* editor) {
        nwtest::find<QComboBox>(editor, "cboAlarmType")->setCurrentIndex(0); // "Once"
        auto* time = nwtest::find<QLineEdit>(editor, "txtTime");
        time->selectAll();
        // The clock stands at 10:00, so this one-time alarm is due 30 seconds later.
        QTest::keyClicks(time, QStringLiteral("10:00:30"));
        QTest::keyClicks(nwtest::find<QPlainTextEdit>(editor, "txtReminder"),
                         QStringLiteral("Tea with Bob"));
        nwtest::find<QPushButton>(editor, "cmdSave")->click();
    });
    events->Add();
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Reminders")), 1);
    // With the tray available, close only hides the window, and the scheduler goes on ticking.
    main.close();
    QVERIFY(!main.isVisible());

    // Finds a visible top-level alarm window by object name; returns null when none is up.
    const auto alarm = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmAlarm") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    // At 29 s nothing rings. The next second reaches 10:00:30: the alarm window appears with the
    // reminder's text, and the one-time row has been deleted.
    clock.advance(29'000);
    QVERIFY(!alarm());
    clock.advance(1'000);
    QVERIFY(alarm());
    QCOMPARE(nwtest::find<QLabel>(alarm(), "lblReminder")->text(), QStringLiteral("Tea with Bob"));
    QCOMPARE(nwtest::countRows(data.db(), QStringLiteral("Reminders")), 0);
    // Fifteen seconds later the alarm window is no longer shown; flushing deferred deletes removes
    // it if it was scheduled for deletion.
    clock.advance(15'000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alarm());
}

// Print heads the File menu and is there only for a window with something
// to print: never the welcome page, never the vault.
void tst_main::printCommandsFollowTheActiveWindow() {
    PrintFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    auto* file = nwtest::find<QMenu>(f.main.get(), "mnuFile"); // its order: tst_accounts
    QCOMPARE(f.action("mnuPrint")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

    QVERIFY(!f.printable()); // the welcome page
    QVERIFY(f.main->openTool(QLatin1String(windows::frmDailyDiary)));
    QVERIFY(f.printable());
    QVERIFY(f.main->openTool(QLatin1String(windows::frmPasswords)));
    QVERIFY(!f.printable());
    // Ctrl+P on the passwords page does not reach the printer: the handler is never asked.
    QTest::keyClick(f.main->activeChild(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(f.asked, 0);
    QVERIFY(f.main->openTool(QLatin1String(windows::frmExpences)));
    QVERIFY(f.printable());
    // Closing the last child leaves no active window, which disables both commands.
    QVERIFY(f.main->closeActiveChild());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.main->activeChild());
    QVERIFY(!f.printable());
    // The menu looks again each time it opens.
    f.action("mnuPrint")->setEnabled(true);
    f.action("mnuPrintPreview")->setEnabled(true);
    Q_EMIT file->aboutToShow();
    QVERIFY(!f.printable());
    // Nothing in this test printed, so no PDF was written.
    QVERIFY(!QFile::exists(f.pdf));
}

void tst_main::printWritesWhatTheDiaryShows_data() {
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("Ctrl+P") << true;
    QTest::newRow("File > Print") << false;
}

void tst_main::printWritesWhatTheDiaryShows() {
    QFETCH(bool, shortcut);
    PrintFixture f;
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    QVERIFY(f.main->openTool(QLatin1String(windows::frmDailyDiary)));
    auto* text = nwtest::find<QTextEdit>(f.main.get(), "rtfDailyDiary");
    text->setPlainText(QStringLiteral("Words typed for paper"));
    // The shortcut is sent to the diary's text editor itself, so it must reach Print from inside a
    // child window.
    if (shortcut)
        QTest::keyClick(text, Qt::Key_P, Qt::ControlModifier);
    else
        f.action("mnuPrint")->trigger();
    QCOMPARE(f.asked, 1);
    // pdfText reads the text back out of the written file; the heading shows the fixed day in the
    // US English long date form.
    const QString printed = nwtest::pdfText(f.pdf);
    QVERIFY2(printed.contains(QStringLiteral("Saturday, December 12, 2026")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("Words typed for paper")), qPrintable(printed));
}

void tst_main::failedPrintIsReported() {
    PrintFixture f;
    // Changed after construction. The handler reads pdf when it is called, so the printer writes
    // into a folder that does not exist and printing fails.
    f.pdf = f.data.path(QStringLiteral("no such folder/printed.pdf"));
    QVERIFY(f.main->openTool(QLatin1String(windows::frmDailyDiary)));
    nwtest::MessageAnswers answers;
    f.action("mnuPrint")->trigger();
    QCOMPARE(f.asked, 1);
    // Exactly one message reports the failure, after the printer was asked once.
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY2(answers.texts().first().startsWith(QStringLiteral("The page could not be printed.")),
             qPrintable(answers.texts().first()));
}

// The free-form diary before an item is opened: no printer is asked for.
void tst_main::nothingShownToPrintSaysSo() {
    PrintFixture f;
    QVERIFY(f.main->openTool(QLatin1String(windows::frmFreeForm)));
    // Print is enabled for this window, yet with no item open it only shows an information message
    // and never asks for a printer.
    QVERIFY(f.printable());
    nwtest::MessageAnswers answers;
    f.action("mnuPrint")->trigger();
    QCOMPARE(f.asked, 0);
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(answers.messages.first().icon, QMessageBox::Information);
}

void tst_main::previewShowsThePages() {
    PrintFixture f;
    QVERIFY(f.main->openTool(QLatin1String(windows::frmDailyDiary)));
    nwtest::ModalAnswers modal;
    // The preview opens as a modal dialog with one page for the diary. Rejecting it closes it
    // without printing, and the preview never asks the printer handler.
    modal.then([](QWidget* dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("frmPrintPreview"));
        QCOMPARE(nwtest::spokenName(dialog), QStringLiteral("Print Preview"));
        auto* pages = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(pages);
        QCOMPARE(pages->pageCount(), 1);
        static_cast<QDialog*>(dialog)->reject();
    });
    f.action("mnuPrintPreview")->trigger();
    QCOMPARE(modal.answered(), 1);
    QCOMPARE(f.asked, 0);
}

// QTEST_MAIN makes the application and runs every private slot as a test. The moc output is
// included because tst_main, a Q_OBJECT class, is defined in this .cpp.
QTEST_MAIN(tst_main)
#include "tst_main.moc"
