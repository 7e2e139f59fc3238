// Every window the side bar opens, checked the same way.
#include "diaries/Registration.h"
#include "kit/RecordList.h"
#include "organizers/Registration.h"
#include "reminders/Registration.h"
#include "data/ContactDates.h"
#include "data/Records.h"
#include "reminders/store/ReminderRules.h"
#include "safe/Registration.h"
#include "shell/SideBarTools.h"
#include "shell/frmBase.h"
#include "support/WindowFixture.h"
#include "tools/Registration.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QSet>
#include <QTest>

using namespace nw;
using namespace Qt::StringLiterals;

namespace {

// Registers the tools of all five groups into one registry, so every test here sees the full set
// of windows and dialogs that the application offers.
void registerAll(ToolRegistry& registry) {
    registerReminderTools(registry);
    registerDiaryTools(registry);
    registerOrganizerTools(registry);
    registerSafeTools(registry);
    registerOtherToolTools(registry);
}

} // namespace

class tst_windows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowHasItsSideBarButton();
    void everyWindowCanBeHeard_data();
    void everyWindowCanBeHeard();
    void everyDialogCanBeHeard();
    void theWelcomePageCanBeHeard();
};

// Builds the set of window names that have a side-bar button, then checks that each registered
// window is in that set. Once every registered window is known to be in the set, matching sizes
// mean no button names a window outside the registry.
void tst_windows::everyWindowHasItsSideBarButton() {
    ToolRegistry registry;
    registerAll(registry);
    QSet<QString> buttons;
    // A tool counts only if it is enabled and its window string is non-empty (`*tool.window` tests
    // the first character), so tools without a window are left out of the set.
    for (const SideBarCategory& category : sideBarCategories())
        for (const SideBarTool& tool : category.tools)
            if (tool.enabled && *tool.window)
                buttons << QString::fromLatin1(tool.window);
    // Every window of the side bar is registered: a loop over none checks nothing.
    QCOMPARE(registry.windows().size(), 18);
    // The failure message names the first window found without a button, so one run shows which
    // registration or side-bar entry is out of step.
    for (const QString& window : registry.windows())
        QVERIFY2(buttons.contains(window), qPrintable(window + QStringLiteral(" has no button")));
    QCOMPARE(buttons.size(), registry.windows().size());
}

// The windows are sorted so the rows always come in the same order. The count is checked here as
// well, because an empty table would run no rows and pass.
void tst_windows::everyWindowCanBeHeard_data() {
    QTest::addColumn<QString>("window");
    ToolRegistry registry;
    registerAll(registry);
    QStringList windows = registry.windows();
    QCOMPARE(windows.size(), 18);
    windows.sort();
    for (const QString& window : windows)
        QTest::newRow(qPrintable(window)) << window;
}

// Labels that show a value are read as that value; every control a person
// uses has a name. A list window's editor is checked as well.
void tst_windows::everyWindowCanBeHeard() {
    // Each row gets a fresh fixture with every tool registered, and its owner window is shown
    // before the tool window is opened from it.
    QFETCH(QString, window);
    nwtest::WindowFixture f;
    registerAll(f.tools);
    f.owner.show();
    // The name goes through Latin-1 because `open` takes a C string, matching the `const char*`
    // window names of the side bar.
    QWidget* w = f.open(window.toLatin1().constData());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QStringList faults = nwtest::accessibilityFaults(w);
    // For a list window, the first action of its menu is triggered, and that should open one modal
    // editor. ModalAnswers passes the editor to the lambda, which collects its faults and closes
    // it so the modal loop returns. `answered()` being 1 shows the editor really opened.
    if (qobject_cast<RecordListWindow*>(w)) {
        nwtest::ModalAnswers modal;
        modal.then([&](QWidget* editor) {
            faults << nwtest::accessibilityFaults(editor);
            editor->close();
        });
        w->findChild<QMenu*>()->actions().first()->trigger();
        QCOMPARE(modal.answered(), 1);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // NOOKWELL_SCREENSHOTS=folder keeps a picture of the window under a
    // light and a dark palette, to look at.
    const QString folder = qEnvironmentVariable("NOOKWELL_SCREENSHOTS");
    // Screenshots are only taken when the variable is set. Otherwise the test ends after the
    // accessibility checks.
    if (folder.isEmpty())
        return;
    for (const auto& [name, palette] :
         {std::pair{"light", nwtest::lightPalette()}, std::pair{"dark", nwtest::darkPalette()}}) {
        // The palette holds only while `scope` lives, so the window is opened again inside the
        // loop to be drawn under it. The 50 ms wait lets it paint before `grab()`.
        const nwtest::PaletteScope scope(palette);
        QWidget* shown = f.open(window.toLatin1().constData());
        QTest::qWait(50);
        shown->window()->grab().save(
            QDir(folder).filePath(window + QLatin1Char('-') + QLatin1String(name) + u".png"_s));
    }
}

// The dialogs the frame opens from its menus, the same way.
void tst_windows::everyDialogCanBeHeard() {
    // Each dialog is created twice, once per palette. Faults are checked under both palettes, and
    // screenshots are taken only when the folder is set. The `unique_ptr` deletes each dialog
    // before the next one is made.
    nwtest::WindowFixture f;
    registerAll(f.tools);
    f.owner.show();
    QStringList dialogs = f.tools.dialogs();
    // A count check keeps an empty dialog list from passing without checking anything.
    QCOMPARE(dialogs.size(), 4);
    const QString folder = qEnvironmentVariable("NOOKWELL_SCREENSHOTS");
    for (const QString& name : dialogs) {
        for (const auto& [look, palette] :
             {std::pair{"light", nwtest::lightPalette()}, std::pair{"dark", nwtest::darkPalette()}}) {
            const nwtest::PaletteScope scope(palette);
            const std::unique_ptr<QDialog> dialog(f.tools.createDialog(name, f.context, &f.owner));
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            const QStringList faults = nwtest::accessibilityFaults(dialog.get());
            QVERIFY2(faults.isEmpty(), qPrintable(name + u": "_s + faults.join(QLatin1Char('\n'))));
            if (!folder.isEmpty())
                dialog->grab().save(QDir(folder).filePath(name + QLatin1Char('-') +
                                                          QLatin1String(look) + u".png"_s));
        }
    }
}

// The welcome page on an empty day, then with a day of every kind of line
// on it.
void tst_windows::theWelcomePageCanBeHeard() {
    nwtest::WindowFixture f;
    registerAll(f.tools);
    const QString folder = qEnvironmentVariable("NOOKWELL_SCREENSHOTS");
    // Builds a new frmBase for each palette, checks how many lines it shows, then checks
    // accessibility and optionally saves a picture. A new page is built each time, so it reads the
    // data as it stands when `check` is called.
    const auto check = [&](const QString& name, int lines) {
        for (const auto& [look, palette] : {std::pair{"light", nwtest::lightPalette()},
                                            std::pair{"dark", nwtest::darkPalette()}}) {
            const nwtest::PaletteScope scope(palette);
            frmBase page(u"Ann"_s, f.context, f.tools);
            page.resize(900, 700);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QCOMPARE(page.lines().size(), lines);
            const QStringList faults = nwtest::accessibilityFaults(&page);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
            if (!folder.isEmpty())
                page.grab().save(QDir(folder).filePath(name + QLatin1Char('-') +
                                                       QLatin1String(look) + u".png"_s));
        }
    };
    // Nothing has been added to the session yet, so the page must show no lines.
    check(u"frmBase-empty"_s, 0);
    const UserData ann = f.data.session().data();
    namespace R = tbl::Reminders;
    namespace T = tbl::ToDo;
    // Adds a one-off reminder for the same day that the other rows use. An empty `time` makes a
    // reminder with no time of day.
    const auto remind = [&](const QString& time, const QString& text) {
        ann.add(R::table, {{R::Type, reminders::Once},
                           {R::Date, u"12/12/2026"_s},
                           {R::Time, time},
                           {R::Reminder, text}});
    };
    remind(u"14:30:00"_s, u"Dentist"_s);
    remind(QString(), u"Holiday in town"_s);
    ann.add(tbl::Snoozes::table, {{tbl::Snoozes::Date, u"12/12/2026"_s},
                                  {tbl::Snoozes::Time, u"15:00:00"_s},
                                  {tbl::Snoozes::Reminder, u"Call the garage"_s}});
    // A to-do due before that day with status 0, then one due on the day with a time and status 1.
    // Both are expected to appear on the page.
    ann.add(T::table, {{T::Name, u"Pay the rent"_s}, {T::DueDate, u"12/10/2026"_s}, {T::Status, 0}});
    ann.add(T::table, {{T::Name, u"Buy milk"_s},
                       {T::DueDate, u"12/12/2026"_s},
                       {T::DueTime, u"17:00:00"_s},
                       {T::Status, 1}});
    // A contact whose birthday is the 12th of month 12, written in the stored form that
    // `contacts::text` and `storedMonth` produce.
    ann.add(tbl::AddressBook::table,
            {{tbl::AddressBook::Name, u"Carol"_s},
             {tbl::AddressBook::BirthDay, contacts::text({12, contacts::storedMonth(12)})}});
    // Six rows were added: two reminders, one snooze, two to-dos and one birthday. The expected
    // count of 6 means each becomes exactly one line.
    check(u"frmBase"_s, 6);
}

QTEST_MAIN(tst_windows)
#include "tst_windows.moc"
