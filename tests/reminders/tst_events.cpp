// The events list and its editor, driven by objectName as a person would.
#include "desktop/HelpText.h"
#include "data/Tables.h"
#include "kit/WindowNames.h"
#include "reminders/store/AlarmStore.h"
#include "reminders/store/ReminderRules.h"
#include "reminders/Registration.h"
#include "reminders/frmEvents.h"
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
#include <QTreeView>

using namespace nw;
using nwtest::find;
namespace R = tbl::Reminders;

namespace {

// Gives each test its own events window and database, plus helpers that read the list and use its
// menu as a person would; nothing is shared between tests.
struct Fixture : nwtest::WindowFixture {
    // Registers the reminder tools in the constructor, so every test has them before it calls
    // open().
    Fixture() { registerReminderTools(tools); }

    // Writes a row straight into the Reminders table and returns its id, so tests can set up rows
    // that the editor never writes, such as kind 9 or a null time.
    qint64 add(const Fields& fields) const { return data.session().data().add(R::table, fields); }
    frmEvents* open() { return WindowFixture::open<frmEvents>(windows::frmEvents); }
    QTreeView* view() const { return get<QTreeView>("lstAlarms"); }
    // Each row's cells, joined by "|".
    QStringList shown() const {
        QStringList rows;
        // Reads the view's model, so rows come back in the view's current sort order, with each
        // cell as its display text. For example, cells Once, Once, 12/24/2026 and 10:30:00 PM give
        // "Once|Once|12/24/2026|10:30:00 PM".
        const QAbstractItemModel* model = view()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Takes field c of each row from shown(), so column(1) lists the Reminder texts in their
    // on-screen order.
    QStringList column(int c) const {
        QStringList cells;
        for (const QString& row : shown())
            cells << row.section(QLatin1Char('|'), c, c);
        return cells;
    }
    void clickHeader(int column) {
        QHeaderView* header = view()->header();
        // Aims at the middle of the section, in viewport coordinates, so the click still lands if
        // the header is scrolled. A section that starts at 200 and is 100 wide is clicked at x =
        // 250.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // Dereferences the load result, so the id must exist.
    Record stored(qint64 id) const { return *data.session().data().load(R::table, id); }
    // Runs a command of the list's popup menu.
    void command(const char* name) const {
        // Finds the action under the "mnuEvents" menu and triggers it directly, so the popup never
        // has to be shown.
        find<QAction>(get<QMenu>("mnuEvents"), name)->trigger();
    }
};

// The QFile closes when it goes out of scope at the end, so the bytes are on disk before the
// import reads them. QVERIFY only returns from this helper on failure.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Selects everything first, so the typed keys replace the old text the way a person would, and the
// edit's key signals fire.
void type(QWidget* editor, const char* box, const QString& text) {
    auto* edit = find<QLineEdit>(editor, box);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class tst_events : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listShowsEveryReminder();
    void datesAndTimesSortInTimeOrder();
    void editorStartsReadyForANewOne();
    void repeatKindsSetThePeriod();
    void savesANewReminder();
    // Each row gives a kind, the period and time texts, and the message expected first; an empty
    // message means the reminder is saved.
    void refusesWhatWouldNeverRing_data();
    void refusesWhatWouldNeverRing();
    void editingKeepsTheTaskAndTheWholeDay();
    void calendarsInAndOut();
    void birthdaysAreListedFromTheContacts();
};

void tst_events::listShowsEveryReminder() {
    Fixture f;
    // Every row gets period "1" and the same date, so only the kind, the time and the text differ
    // between rows.
    const auto row = [&](int type, const QVariant& time, const char* text) {
        f.add({{R::Type, type},
               {R::Period, QStringLiteral("1")},
               {R::Date, QStringLiteral("12/24/2026")},
               {R::Time, time},
               {R::Reminder, QLatin1String(text)}});
    };
    // A 24-hour time "22:30:00" is shown as "10:30:00 PM", and the 12-hour "10:30:00 PM" on the
    // next row is shown the same way.
    row(reminders::Once, QStringLiteral("22:30:00"), "Once");
    row(reminders::Hourly, QStringLiteral("10:30:00 PM"), "Older 12-hour time");
    // An empty time and a null time both show as "Whole Day", while the unreadable "tea time" on
    // kind 9 is shown as stored, and kind 9 shows as its number.
    row(reminders::Anually, QString(), "Whole day");
    row(reminders::Monthly, QVariant(), "No time at all");
    row(9, QStringLiteral("tea time"), "Kind no editor writes");
    // Another user's reminder is never listed.
    f.data.session()
        .db()
        .prepare(QStringLiteral(
            "INSERT INTO \"Reminders\" (\"UserID\", \"Reminder\", \"Date\", \"Time\", \"Type\") "
            "VALUES (99, 'Not mine', "
            "'12/24/2026', '10:00:00', 0)"))
        .run();
    // Opened only after every row is in place, so the first load sees all of them, including the
    // other user's row, which it leaves out.
    f.open();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Events"));
    QCOMPARE(f.title(), QStringLiteral(" Alarm/Events"));
    QCOMPARE(helpText(f.view()), QStringLiteral("Add Birthdays, Holidays, Aniversary etc Events. "
                                                "To Add/Edit Event Right Click on Event List and "
                                                "Select the respective option."));
    // Only the first four header sections are read.
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << f.view()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({QStringLiteral("Alarm Type"), QStringLiteral("Reminder"),
                                   QStringLiteral("Date"), QStringLiteral("Time")}));
    // As the database gives them; times in the locale's long form.
    QCOMPARE(f.shown(),
             QStringList({QStringLiteral("Once|Once|12/24/2026|10:30:00 PM"),
                          QStringLiteral("Hourly|Older 12-hour time|12/24/2026|10:30:00 PM"),
                          QStringLiteral("Anually|Whole day|12/24/2026|Whole Day"),
                          QStringLiteral("Monthly|No time at all|12/24/2026|Whole Day"),
                          QStringLiteral("9|Kind no editor writes|12/24/2026|tea time")}));
}

void tst_events::datesAndTimesSortInTimeOrder() {
    Fixture f;
    const auto row = [&](const char* date, const char* time, const char* text) {
        f.add({{R::Type, 0},
               {R::Date, QLatin1String(date)},
               {R::Time, QLatin1String(time)},
               {R::Reminder, QLatin1String(text)}});
    };
    // The dates are MM/DD/YYYY texts, so text order differs from time order: descending as text
    // gives b, c, a, while by date "01/05/2027" is newest and gives a, b, c.
    row("01/05/2027", "09:00:00", "a");
    row("12/12/2026", "22:00:00", "b");
    row("02/01/2026", "10:30:00", "c");
    f.open();
    // The header needs real geometry before clickHeader can hit a section.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The first click on a header sorts it descending.
    f.clickHeader(2);
    QCOMPARE(f.column(1), QStringList({QStringLiteral("a"), QStringLiteral("b"),
                                       QStringLiteral("c")})); // descending: newest first
    f.clickHeader(2);
    QCOMPARE(f.column(1),
             QStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    // "9:00:00 AM" before "10:30:00 AM" before "10:00:00 PM".
    f.clickHeader(3);
    f.clickHeader(3);
    QCOMPARE(f.column(1),
             QStringList({QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
}

void tst_events::editorStartsReadyForANewOne() {
    Fixture f;
    // Fixing the clock makes the editor's default date and time known: 14:05:09 shows as "2:05:09
    // PM", with no leading zero on the hour.
    f.clock.set(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9)));
    f.open();
    // Id 0 opens the editor for a new reminder rather than an existing one.
    f.inEditor(0, [](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("Alarms/Events"));
        QCOMPARE(find<QComboBox>(editor, "cboAlarmType")->currentText(), QStringLiteral("Daily"));
        QCOMPARE(find<QLineEdit>(editor, "txtPeriod")->text(), QStringLiteral("0"));
        QVERIFY(find<QLineEdit>(editor, "txtPeriod")->isEnabled());
        QCOMPARE(find<QLabel>(editor, "lblPeriodType")->text(), QStringLiteral("Day(s)"));
        QCOMPARE(find<QLineEdit>(editor, "txtTime")->text(), QStringLiteral("2:05:09 PM"));
        QCOMPARE(find<QDateEdit>(editor, "dtpDate")->date(), QDate(2026, 12, 12));
        // The whole-day box is hidden for a new reminder, and the time box stays enabled.
        QVERIFY(!find<QCheckBox>(editor, "chkWholeDay")->isVisible());
        QVERIFY(find<QLineEdit>(editor, "txtTime")->isEnabled());
        // The editor's widgets must report no accessibility faults.
        QCOMPARE(nwtest::accessibilityFaults(editor), QStringList());
        editor->close();
    });
}

void tst_events::repeatKindsSetThePeriod() {
    Fixture f;
    // Changing the kind makes the editor ask "Save changes?" when it closes; Discard is given as
    // the answer so nothing is stored.
    nwtest::MessageAnswers answers(QMessageBox::Discard); // "Save changes?"
    f.open();
    f.inEditor(0, [](QWidget* editor) {
        auto* kinds = find<QComboBox>(editor, "cboAlarmType");
        auto* unit = find<QLabel>(editor, "lblPeriodType");
        // Indexed by kind: Once has no period, so entry 0 is never compared.
        const QStringList units{QString(),
                                QStringLiteral("Hour(s)"),
                                QStringLiteral("Day(s)"),
                                QStringLiteral("Week(s)"),
                                QStringLiteral("Month(s)"),
                                QStringLiteral("Year(s)")};
        // Runs from the last kind down to Once, so the first step moves away from the default
        // Daily and each later step is a real change of index.
        for (int kind = reminders::Kind(reminders::kKinds - 1); kind >= 0; --kind) {
            kinds->setCurrentIndex(kind);
            // Only Once turns off the period box, its label and its unit.
            const bool repeats = kind != reminders::Once;
            QCOMPARE(find<QLineEdit>(editor, "txtPeriod")->isEnabled(), repeats);
            QCOMPARE(find<QLabel>(editor, "lblPeriod")->isEnabled(), repeats);
            QCOMPARE(unit->isEnabled(), repeats);
            if (repeats)
                QCOMPARE(unit->text(), units.at(kind));
        }
        editor->close();
    });
}

void tst_events::savesANewReminder() {
    Fixture f;
    f.open();
    f.inEditor(0, [&](QWidget* editor) {
        find<QComboBox>(editor, "cboAlarmType")->setCurrentIndex(reminders::Weekly);
        // Weekly with period 2 means every two weeks.
        type(editor, "txtPeriod", QStringLiteral("2"));
        find<QDateEdit>(editor, "dtpDate")->setDate(QDate(2026, 12, 24));
        // "10:30 PM" is stored as the 24-hour "22:30:00" and listed as "10:30:00 PM".
        type(editor, "txtTime", QStringLiteral("10:30 PM"));
        QTest::keyClicks(find<QPlainTextEdit>(editor, "txtReminder"), QStringLiteral("Carols"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Weekly|Carols|12/24/2026|10:30:00 PM")});
    const QList<Record> rows = f.data.session().data().list(R::table);
    QCOMPARE(rows.size(), 1);
    const Record& r = rows.first();
    QCOMPARE(r.value(R::UserID).toLongLong(), f.user);
    QCOMPARE(r.value(R::Type).toInt(), int(reminders::Weekly));
    QCOMPARE(r.text(R::Period), QStringLiteral("2"));
    QCOMPARE(r.text(R::Date), QStringLiteral("12/24/2026"));
    QCOMPARE(r.text(R::Time), QStringLiteral("22:30:00"));
    // A reminder made in this editor belongs to no task.
    QVERIFY(r.isNull(R::ToDoID));
    // Today's alarms are read again at once.
    QCOMPARE(f.alarmLoads, 1);
}

void tst_events::refusesWhatWouldNeverRing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("time");
    // Empty means the save goes through with no message at all.
    QTest::addColumn<QString>("message"); // empty: saved
    const QString badTime = QStringLiteral("Type the time the alarm rings");
    const QString badPeriod = QStringLiteral("\"After Every\" takes a whole number of days");
    // An empty time is refused with the general prompt, while a text that cannot be read as a time
    // is quoted back in the message.
    QTest::newRow("no time") << int(reminders::Daily) << "1"
                             << "" << badTime;
    QTest::newRow("hour 25") << int(reminders::Daily) << "1"
                             << "25:00"
                             << "\"25:00\" is not a time.";
    QTest::newRow("words") << int(reminders::Daily) << "1"
                           << "at noon"
                           << "\"at noon\" is not a time.";
    // Negative, fractional and empty periods are all refused the same way for daily reminders; the
    // message names the kind's unit, as the monthly row shows.
    QTest::newRow("negative period") << int(reminders::Daily) << "-1"
                                     << "10:30" << badPeriod;
    QTest::newRow("fraction") << int(reminders::Daily) << "1.5"
                              << "10:30" << badPeriod;
    QTest::newRow("no period") << int(reminders::Daily) << ""
                               << "10:30" << badPeriod;
    QTest::newRow("months") << int(reminders::Monthly) << "x"
                            << "10:30"
                            << "\"After Every\" takes a whole number of months";
    // "Once" has no period to check; its text is kept as it is.
    QTest::newRow("once") << int(reminders::Once) << "x"
                          << "10:30"
                          << "";
    // Zero passes the whole-number check, and the full "22:30:00" form is accepted as a time.
    QTest::newRow("period 0") << int(reminders::Daily) << "0"
                              << "22:30:00"
                              << "";
}

// Sets the fields with setText rather than typing, so the texts are exactly those of the data row.
void tst_events::refusesWhatWouldNeverRing() {
    QFETCH(int, kind);
    QFETCH(QString, period);
    QFETCH(QString, time);
    QFETCH(QString, message);
    Fixture f;
    nwtest::MessageAnswers answers(QMessageBox::Discard); // leaving it: "Save changes?"
    f.open();
    f.inEditor(0, [&](QWidget* editor) {
        find<QComboBox>(editor, "cboAlarmType")->setCurrentIndex(kind);
        find<QLineEdit>(editor, "txtPeriod")->setText(period);
        find<QLineEdit>(editor, "txtTime")->setText(time);
        QTest::keyClicks(find<QPlainTextEdit>(editor, "txtReminder"), QStringLiteral("Typed"));
        find<QPushButton>(editor, "cmdSave")->click();
        // When refused, the editor keeps what was typed and is then closed by hand, which brings
        // up "Save changes?", answered Discard.
        if (!message.isEmpty()) {
            // Refused: the editor stays with everything typed.
            QVERIFY(editor->isVisible());
            QCOMPARE(find<QPlainTextEdit>(editor, "txtReminder")->toPlainText(),
                     QStringLiteral("Typed"));
            QCOMPARE(find<QLineEdit>(editor, "txtTime")->text(), time);
            editor->close();
        }
    });
    if (message.isEmpty()) {
        QVERIFY(answers.texts().isEmpty());
        QCOMPARE(f.data.session().data().list(R::table).size(), 1);
        // The period is stored as typed, so Once keeps "x".
        QCOMPARE(f.data.session().data().list(R::table).first().text(R::Period), period);
    } else {
        // Two messages on refusal: first the refusal, then the save question asked on close. Only
        // the start of the first one is compared.
        QCOMPARE(answers.texts().size(), 2);
        QVERIFY2(answers.texts().first().startsWith(message), qPrintable(answers.texts().first()));
        QCOMPARE(f.data.session().data().list(R::table).size(), 0);
    }
}

void tst_events::editingKeepsTheTaskAndTheWholeDay() {
    Fixture f;
    // The task link is not shown in the editor, yet it has to survive a save.
    const qint64 task = f.add({{R::Type, reminders::Once},
                               {R::Period, QStringLiteral("0")},
                               {R::Date, QStringLiteral("12/20/2026")},
                               {R::Time, QStringLiteral("08:15:00")},
                               {R::Reminder, QStringLiteral("Due Date for Your Task Report")},
                               {R::ToDoID, 7}});
    // An empty time marks a whole-day reminder.
    const qint64 wholeDay = f.add({{R::Type, reminders::Anually},
                                   {R::Period, QStringLiteral("1")},
                                   {R::Date, QStringLiteral("05/04/2026")},
                                   {R::Time, QString()},
                                   {R::Reminder, QStringLiteral("Birthday")}});
    f.open();
    f.inEditor(task, [](QWidget* editor) {
        QCOMPARE(find<QComboBox>(editor, "cboAlarmType")->currentText(), QStringLiteral("Once"));
        QVERIFY(!find<QLineEdit>(editor, "txtPeriod")->isEnabled());
        // The stored "08:15:00" is shown as "8:15:00 AM", and the typed "09:00" is stored as
        // "09:00:00".
        QCOMPARE(find<QLineEdit>(editor, "txtTime")->text(), QStringLiteral("8:15:00 AM"));
        type(editor, "txtTime", QStringLiteral("09:00"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.stored(task).text(R::Time), QStringLiteral("09:00:00"));
    QCOMPARE(f.stored(task).value(R::ToDoID).toInt(), 7);

    f.inEditor(wholeDay, [](QWidget* editor) {
        QVERIFY(find<QCheckBox>(editor, "chkWholeDay")->isChecked());
        QVERIFY(!find<QLineEdit>(editor, "txtTime")->isEnabled());
        QVERIFY(!find<QLabel>(editor, "lblTime")->isEnabled());
        // The disabled time box still holds a time, but saving a whole-day reminder keeps the
        // stored time empty.
        QVERIFY(!find<QLineEdit>(editor, "txtTime")->text().isEmpty()); // the current time
        auto* text = find<QPlainTextEdit>(editor, "txtReminder");
        // Ctrl+End moves the cursor to the end, so " party" is added after "Birthday".
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, QStringLiteral(" party"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.stored(wholeDay).text(R::Time), QString());
    QCOMPARE(f.stored(wholeDay).text(R::Reminder), QStringLiteral("Birthday party"));
    QVERIFY(f.shown().contains(QStringLiteral("Anually|Birthday party|05/04/2026|Whole Day")));
}

void tst_events::calendarsInAndOut() {
    Fixture f;
    f.open();
    const QString path = f.data.path(QStringLiteral("carols.ics"));
    // One weekly event, every two weeks, starting at 22:30 on 12/24/2026, with UID "carols"; it is
    // listed as Weekly at 10:30:00 PM.
    writeFile(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:carols\r\n"
                    "SUMMARY:Carols\r\nDTSTART:20261224T223000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n"
                    "END:VEVENT\r\nEND:VCALENDAR\r\n");
    {
        // Answers the file dialog with the path and records each request, so the test can check
        // its kind and filter.
        nwtest::FileAnswer file(path);
        nwtest::MessageAnswers answers;
        f.command("mnuImport");
        QCOMPARE(file.requests.size(), 1);
        QCOMPARE(file.requests.first().kind, FileRequest::Open);
        QVERIFY(file.requests.first().filter.startsWith(QStringLiteral("Calendars (*.ics")));
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("1 imported, 0 changed, 0 skipped.")});
    }
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Weekly|Carols|12/24/2026|10:30:00 PM")});
    // A successful import reloads today's alarms once.
    QCOMPARE(f.alarmLoads, 1);

    // The same file again: asked once, and Cancel stores nothing.
    {
        nwtest::FileAnswer file(path);
        // The UID is already stored, so the import asks once, and Cancel leaves the table as it
        // was.
        nwtest::MessageAnswers answers(QMessageBox::Cancel);
        f.command("mnuImport");
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(answers.texts().first().contains(QStringLiteral("here already")),
                 qPrintable(answers.texts().first()));
    }
    // What is no calendar is refused, saying so.
    writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    {
        nwtest::FileAnswer file(path);
        nwtest::MessageAnswers answers;
        f.command("mnuImport");
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(answers.texts().first().contains(QStringLiteral("not a calendar")),
                 qPrintable(answers.texts().first()));
    }
    // Neither of the later imports added a row or reloaded the alarms.
    QCOMPARE(f.data.session().data().list(R::table).size(), 1);
    QCOMPARE(f.alarmLoads, 1);

    const QString out = f.data.path(QStringLiteral("out.ics"));
    {
        nwtest::FileAnswer file(out);
        f.command("mnuExport");
        QCOMPARE(file.requests.size(), 1);
        QCOMPARE(file.requests.first().kind, FileRequest::Save);
        // The suggested save name is "events.ics"; the exported file keeps the imported UID and
        // repeat rule.
        QVERIFY(file.requests.first().proposed.endsWith(QStringLiteral("/events.ics")));
    }
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.contains("\r\nUID:carols\r\n"));
    QVERIFY(text.contains("\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n"));
}

// Gives the test its main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_events)
#include "tst_events.moc"

// The contacts' days show after the reminders, on their next day; they are
// edited in the contact, never here.
void tst_events::birthdaysAreListedFromTheContacts() {
    namespace A = tbl::AddressBook;
    Fixture f; // 12/12/2026
    // One ordinary reminder, so the list shows it ahead of the contact rows.
    const qint64 gifts = f.add({{R::Type, reminders::Once}, {R::Date, QStringLiteral("12/24/2026")},
         {R::Time, QStringLiteral("10:00:00")}, {R::Reminder, QStringLiteral("Gifts")}});
    const auto contact = [&](const char* name, const char* birthday, const char* anniversary) {
        return f.data.session().data().add(A::table, {{A::Name, QLatin1String(name)},
                                                      {A::BirthDay, QLatin1String(birthday)},
                                                      {A::Aniversary, QLatin1String(anniversary)}});
    };
    // "-1/-1" adds no anniversary row for Bob, while Eve gets both a birthday row and an
    // anniversary row.
    const qint64 bob = contact("Bob", "12/11", "-1/-1"); // today
    const qint64 eve = contact("Eve", "11/11", "29/2");   // passed: next year's
    QList<RecordRef> shownElsewhere;
    // Records each request to show a contact instead of opening one, and reports it as shown.
    f.context.showRecord = [&](const RecordRef& record) {
        shownElsewhere << record;
        return RecordShown::Shown;
    };
    auto* window = f.open();
    QCOMPARE(f.shown(),
             QStringList({QStringLiteral("Once|Gifts|12/24/2026|10:00:00 AM"),
                          QStringLiteral("Birthday|Birthday of Bob|12/12/2026|9:00:00 AM"),
                          QStringLiteral("Birthday|Birthday of Eve|12/11/2027|9:00:00 AM"),
                          QStringLiteral("Anniversary|Anniversary of Eve|02/28/2027|9:00:00 AM")}));
    // Nothing is selected yet, so the id is 0.
    const qint64 bobsRow = window->selectedId(); // none yet
    QCOMPARE(bobsRow, 0);
    f.view()->setCurrentIndex(f.view()->model()->index(1, 0));
    // Delete leaves it; Edit opens the contact.
    QVERIFY(!find<QAction>(f.get<QMenu>("mnuEvents"), "mnuDelete")->isEnabled());
    window->Delete(); // by any way it is asked
    QVERIFY(f.data.session().data().load(A::table, bob, {A::Name}));
    QCOMPARE(f.shown().size(), 4);
    // Edit on Bob's row, and Return on Eve's anniversary row, each ask to show the AddressBook
    // record by its id, giving two requests.
    f.command("mnuEdit");
    f.view()->setCurrentIndex(f.view()->model()->index(3, 0)); // Eve's anniversary
    QTest::keyClick(f.view(), Qt::Key_Return);
    QCOMPARE(shownElsewhere.size(), 2);
    QCOMPARE(shownElsewhere.first().table, QStringLiteral("AddressBook"));
    QCOMPARE(shownElsewhere.first().key, QString::number(bob));
    QCOMPARE(shownElsewhere.last().key, QString::number(eve));
    // A contact gone meanwhile is said to be.
    f.context.showRecord = [](const RecordRef&) { return RecordShown::Missing; };
    nwtest::MessageAnswers answers;
    f.command("mnuEdit");
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("That contact is no longer there.")});

    // A reminder's row is deleted as ever, and a snooze of it goes too.
    f.view()->setCurrentIndex(f.view()->model()->index(0, 0));
    QVERIFY(find<QAction>(f.get<QMenu>("mnuEvents"), "mnuDelete")->isEnabled());
    // A snooze of Gifts is stored, so the test can check that deleting the reminder removes its
    // snooze as well.
    AlarmStore(f.data.session().db(), f.user)
        .snooze(gifts, QStringLiteral("Gifts"), QDateTime(QDate(2026, 12, 24), QTime(10, 10)));
    // Yes is the answer to the next question asked, here the delete's.
    answers.setNextAnswer(QMessageBox::Yes);
    f.command("mnuDelete");
    QCOMPARE(f.shown().size(), 3);
    QVERIFY(f.data.session().data().listWhere(tbl::Snoozes::table, {}).isEmpty());
}
