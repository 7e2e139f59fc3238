// The user's day on the welcome page: what each feature plans for a day,
// in the page's order; each line opening its record; the page reading the
// day again when something changed; a failing read; the lock.
#include "data/ContactDates.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "kit/RecordChanges.h"
#include "kit/RecordList.h"
#include "kit/ToolContext.h"
#include "kit/ToolRegistry.h"
#include "organizers/Registration.h"
#include "organizers/store/ToDoStore.h"
#include "reminders/Registration.h"
#include "reminders/store/ReminderRules.h"
#include "shell/LockVeil.h"
#include "shell/frmBase.h"
#include "shell/frmMain.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace nw;
using namespace nwtest;
using namespace Qt::StringLiterals;

namespace {

// Every planner and program sets its clock on this day unless a test picks another. Stored dates
// are month/day/year, so "12/12/2026" is this day.
const QDate kToday(2026, 12, 12);

namespace R = tbl::Reminders;
namespace S = tbl::Snoozes;
namespace T = tbl::ToDo;
namespace A = tbl::AddressBook;

qint64 addReminder(const UserData& data, const QString& date, const QString& time,
                   const QString& text, qint64 task = 0) {
    Fields fields{{R::Type, reminders::Once},
                  {R::Period, u"1"_s},
                  {R::Date, date},
                  {R::Time, time},
                  {R::Reminder, text}};
    if (task != 0)
        fields << Field{R::ToDoID, task};
    return data.add(R::table, fields);
}

qint64 addTask(const UserData& data, const QString& name, const QString& date,
               const QString& time, int status = 0) {
    // Percent completed follows the status: "100" only for kCompleted, "0" for any other status.
    // High priority is never set.
    return data.add(T::table, {{T::Name, name},
                               {T::DueDate, date},
                               {T::DueTime, time},
                               {T::Status, status},
                               {T::PercentCompleted, status == todo::kCompleted ? u"100"_s : u"0"_s},
                               {T::HighPriority, 0}});
}

QString dayMonth(int day, int month) {
    // The month goes through storedMonth before contacts::text builds the text, so the result is
    // exactly what a contact row holds for that day.
    return contacts::text({day, contacts::storedMonth(month)});
}

qint64 addContact(const UserData& data, const QString& name, const QString& birthday,
                  const QString& anniversary = u"-1/-1"_s) {
    return data.add(A::table, {{A::Name, name}, {A::BirthDay, birthday}, {A::Aniversary, anniversary}});
}

// "14:30|Dentist" as the page shows it in the locale: the time in its
// short form.
QString shown(const QString& line) {
    // A line that does not start with an HH:mm time, such as "All day|Holiday", is returned
    // unchanged.
    const QString when = line.section(QLatin1Char('|'), 0, 0);
    const QTime time = QTime::fromString(when, u"HH:mm"_s);
    return (time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : when) +
           QLatin1Char('|') + line.section(QLatin1Char('|'), 1);
}

// The page's lines as shown, "When|What" each.
QStringList shownLines(const frmBase& page) {
    const auto* list = find<QTreeWidget>(&page, "lstToday");
    QStringList lines;
    // A hidden list, as on an empty day or after a failed read, counts as no lines.
    if (list->isHidden())
        return lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        lines << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
    return lines;
}

// The same lines as the accessibility bus reads them, cell by cell.
QStringList spokenLines(QTreeWidget* list) {
    QStringList lines;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    QAccessibleTableInterface* table = face ? face->tableInterface() : nullptr;
    // Without a table interface the result is one marker line, so the comparison with the shown
    // lines fails and says why.
    if (!table)
        return {u"no table on the bus"_s};
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->cellAt(row, column)->text(QAccessible::Name);
        // Cells are joined with '|' just as shownLines joins them, so the two lists compare
        // directly.
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// Ann's day and Bob's beside it, on a fresh data file, with the program's
// clock at `now`.
struct Planner {
    // Bob logs in first and Ann last, so mine() and the page use Ann's session, while bob keeps
    // his id for writing his own rows.
    explicit Planner(const QDateTime& now = QDateTime(kToday, QTime(7, 0))) : clock(now) {
        registerReminderTools(tools);
        registerOrganizerTools(tools);
        bob = data.logInAs(u"Bob"_s);
        ann = data.logInAs(u"Ann"_s);
    }
    UserData mine() const { return data.session().data(); }
    frmBase& showPage() {
        // Each call replaces the page. The page is shown so that visibility checks and item
        // rectangles mean something.
        page = std::make_unique<frmBase>(u"Ann"_s, context, tools);
        page->resize(900, 700);
        page->show();
        return *page;
    }
    // A day with something of every kind for Ann, and Bob's own things.
    void fillTheWeek() {
        const UserData own = mine();
        // A reminder at 14:30 with a snooze at 14:40 gives two lines, "Dentist" and "Dentist
        // (snoozed)".
        dentist = addReminder(own, u"12/12/2026"_s, u"14:30:00"_s, u"Dentist"_s);
        addReminder(own, u"12/12/2026"_s, QString(), u"Holiday"_s);
        // The page shows the line break as a space: "Coffee with Dora".
        addReminder(own, u"12/12/2026"_s, u"08:15:00"_s, u"Coffee\nwith Dora"_s);
        // Dated the next day, so it appears only when the clock is on the day after.
        addReminder(own, u"12/13/2026"_s, u"10:00:00"_s, u"Tomorrow's walk"_s);
        own.add(S::table, {{S::ReminderID, dentist},
                           {S::Date, u"12/12/2026"_s},
                           {S::Time, u"14:40:00"_s},
                           {S::Reminder, u"Dentist"_s}});
        milk = addTask(own, u"Buy milk"_s, u"12/12/2026"_s, u"17:00:00"_s);
        // A task's own reminder: the task's line says it.
        addReminder(own, u"12/12/2026"_s, u"17:00:00"_s, todo::reminderText(u"Buy milk"_s), milk);
        // Status 1 with no due time gives an all-day line, "To do: File taxes".
        addTask(own, u"File taxes"_s, u"12/12/2026"_s, QString(), 1);
        // Due two days before kToday and still open, so it is the overdue line that shows its due
        // date.
        rent = addTask(own, u"Pay rent"_s, u"12/10/2026"_s, u"09:00:00"_s);
        // Neither completed task may appear on any day, whether overdue or due that day.
        addTask(own, u"Old and done"_s, u"12/1/2026"_s, u"09:00:00"_s, todo::kCompleted);
        addTask(own, u"Done today"_s, u"12/12/2026"_s, u"11:00:00"_s, todo::kCompleted);
        // Done by either sign an older row may carry alone.
        own.add(T::table, {{T::Name, u"Done by its per cent"_s},
                           {T::DueDate, u"12/2/2026"_s},
                           {T::Status, 1},
                           {T::PercentCompleted, u"100"_s}});
        own.add(T::table, {{T::Name, u"Completed at half"_s},
                           {T::DueDate, u"12/3/2026"_s},
                           {T::Status, todo::kCompleted},
                           {T::PercentCompleted, u"50"_s}});
        // Due on a day that no row of theDay uses, so it never shows.
        addTask(own, u"Later"_s, u"12/20/2026"_s, u"09:00:00"_s);
        carol = addContact(own, u"Carol"_s, dayMonth(12, 12));
        // A contact with only an anniversary on this day gets an "Anniversary of" line and no
        // birthday line.
        addContact(own, u"Dan & Eve"_s, u"-1/-1"_s, dayMonth(12, 12));
        // Born on 29 February: shown on the 28th when the year has no 29th, and on the 29th when
        // it has one.
        addContact(own, u"Leap"_s, dayMonth(29, 2));
        addContact(own, u"Nobody"_s, u"-1/-1"_s);

        // All of Bob's rows fall on Ann's day, and none of them may reach her page.
        const UserData other(data.db(), bob);
        addReminder(other, u"12/12/2026"_s, u"10:00:00"_s, u"Bob's secret"_s);
        addReminder(other, u"12/12/2026"_s, QString(), u"Bob's holiday"_s);
        addTask(other, u"Bob's task"_s, u"12/12/2026"_s, u"12:00:00"_s);
        addTask(other, u"Bob's late task"_s, u"12/1/2026"_s, u"12:00:00"_s);
        addContact(other, u"Bob's friend"_s, dayMonth(12, 12));
        // A snooze with no ReminderID, stored for Bob only.
        other.add(S::table, {{S::Date, u"12/12/2026"_s},
                             {S::Time, u"13:00:00"_s},
                             {S::Reminder, u"Bob's snooze"_s}});
    }

    // The program's clock stays at the given time until the test advances it.
    ClockScope clock;
    // United States English fixes the date and time formats the expected lines use.
    LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    // mutable lets the const mine() reach the session.
    mutable TempData data;
    ToolRegistry tools;
    RecordChanges changes;
    QWidget owner;
    int alarmLoads = 0;
    // The alarm-load callback only counts its calls, and the changes pointer gives tests this
    // planner's RecordChanges to signal on.
    ToolContext context{data.session(), &owner, [this] { ++alarmLoads; }, &changes};
    std::unique_ptr<frmBase> page;
    qint64 ann = 0, bob = 0, dentist = 0, milk = 0, rent = 0, carol = 0;
};

// Ann logged in to the program with the reminders and the organizers.
struct Program {
    Program() {
        registerReminderTools(tools);
        registerOrganizerTools(tools);
        // Tips are turned off so that no tip dialog opens when the main window starts.
        Settings::setShowTipsAtStartup(false);
        data.logInAs(u"Ann"_s);
    }
    void start() {
        main = std::make_unique<frmMain>(data.session(), tools);
        main->show();
    }
    // Null when the active child is not a frmBase.
    frmBase* page() const { return qobject_cast<frmBase*>(main->activeChild()); }

    ClockScope clock{QDateTime(kToday, QTime(7, 0))};
    LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    TempData data;
    ToolRegistry tools;
    std::unique_ptr<frmMain> main;
};

} // namespace

class tst_agenda : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theDay_data();
    void theDay();
    void eachLineIsHeard();
    void anEmptyDaySaysSo();
    void overdueIsRedOnEitherGround_data();
    void overdueIsRedOnEitherGround();
    void aLineOpensItsRecord_data();
    void aLineOpensItsRecord();
    void aRecordGoneMeanwhileIsTold();
    void theDayIsReadAgain_data();
    void theDayIsReadAgain();
    void theAlarmsReadAgainReadTheDay();
    void midnightBringsTheNextDay();
    void aFailingReadIsToldOnThePage();
    void lockedShowsNothingOfTheDay();
};

void tst_agenda::theDay_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("lines");
    // Overdue first, then the whole day, then by the clock.
    QTest::newRow("a full day")
        << kToday
        << QStringList{u"Overdue|To do: Pay rent (due 12/10/26)"_s, u"All day|Holiday"_s,
                       u"All day|Birthday of Carol"_s, u"All day|Anniversary of Dan & Eve"_s,
                       u"All day|To do: File taxes"_s, u"08:15|Coffee with Dora"_s,
                       u"14:30|Dentist"_s, u"14:40|Dentist (snoozed)"_s,
                       u"17:00|To do: Buy milk"_s};
    // On the day before, only the rent is already overdue; the things due on kToday are not yet.
    QTest::newRow("the day before: due today is not overdue yet")
        << kToday.addDays(-1) << QStringList{u"Overdue|To do: Pay rent (due 12/10/26)"_s};
    // On the day after, the one-time reminders of kToday drop out and its open tasks turn overdue.
    QTest::newRow("the day after: yesterday's tasks are overdue, the longest first")
        << kToday.addDays(1)
        << QStringList{u"Overdue|To do: Pay rent (due 12/10/26)"_s,
                       u"Overdue|To do: Buy milk (due 12/12/26)"_s,
                       u"Overdue|To do: File taxes (due 12/12/26)"_s,
                       u"10:00|Tomorrow's walk"_s};
    QTest::newRow("February 28th without a 29th") << QDate(2026, 2, 28)
                                                  << QStringList{u"All day|Birthday of Leap"_s};
    // In a leap year the 29th exists, so Leap's birthday is not moved to the 28th.
    QTest::newRow("February 28th of a leap year") << QDate(2024, 2, 28) << QStringList();
    QTest::newRow("February 29th") << QDate(2024, 2, 29)
                                   << QStringList{u"All day|Birthday of Leap"_s};
}

void tst_agenda::theDay() {
    QFETCH(QDate, day);
    QFETCH(QStringList, lines);
    // The clock stands at 07:00 on the row's day, before every timed line of that day.
    Planner p(QDateTime(day, QTime(7, 0)));
    p.fillTheWeek();
    const frmBase& page = p.showPage();
    QStringList expected;
    for (const QString& line : lines)
        expected << shown(line);
    QCOMPARE(shownLines(page), expected);
    // The message is empty whenever there is at least one line, and is the empty-day text
    // otherwise.
    QCOMPARE(page.message(), lines.isEmpty() ? u"Nothing is planned for today."_s : QString());
}

void tst_agenda::eachLineIsHeard() {
    Planner p;
    p.fillTheWeek();
    frmBase& page = p.showPage();
    auto* list = find<QTreeWidget>(&page, "lstToday");
    // Both cell text and order must match what is drawn.
    QCOMPARE(spokenLines(list), shownLines(page));
    QCOMPARE(spokenName(list), u"Your day"_s);
    QCOMPARE(accessibilityFaults(&page), QStringList());
    // The page gives the keyboard to the list.
    QCOMPARE(page.focusProxy(), list);
}

void tst_agenda::anEmptyDaySaysSo() {
    Planner p;
    // Bob's reminder on this day must not fill Ann's empty day.
    const UserData other(p.data.db(), p.bob);
    addReminder(other, u"12/12/2026"_s, u"10:00:00"_s, u"Bob's secret"_s);
    frmBase& page = p.showPage();
    QVERIFY(!find<QTreeWidget>(&page, "lstToday")->isVisible());
    auto* nothing = find<QLabel>(&page, "lblNothing");
    QVERIFY(nothing->isVisible());
    QCOMPARE(nothing->text(), u"Nothing is planned for today."_s);
    QCOMPARE(spokenName(nothing), nothing->text());
    // Dark text on the page's own white, whatever the desktop's theme.
    for (const QPalette& theme : {lightPalette(), darkPalette()}) {
        const PaletteScope scope(theme);
        // 4.5:1 is the WCAG AA minimum contrast for normal text.
        QVERIFY(contrastRatio(nothing->palette().color(QPalette::WindowText),
                              page.palette().color(QPalette::Window)) >= 4.5);
    }
}

void tst_agenda::overdueIsRedOnEitherGround_data() {
    addPaletteRows();
}

void tst_agenda::overdueIsRedOnEitherGround() {
    QFETCH(QPalette, palette);
    const PaletteScope scope(palette);
    Planner p;
    p.fillTheWeek();
    frmBase& page = p.showPage();
    auto* list = find<QTreeWidget>(&page, "lstToday");
    const QColor ground = list->palette().color(QPalette::Base);
    const QTreeWidgetItem* overdue = list->topLevelItem(0);
    QCOMPARE(overdue->text(0), u"Overdue"_s);
    for (int column = 0; column < 2; ++column) {
        const QColor red = overdue->foreground(column).color();
        // Red here means the red channel is more than twice the larger of green and blue. #c00000
        // passes, while #c06060 fails because 192 is not more than 2 × 96.
        QVERIFY2(red.red() > 2 * std::max(red.green(), red.blue()), qPrintable(red.name()));
        QVERIFY2(contrastRatio(red, ground) >= 4.5, qPrintable(red.name() + u" on "_s + ground.name()));
    }
    // The others in the list's own text colour.
    QCOMPARE(list->topLevelItem(1)->foreground(1).style(), Qt::NoBrush);
}

void tst_agenda::aLineOpensItsRecord_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("an event, Enter") << u"Dentist"_s << u"frmEvents"_s << false;
    QTest::newRow("a snoozed alarm opens its event") << u"Dentist (snoozed)"_s << u"frmEvents"_s
                                                     << false;
    QTest::newRow("a task, double click") << u"To do: Buy milk"_s << u"frmToDo"_s << true;
    QTest::newRow("an overdue task") << u"To do: Pay rent (due 12/10/26)"_s << u"frmToDo"_s
                                     << false;
    QTest::newRow("a birthday") << u"Birthday of Carol"_s << u"frmAddressBook"_s << false;
}

void tst_agenda::aLineOpensItsRecord() {
    QFETCH(QString, line);
    QFETCH(QString, window);
    QFETCH(bool, byMouse);
    Program p;
    const UserData ann = p.data.session().data();
    const qint64 dentist = addReminder(ann, u"12/12/2026"_s, u"14:30:00"_s, u"Dentist"_s);
    ann.add(S::table, {{S::ReminderID, dentist},
                       {S::Date, u"12/12/2026"_s},
                       {S::Time, u"14:40:00"_s},
                       {S::Reminder, u"Dentist"_s}});
    const qint64 milk = addTask(ann, u"Buy milk"_s, u"12/12/2026"_s, u"17:00:00"_s);
    const qint64 rent = addTask(ann, u"Pay rent"_s, u"12/10/2026"_s, u"09:00:00"_s);
    const qint64 carol = addContact(ann, u"Carol"_s, dayMonth(12, 12));
    // Both Dentist lines, the snoozed one included, lead to the same event id.
    const QHash<QString, qint64> records{{u"Dentist"_s, dentist},
                                         {u"Dentist (snoozed)"_s, dentist},
                                         {u"To do: Buy milk"_s, milk},
                                         {u"To do: Pay rent (due 12/10/26)"_s, rent},
                                         {u"Birthday of Carol"_s, carol}};
    p.start();
    QVERIFY(p.page());
    auto* list = find<QTreeWidget>(p.page(), "lstToday");
    const QList<QTreeWidgetItem*> found = list->findItems(line, Qt::MatchExactly, 1);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.first());

    ModalAnswers modal;
    modal.then([](QWidget* editor) { editor->close(); });
    if (byMouse) {
        const QRect row = list->visualItemRect(found.first());
        // A single click comes first, as it would before a real double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    } else {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
    }
    // The editor opens from the event loop, so the test waits for the modal answer.
    QTRY_COMPARE(modal.answered(), 1);
    auto* shown = qobject_cast<RecordListWindow*>(p.main->activeChild());
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), window);
    // The opened window must have selected the very record the line came from.
    QCOMPARE(shown->selectedId(), records.value(line));
}

void tst_agenda::aRecordGoneMeanwhileIsTold() {
    Program p;
    const qint64 task = addTask(p.data.session().data(), u"Buy milk"_s, u"12/12/2026"_s, QString());
    p.start();
    // The task is removed after the page has read its day, so its line is still shown.
    ToDoStore(p.data.session().data()).remove(task); // on another computer, say
    MessageAnswers answers;
    auto* list = find<QTreeWidget>(p.page(), "lstToday");
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(answers.texts(), QStringList{u"That record is no longer there."_s});
}

void tst_agenda::theDayIsReadAgain_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a task saved elsewhere") << u"ToDo"_s;
    QTest::newRow("an event changed elsewhere") << u"Reminders"_s;
    QTest::newRow("a contact changed elsewhere") << u"AddressBook"_s;
    QTest::newRow("an alarm snoozed") << u"Snoozes"_s;
    QTest::newRow("shown again") << u"show"_s;
}

void tst_agenda::theDayIsReadAgain() {
    QFETCH(QString, how);
    Planner p;
    frmBase& page = p.showPage();
    QCOMPARE(page.message(), u"Nothing is planned for today."_s);
    addReminder(p.mine(), u"12/12/2026"_s, u"14:30:00"_s, u"Dentist"_s);
    // Adding a row alone does not refresh the page; only the change signal or showing the page
    // again does.
    QCOMPARE(page.message(), u"Nothing is planned for today."_s); // not read yet

    if (how == u"show"_s) {
        page.hide();
        page.show();
    } else {
        // A table nobody lists on the page changes nothing.
        p.changes.tell(tbl::Notes::table);
        QCOMPARE(page.message(), u"Nothing is planned for today."_s);
        // The signal carries the changed table's name, and each of the four listed tables makes
        // the page read again.
        Q_EMIT p.changes.changed(how);
    }
    QCOMPARE(shownLines(page), QStringList{shown(u"14:30|Dentist"_s)});
}

// The main window reads today's alarms again after every change of them
// (an editor's save, the options): the page with them.
void tst_agenda::theAlarmsReadAgainReadTheDay() {
    Program p;
    addReminder(p.data.session().data(), u"12/12/2026"_s, u"14:30:00"_s, u"Dentist"_s);
    p.start();
    frmBase* page = p.page();
    addTask(p.data.session().data(), u"Buy milk"_s, u"12/12/2026"_s, QString());
    QCOMPARE(shownLines(*page), QStringList{shown(u"14:30|Dentist"_s)});
    // The page reads its day again along with the alarms, which is how the task added above
    // appears.
    p.main->toolContext().LoadAlarms();
    QCOMPARE(shownLines(*page),
             QStringList({u"All day|To do: Buy milk"_s, shown(u"14:30|Dentist"_s)}));
    // The keyboard stays on the line it was on, wherever it moved.
    auto* list = find<QTreeWidget>(page, "lstToday");
    list->setCurrentItem(list->topLevelItem(1));
    addTask(p.data.session().data(), u"Call Dora"_s, u"12/12/2026"_s, QString());
    // "Call Dora" is an all-day line, so it comes before Dentist and pushes Dentist one row down.
    p.main->toolContext().LoadAlarms();
    QCOMPARE(list->currentItem()->text(1), u"Dentist"_s);
}

void tst_agenda::midnightBringsTheNextDay() {
    // Two seconds before midnight; advancing by 2000 ms crosses into the next day.
    Planner p(QDateTime(kToday, QTime(23, 59, 58)));
    p.fillTheWeek();
    frmBase& page = p.showPage();
    auto* greeting = find<QLabel>(&page, "lblWelCome");
    QVERIFY(greeting->text().endsWith(u"Saturday, December 12, 2026"_s));
    // The full day's nine lines, as listed in theDay_data.
    QCOMPARE(shownLines(page).size(), 9);
    p.clock.advance(2000);
    QVERIFY(greeting->text().endsWith(u"Sunday, December 13, 2026"_s));
    // On the next day the walk is the last line.
    QCOMPARE(shownLines(page).last(), shown(u"10:00|Tomorrow's walk"_s));
}

void tst_agenda::aFailingReadIsToldOnThePage() {
    Planner p;
    bool failing = true;
    // This agenda source throws while failing is true, and gives no lines once it is false.
    p.tools.addAgenda([&failing](const ToolContext&, const QDate&) -> QList<AgendaLine> {
        if (failing)
            throw DbError(u"disk I/O error"_s);
        return {};
    });
    frmBase& page = p.showPage();
    QVERIFY(!find<QTreeWidget>(&page, "lstToday")->isVisible());
    QCOMPARE(page.message(), u"Your day could not be read just now."_s);
    // The tooltip carries the error's own text.
    QVERIFY(find<QLabel>(&page, "lblNothing")->toolTip().contains(u"disk I/O error"_s));
    // Read again once it works: the list is back.
    failing = false;
    addReminder(p.mine(), u"12/12/2026"_s, u"14:30:00"_s, u"Dentist"_s);
    // Read reads the day again directly; no change signal is needed.
    page.Read();
    QCOMPARE(shownLines(page), QStringList{shown(u"14:30|Dentist"_s)});
    QCOMPARE(page.message(), QString());
}

// The veil hides the page with the rest of the main window.
void tst_agenda::lockedShowsNothingOfTheDay() {
    Program p;
    addReminder(p.data.session().data(), u"12/12/2026"_s, u"14:30:00"_s, u"Dentist"_s);
    p.start();
    auto* list = find<QTreeWidget>(p.page(), "lstToday");
    QVERIFY(list->isVisible());
    // The page is already showing before the lock, so hidden afterwards can only come from the
    // lock.
    p.main->lock();
    QVERIFY(!list->isVisible());
    QVERIFY(!find<QLabel>(p.page(), "lblNothing")->isVisible());
    // A change read while locked stays behind the veil.
    p.main->toolContext().changes->tell(tbl::Reminders::table);
    QVERIFY(!list->isVisible());
}

QTEST_MAIN(tst_agenda)
#include "tst_agenda.moc"
