// The to-do list and the task editor, driven by objectName as a person
// would, with the tasks' reminders.
#include "data/StoredText.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "kit/WindowNames.h"
#include "organizers/Registration.h"
#include "organizers/frmToDo.h"
#include "reminders/Alarms.h"
#include "reminders/frmAlarm.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace nw;
using nwtest::find;
namespace T = tbl::ToDo;
namespace R = tbl::Reminders;

namespace {

// Only the organizer tools are registered; each test makes its rows first and opens frmToDo after,
// so the list reads them on opening.
struct Fixture : nwtest::WindowFixture {
    Fixture() { registerOrganizerTools(tools); }

    qint64 task(const QString& name, const QString& percent = QStringLiteral("0"),
                bool high = false, const QString& date = QStringLiteral("12/20/2026"),
                const QString& time = QStringLiteral("10:00:00")) const {
        return data.session().data().add(T::table, {{T::Name, name},
                                                    {T::PercentCompleted, percent},
                                                    {T::HighPriority, schema::yesNo(high)},
                                                    {T::DueDate, date},
                                                    {T::DueTime, time},
                                                    {T::Status, 0}});
    }
    qint64 reminderOf(qint64 task, const QString& text = QStringLiteral("r")) const {
        return data.session().data().add(R::table, {{R::ToDoID, task},
                                                    {R::Type, 0},
                                                    {R::Date, QStringLiteral("12/20/2026")},
                                                    {R::Time, QStringLiteral("10:00:00")},
                                                    {R::Reminder, text}});
    }
    frmToDo* open() { return WindowFixture::open<frmToDo>(windows::frmToDo); }
    // Casts the window without a check; valid only after open().
    frmToDo* list() const { return static_cast<frmToDo*>(window.get()); }
    QTreeView* view() const { return get<QTreeView>("lstToDo"); }
    QModelIndex cell(int row, int column) const { return view()->model()->index(row, column); }
    // Display text of one column, row by row in the view's present order, so it reflects any
    // sorting.
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            cells << cell(r, c).data().toString();
        return cells;
    }
    QStringList titles() const { return column(0); }
    // Clicks the middle of the header section as a mouse would: a section starting at 100 in the
    // viewport and 80 wide is hit at x 140, half the header's height down. The window must be
    // exposed for this geometry to hold.
    void clickHeader(int column) {
        QHeaderView* header = view()->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // All reminder rows in ID order.
    QList<Record> reminders() const { return data.session().data().list(R::table, {{R::ID}}); }
};

// Turns a list of C strings into a QStringList for the data rows.
QStringList names(std::initializer_list<const char*> list) {
    QStringList texts;
    for (const char* name : list)
        texts << QLatin1String(name);
    return texts;
}

// Selects the box's text and types over it. With an empty text no key is sent, so the box keeps
// its text, only selected.
void retype(QWidget* editor, const char* box, const QString& text) {
    auto* edit = find<QLineEdit>(editor, box);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class tst_todo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listShowsTasks();
    void sortingByEachColumn_data();
    void sortingByEachColumn();
    void readOrderIsPriorityThenDate();
    void stateAndPercentKeepInStep();
    void storedPairShowsAsStored();
    void titleIsRequired();
    void saveWritesTaskAndReminder();
    void editKeepsTheReminderInStep();
    void deleteTakesTheReminders();
    void taskAndReminderAreOneUnit();
    void theRoadOfOneTask();
    void calendarsInAndOut();
};

void tst_todo::listShowsTasks() {
    Fixture f;
    f.task(QStringLiteral("Plain"), QStringLiteral("50"));
    f.task(QStringLiteral("Urgent"), QStringLiteral("10"), true);
    f.task(QStringLiteral("Done"), QStringLiteral("100"));
    f.task(QStringLiteral("Urgent and done"), QStringLiteral("100"), true);
    f.task(QStringLiteral("Odd"), QStringLiteral("about half"), false, QStringLiteral("12/21/2026"),
           QStringLiteral("22:30:00"));
    f.open();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("To Do"));
    QCOMPARE(f.title(), QStringLiteral(" To Do"));
    QStringList headers;
    // Only the first five columns are checked.
    for (int c = 0; c < 5; ++c)
        headers << f.view()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers,
             QStringList({QStringLiteral("Title"), QStringLiteral("High Priority"),
                          QStringLiteral("%"), QStringLiteral("Date"), QStringLiteral("Time")}));
    // Columns 1 to 4 carry an icon in the header; the title column has none.
    for (int c = 1; c < 5; ++c)
        QVERIFY(!f.view()->model()->headerData(c, Qt::Horizontal, Qt::DecorationRole).isNull());
    QVERIFY(f.view()->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());

    // Sorted by title at first.
    QCOMPARE(f.titles(),
             QStringList({QStringLiteral("Done"), QStringLiteral("Odd"), QStringLiteral("Plain"),
                          QStringLiteral("Urgent"), QStringLiteral("Urgent and done")}));
    struct Look {
        const char* flag;
        const char* percent;
        QColor colour; // invalid: the list's own, not bold
    };
    // Expected look per row in title order. Done and "Urgent and done" are blue though the latter
    // is high priority, Urgent is red, and the two open ordinary tasks keep the list's colour.
    const Look looks[] = {{"N", "100 %", QColor(0, 0, 255)},
                          {"N", "about half %", QColor()},
                          {"N", "50 %", QColor()},
                          {"Y", "10 %", QColor(255, 0, 0)},
                          {"Y", "100 %", QColor(0, 0, 255)}};
    for (int r = 0; r < 5; ++r) {
        QCOMPARE(f.cell(r, 1).data().toString(), QLatin1String(looks[r].flag));
        // " %" is added to the stored percent text even when it is not a number.
        QCOMPARE(f.cell(r, 2).data().toString(), QLatin1String(looks[r].percent));
        const QVariant colour = f.cell(r, 0).data(Qt::ForegroundRole);
        QCOMPARE(colour.isValid() ? colour.value<QColor>() : QColor(), looks[r].colour);
        // A title is bold exactly when it has a colour of its own.
        QCOMPARE(f.cell(r, 0).data(Qt::FontRole).value<QFont>().bold(), looks[r].colour.isValid());
        // The other cells keep the list's own look.
        QVERIFY(!f.cell(r, 1).data(Qt::ForegroundRole).isValid());
    }
    // Row 1 is Odd: its date shows as stored, and 22:30:00 shows on the 12-hour clock.
    QCOMPARE(f.cell(1, 3).data().toString(), QStringLiteral("12/21/2026"));
    QCOMPARE(f.cell(1, 4).data().toString(), QStringLiteral("10:30:00 PM"));
}

// What the sorted column shows, top to bottom.
void tst_todo::sortingByEachColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");
    // Each row gives the column and what it shows top to bottom once sorted ascending; the four
    // tasks below are set up so title, percent, date and time each put them in a different order.
    QTest::newRow("title") << 0 << names({"a2", "b1", "c3", "d4"});
    QTest::newRow("high priority") << 1 << names({"N", "N", "Y", "Y"});
    // By value: no number first, 9 before 50 before 100.
    QTest::newRow("percent") << 2 << names({"n/a %", "9 %", "50 %", "100 %"});
    // Dates sort by the day they stand for, not as text: 01/05/2027 comes last although its text
    // sorts first.
    QTest::newRow("date") << 3 << names({"02/01/2026", "12/12/2026", "12/31/2026", "01/05/2027"});
    // Times sort by the clock, so 1:00:00 PM comes after 10:30:00 AM.
    QTest::newRow("time") << 4 << names({"9:00:00 AM", "10:30:00 AM", "1:00:00 PM", "10:00:00 PM"});
}

void tst_todo::sortingByEachColumn() {
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    // The first header click is expected to give this reverse order.
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    Fixture f;
    f.task(QStringLiteral("a2"), QStringLiteral("100"), true, QStringLiteral("01/05/2027"),
           QStringLiteral("09:00:00"));
    f.task(QStringLiteral("b1"), QStringLiteral("9"), false, QStringLiteral("12/12/2026"),
           QStringLiteral("10:30:00"));
    f.task(QStringLiteral("c3"), QStringLiteral("50"), true, QStringLiteral("02/01/2026"),
           QStringLiteral("22:00:00"));
    f.task(QStringLiteral("d4"), QStringLiteral("n/a"), false, QStringLiteral("12/31/2026"),
           QStringLiteral("13:00:00"));
    f.open();
    // Exposed first, so the header's section positions used by clickHeader() are real.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // One direction for the list: the first click turns ascending to
    // descending, the next back; the clicked header shows which.
    const auto arrow = [&] {
        return f.view()->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole);
    };
    f.clickHeader(column);
    QCOMPARE(f.column(column), descending);
    // The arrow after the first click, to be told apart from the one after the second.
    const QVariant down = arrow();
    f.clickHeader(column);
    QCOMPARE(f.column(column), ascending);
    QVERIFY(!arrow().isNull());
    QVERIFY(arrow() != down);
    // The list keeps its order after a reload.
    f.list()->LoadToDo();
    QCOMPARE(f.column(column), ascending);
}

void tst_todo::readOrderIsPriorityThenDate() {
    Fixture f;
    // Same titles: the order as read shows, high priority first, then by
    // due date in time order (text order would put 02/01/2027 first).
    f.task(QStringLiteral("Same"), QStringLiteral("1"), false, QStringLiteral("02/01/2027"));
    f.task(QStringLiteral("Same"), QStringLiteral("2"), false, QStringLiteral("12/01/2026"));
    f.task(QStringLiteral("Same"), QStringLiteral("3"), true, QStringLiteral("03/01/2027"));
    f.open();
    QStringList percents;
    // Column 2 tells the three tasks apart: percent 3 is the high-priority one, 2 is due
    // 12/01/2026 and 1 is due 02/01/2027.
    for (int r = 0; r < 3; ++r)
        percents << f.cell(r, 2).data().toString();
    QCOMPARE(percents,
             QStringList({QStringLiteral("3 %"), QStringLiteral("2 %"), QStringLiteral("1 %")}));
}

void tst_todo::stateAndPercentKeepInStep() {
    Fixture f;
    nwtest::MessageAnswers answers(QMessageBox::Discard); // leaving it: "Save changes?"
    f.open();
    // Id 0 opens the editor for a new task, titled "Add Task".
    f.inEditor(0, [](QWidget* editor) {
        auto* state = find<QComboBox>(editor, "cboState");
        auto* percent = find<QLineEdit>(editor, "txtCent");
        QCOMPARE(editor->windowTitle(), QStringLiteral("Add Task"));
        QCOMPARE(state->currentText(), QStringLiteral("Not Started"));
        QCOMPARE(percent->text(), QStringLiteral("0"));
        QCOMPARE(nwtest::accessibilityFaults(editor), QStringList());

        // Index 2 is Completed, which sets the percent to 100.
        state->setCurrentIndex(2);
        QCOMPARE(percent->text(), QStringLiteral("100"));
        // Back at index 1, a typed 250 is cut to 100, and a full 100 puts the state at Completed
        // again.
        state->setCurrentIndex(1);
        retype(editor, "txtCent", QStringLiteral("250"));
        QCOMPARE(percent->text(), QStringLiteral("100"));
        QCOMPARE(state->currentText(), QStringLiteral("Completed"));
        // Nothing moves the state back.
        retype(editor, "txtCent", QStringLiteral("99"));
        QCOMPARE(state->currentText(), QStringLiteral("Completed"));
        // The arrows and the Up and Down keys step it within 0 to 100.
        find<QToolButton>(editor, "cmdUp")->click();
        QCOMPARE(percent->text(), QStringLiteral("100"));
        // At 100 a further Up does nothing.
        find<QToolButton>(editor, "cmdUp")->click();
        QCOMPARE(percent->text(), QStringLiteral("100"));
        QTest::keyClick(percent, Qt::Key_Down);
        QCOMPARE(percent->text(), QStringLiteral("99"));
        // A text that is not a number counts as 0 for the arrows, and Down stops at 0.
        retype(editor, "txtCent", QStringLiteral("lots"));
        find<QToolButton>(editor, "cmdDown")->click();
        QCOMPARE(percent->text(), QStringLiteral("0"));
        editor->close();
    });
}

// "Completed" at 50 per cent is shown and kept as stored.
void tst_todo::storedPairShowsAsStored() {
    Fixture f;
    const qint64 id = f.task(QStringLiteral("Half done"), QStringLiteral("50"));
    // Status 2 with 50 per cent is a pair the editor would not make, since choosing Completed
    // there sets 100.
    f.data.session().data().save(T::table, id, {{T::Status, 2}});
    f.open();
    f.inEditor(id, [](QWidget* editor) {
        QCOMPARE(find<QComboBox>(editor, "cboState")->currentText(), QStringLiteral("Completed"));
        QCOMPARE(find<QLineEdit>(editor, "txtCent")->text(), QStringLiteral("50"));
        // Only the title changes, so saving must write the stored pair back untouched.
        retype(editor, "txtTitle", QStringLiteral("Half done, renamed"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // Dereferenced without a check: the row is expected to exist.
    const Record row = *f.data.session().data().load(T::table, id);
    QCOMPARE(row.text(T::PercentCompleted), QStringLiteral("50"));
    QCOMPARE(row.value(T::Status).toInt(), 2);
}

void tst_todo::titleIsRequired() {
    Fixture f;
    nwtest::MessageAnswers answers(QMessageBox::Discard);
    f.open();
    f.inEditor(0, [&](QWidget* editor) {
        // An empty title and one of spaces are both refused; something is typed into the details
        // each time so the editor holds a change.
        for (const QString& title : {QString(), QStringLiteral("   ")}) {
            retype(editor, "txtTitle", title);
            QTest::keyClicks(find<QPlainTextEdit>(editor, "txtDetails"), QStringLiteral("x"));
            find<QPushButton>(editor, "cmdSave")->click();
            QVERIFY(editor->isVisible());
        }
        editor->close();
    });
    // The first two messages are the refusals; a later one is the Discard answer to closing an
    // editor with changes.
    QCOMPARE(answers.texts().mid(0, 2), QStringList(2, QStringLiteral("You Must Enter Title")));
    QCOMPARE(answers.messages.first().icon, QMessageBox::NoIcon);
    QCOMPARE(answers.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("ToDo")), 0);
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("Reminders")), 0);
}

void tst_todo::saveWritesTaskAndReminder() {
    Fixture f;
    f.open();
    f.inEditor(0, [](QWidget* editor) {
        retype(editor, "txtTitle", QStringLiteral("Report"));
        retype(editor, "txtCent", QStringLiteral("40"));
        // The date is set on the control directly, not typed.
        find<QDateEdit>(editor, "DTPDueDate")->setDate(QDate(2026, 12, 24));
        // Typed on the 12-hour clock, it is stored on the 24-hour one as 22:30:00.
        retype(editor, "txtDueTime", QStringLiteral("10:30 PM"));
        find<QCheckBox>(editor, "chkPriority")->setChecked(true);
        find<QPushButton>(editor, "cmdSave")->click();
    });
    const QList<Record> tasks = f.data.session().data().list(T::table);
    QCOMPARE(tasks.size(), 1);
    const Record& t = tasks.first();
    QCOMPARE(t.text(T::Name), QStringLiteral("Report"));
    QCOMPARE(t.text(T::PercentCompleted), QStringLiteral("40"));
    QCOMPARE(t.value(T::Status).toInt(), 1 - 1); // "Not Started"
    QCOMPARE(t.text(T::DueDate), QStringLiteral("12/24/2026"));
    QCOMPARE(t.text(T::DueTime), QStringLiteral("22:30:00"));
    // A checked priority is stored as -1.
    QCOMPARE(t.value(T::HighPriority).toInt(), -1);
    const QList<Record> reminders = f.data.session().data().list(R::table);
    QCOMPARE(reminders.size(), 1);
    const Record& r = reminders.first();
    QCOMPARE(r.value(R::ToDoID).toLongLong(), t.id());
    QCOMPARE(r.value(R::Type).toInt(), 0);
    QCOMPARE(r.text(R::Date), QStringLiteral("12/24/2026"));
    QCOMPARE(r.text(R::Time), QStringLiteral("22:30:00"));
    // Its text is a fixed lead followed by the task's title.
    QCOMPARE(r.text(R::Reminder), QStringLiteral("Due Date for Your Task Report"));
    // The alarms were told to reload once after the save.
    QCOMPARE(f.alarmLoads, 1);
    // The list was read again and shows the new task.
    QCOMPARE(f.titles(), QStringList{QStringLiteral("Report")});
}

void tst_todo::editKeepsTheReminderInStep() {
    Fixture f;
    const qint64 id = f.task(QStringLiteral("Old title"));
    const qint64 reminder = f.reminderOf(id);
    f.open();
    // The title and due moment carry over to the task's one reminder.
    f.inEditor(id, [](QWidget* editor) {
        retype(editor, "txtTitle", QStringLiteral("New title"));
        retype(editor, "txtDueTime", QStringLiteral("11:15"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // Still one reminder: the existing row was updated, not another added.
    QCOMPARE(f.reminders().size(), 1);
    const Record r = *f.data.session().data().load(R::table, reminder);
    QCOMPARE(r.text(R::Reminder), QStringLiteral("Due Date for Your Task New title"));
    // 11:15 as typed is stored with seconds, 11:15:00.
    QCOMPARE(r.text(R::Time), QStringLiteral("11:15:00"));

    // The reminder rang (or was deleted): an edit of the details alone
    // makes none, a new due time makes a new one.
    QVERIFY(f.data.session().data().remove(R::table, reminder));
    f.inEditor(id, [](QWidget* editor) {
        QTest::keyClicks(find<QPlainTextEdit>(editor, "txtDetails"), QStringLiteral("More"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // Without a reminder to update, a change to the details alone adds none.
    QCOMPARE(f.reminders().size(), 0);
    f.inEditor(id, [](QWidget* editor) {
        retype(editor, "txtDueTime", QStringLiteral("16:00"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    const QList<Record> renewed = f.data.session().data().listWhere(R::table, {{R::ToDoID, id}});
    QCOMPARE(renewed.size(), 1);
    // The new reminder takes the new time and the task's own date, 12/20/2026.
    QCOMPARE(renewed.first().text(R::Time), QStringLiteral("16:00:00"));
    QCOMPARE(renewed.first().text(R::Date), QStringLiteral("12/20/2026"));
}

void tst_todo::deleteTakesTheReminders() {
    Fixture f;
    const qint64 gone = f.task(QStringLiteral("Gone"));
    const qint64 kept = f.task(QStringLiteral("Kept"));
    f.reminderOf(gone);
    f.reminderOf(gone); // an older version could leave two
    const qint64 keptReminder = f.reminderOf(kept);
    f.open();
    f.list()->selectId(gone);
    // Delete works on the row picked with selectId().
    f.list()->Delete();
    QCOMPARE(f.titles(), QStringList{QStringLiteral("Kept")});
    QCOMPARE(f.reminders().size(), 1);
    // Only the kept task's reminder is left; both of Gone's went with it.
    QCOMPARE(f.reminders().first().id(), keptReminder);
    // One reload of the alarms, however many reminders were removed.
    QCOMPARE(f.alarmLoads, 1);
}

void tst_todo::taskAndReminderAreOneUnit() {
    Fixture f;
    nwtest::MessageAnswers answers(QMessageBox::Discard);
    // Every INSERT into Reminders fails with a disk-full error, so a new task's reminder cannot be
    // written.
    nwtest::RefusedWrites refused(f.data.db(), QStringLiteral("INSERT"),
                                  QStringLiteral("Reminders"), {},
                                  QStringLiteral("database or disk is full"));
    f.open();
    f.inEditor(0, [](QWidget* editor) {
        retype(editor, "txtTitle", QStringLiteral("Half saved?"));
        find<QPushButton>(editor, "cmdSave")->click();
        // Refused as a whole: the editor stays with what was typed.
        QVERIFY(editor->isVisible());
        QCOMPARE(find<QLineEdit>(editor, "txtTitle")->text(), QStringLiteral("Half saved?"));
        editor->close();
    });
    QVERIFY(answers.texts().first().startsWith(QStringLiteral("The entry could not be saved.")));
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("ToDo")), 0);
}

// A task due later today rings at its time without a new login; its
// reminder is gone afterwards and the task stays.
void tst_todo::theRoadOfOneTask() {
    Fixture f;
    f.open();
    // The test makes its own Alarms and ticks it once per second of the fixture's clock, as the
    // main window's timer would.
    Alarms alarms(f.context);
    alarms.LoadAlarms();
    Timer ticker;
    ticker.setInterval(1000);
    QObject::connect(&ticker, &Timer::timeout, &ticker, [&] { alarms.tick(Clock::now()); });
    ticker.start();
    // One second on, the first tick has run before the task exists.
    f.clock.advance(1000);
    f.inEditor(0, [](QWidget* editor) {
        retype(editor, "txtTitle", QStringLiteral("Call the plumber"));
        // Only the time is typed; the date stays the one the editor offers, so the task is due
        // later today.
        retype(editor, "txtDueTime", QStringLiteral("09:00:30"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    alarms.LoadAlarms(); // what the main window does when the editor saves
    // 1 + 28 = 29 seconds on, not yet due; one more second reaches the typed second and the window
    // opens.
    f.clock.advance(28'000);
    QVERIFY(!alarms.window());
    f.clock.advance(1'000);
    QVERIFY(alarms.window());
    QCOMPARE(find<QLabel>(alarms.window(), "lblReminder")->text(),
             QStringLiteral("Due Date for Your Task Call the plumber"));
    // The one-time reminder is deleted once rung; the task itself stays in the list.
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("Reminders")), 0);
    QCOMPARE(f.titles(), QStringList{QStringLiteral("Call the plumber")});
}

void tst_todo::calendarsInAndOut() {
    Fixture f;
    f.open();
    int eventsTold = 0;
    // Counts change notices for the Reminders table, as the events list would get them.
    connect(&f.changes, &RecordChanges::changed, &f.changes, [&](const QString& table) {
        if (table == R::table.text())
            ++eventsTold;
    });
    const QString path = f.data.path(QStringLiteral("tax.ics"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An iCalendar file with one VTODO, each line ended by CRLF as that format requires.
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:tax\r\n"
                   "SUMMARY:Tax return\r\nDUE:20261220T100000\r\nPRIORITY:1\r\n"
                   "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    }
    {
        // FileAnswer gives the path to the open dialog; MessageAnswers takes the summary shown
        // after.
        nwtest::FileAnswer file(path);
        nwtest::MessageAnswers answers;
        find<QAction>(f.get<QMenu>("mnuToDo"), "mnuImport")->trigger();
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("1 imported, 0 changed, 0 skipped.")});
    }
    QCOMPARE(f.column(0), QStringList{QStringLiteral("Tax return")});
    // The percent comes from PERCENT-COMPLETE.
    QCOMPARE(f.column(2), QStringList{QStringLiteral("40 %")});
    // Its reminder rings, and the events list shows it.
    QCOMPARE(f.alarmLoads, 1);
    QCOMPARE(eventsTold, 1);
    // One reminder row was made for the imported task.
    QCOMPARE(f.data.session().data().list(R::table).size(), 1);

    const QString out = f.data.path(QStringLiteral("out.ics"));
    {
        nwtest::FileAnswer file(out);
        find<QAction>(f.get<QMenu>("mnuToDo"), "mnuExport")->trigger();
        // The export dialog proposes tasks.ics; the answer given is out.ics.
        QVERIFY(file.requests.first().proposed.endsWith(QStringLiteral("/tasks.ics")));
    }
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // UID and STATUS from the import survive into the export.
    QVERIFY(text.contains("\r\nUID:tax\r\n"));
    QVERIFY(text.contains("\r\nSTATUS:IN-PROCESS\r\n"));
}

QTEST_MAIN(tst_todo)
#include "tst_todo.moc"
