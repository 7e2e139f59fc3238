// Calendars in and out: what we write comes back as it went, other
// programs' files become the reminders and tasks they mean, and a file
// that is no calendar stores nothing. Times are checked on Berlin's clock.
#include "data/Clock.h"
#include "data/Schema.h"
#include "data/Tables.h"
#include "exchange/Calendar.h"
#include "organizers/store/ToDoStore.h"
#include "reminders/store/ReminderRules.h"
#include "support/SharedData.h"
#include "support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <ctime>

using namespace nw;
using exchange::Duplicates;
using exchange::Report;
namespace R = tbl::Reminders;
namespace T = tbl::ToDo;

namespace {

// The fixed "now" for every test: a Saturday at 09:00. A repeat that cannot be kept is imported
// once, for its next time after this moment. For example, a daily 10:00 event that began 12/10
// next rings 12/12 at 10:00, because 09:00 comes before that day's time.
const QDateTime kNow(QDate(2026, 12, 12), QTime(9, 0)); // a Saturday

QString cell(const Record& row, const Column& column) {
    // A null column and an empty text both become "", so an absent value shows as nothing between
    // two bars in the joined rows.
    return row.isNull(column) ? QString() : row.value(column).toString();
}

// The user's reminders as "date|time|text|type|period|uid", "|task" after
// a task's own.
QStringList reminderRows(const UserData& data) {
    // Rows are fetched with {{R::ID}} as the second argument, as in every listing here. Expected
    // lists are written in the order the rows were added; see the duplicates rows.
    QStringList rows;
    for (const Record& row : data.list(R::table, {{R::ID}}))
        rows << QStringList{cell(row, R::Date), cell(row, R::Time),   cell(row, R::Reminder),
                            cell(row, R::Type), cell(row, R::Period), cell(row, R::UID)}
                        .join(QLatin1Char('|')) +
                    (row.isNull(R::ToDoID) ? QString() : QStringLiteral("|task"));
    // One string per reminder, in the field order the shared-file table and the reminder rows
    // spell out.
    return rows;
}

// The user's tasks as "name|details|state|due date|due time|percent|high|uid".
QStringList taskRows(const UserData& data) {
    QStringList rows;
    for (const Record& row : data.list(T::table, {{T::ID}})) {
        // A null HighPriority counts as "no" without being passed to isYes.
        const bool high =
            !row.isNull(T::HighPriority) && schema::isYes(row.value(T::HighPriority).toLongLong());
        rows << QStringList{cell(row, T::Name),
                            cell(row, T::Description),
                            cell(row, T::Status),
                            cell(row, T::DueDate),
                            cell(row, T::DueTime),
                            cell(row, T::PercentCompleted),
                            high ? QStringLiteral("high") : QStringLiteral("no"),
                            cell(row, T::UID)}
                    .join(QLatin1Char('|'));
    }
    // One string per task, each ending in its UID field, which is empty when the task has none.
    return rows;
}

// Gives imported|changed|skipped. For example, "0|1|0" is one item imported with a note about how
// it was changed.
QString counts(const Report& report) {
    return QStringLiteral("%1|%2|%3").arg(report.imported).arg(report.changed).arg(report.skipped);
}

// Test bodies are written with bare "\n". Every one, including those inside the body, becomes
// "\r\n", the line ending iCalendar files use.
QByteArray calendarOf(const QString& body) {
    QString text = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n") +
                   body + QStringLiteral("END:VCALENDAR\n");
    // The header uses a test PRODID. The export tests instead look for the program's own PRODID in
    // what exportEvents writes.
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8();
}

// One component "Tea" (UID e1) holding `lines`, which may close it and
// open another, and may start with a SUMMARY of their own.
QString component(const char* kind, const QString& lines) {
    // A body that starts with SUMMARY brings its own title. For example, "SUMMARY:" gives an empty
    // title, which imports as "(no title)". Any other body gets "Tea".
    const QString summary =
        lines.startsWith(QLatin1String("SUMMARY")) ? QString() : QStringLiteral("SUMMARY:Tea\n");
    // The UID is always e1, which is why expected rows end in "|e1". A body may hold
    // "END:VEVENT\nBEGIN:VEVENT" to add a second component that this closing END then ends.
    return QStringLiteral("BEGIN:%1\nUID:e1\n").arg(QLatin1String(kind)) + summary + lines +
           QStringLiteral("\nEND:%1\n").arg(QLatin1String(kind));
}

// Every duplicate question is answered "Add", so UIDs already held never hold an import back. The
// tests that need another answer call importCalendar directly.
std::optional<Report> importInto(const UserData& data, const QByteArray& bytes) {
    return exchange::importCalendar(data, bytes, exchange::answer(Duplicates::Add));
}

// Whether the written file has this line.
bool hasLine(const QByteArray& file, const QByteArray& line) {
    // The line must sit between two CRLFs, so only a whole line matches. "PRIORITY:1" does not
    // match inside "PRIORITY:10", and the first line of the file can never match.
    return file.contains(QByteArray("\r\n" + line + "\r\n"));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, which then fail the BEGIN:VCALENDAR
    // check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ann logged in, Bob beside her, the clock standing at kNow.
struct Fixture {
    // Members are built in declaration order, so the clock exists before the data and the two
    // accounts are made.
    ManualClock clock{kNow};
    nwtest::TempData data;
    // Ann is logged in, so ann() is the session's data. Bob gets an account in the same database
    // but no session, so bob() builds his data from the database and his id.
    qint64 annId = data.logInAs(QStringLiteral("Ann"));
    qint64 bobId = UserAccounts(data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    UserData ann() { return data.session().data(); }
    UserData bob() { return UserData(data.db(), bobId); }
    // The same path for both exports and imports in a test: each export overwrites what the last
    // one wrote.
    QString file() const { return data.path(QStringLiteral("calendar.ics")); }
};

// The shared files of other programs and what each holds for us.
struct SharedFile {
    const char* name;
    QStringList reminders;
    QStringList tasks;
    // Empty for a refused file, which has no report to count.
    const char* counts;            // imported|changed|skipped
    // Left null for files that import. The row's "refused" column then becomes an empty string,
    // and the test takes the import path.
    const char* refused = nullptr; // what the error says, when it is refused
};

// The entries must name every .ics file of the shared directory, in name order.
// everySharedCalendarIsChecked compares them with the sorted directory listing.
QList<SharedFile> sharedFiles() {
    // Wraps a single expected row for the files that yield exactly one reminder or task.
    const auto one = [](const char* row) { return QStringList{QString::fromUtf8(row)}; };
    return {
        // A zone defined in the file under a Windows display name: Sydney's
        // winter, +10:00.
        {"ms_tzid.ics", one("05/30/2008|07:00:00|(no title)|0|0|CommaTest"), {}, "1|0|0"},
        {"radicale-0816.ics",
         one("06/16/2016|10:00:00|STG|0|0|6b6fbf57-ea05-4717-a62e-24b314bd72af"),
         {},
         "1|0|0"},
        // Weekly until June 2018, with exceptions and two cancelled
        // occurrences: its last Monday.
        {"radicale-0827.ics",
         one("06/18/2018|20:30:00|Cours Balboa|0|0|812dae9d-4114-45c1-ba5b-4ee34756ab47"),
         {},
         "0|1|0"},
        // Its RRULE's semicolon is escaped: no rule that can be read.
        {"ruby_rrule.ics",
         one("01/01/2003|07:00:00|Something|0|0|2008-05-29T17:31:42+02:00_865561242"),
         {},
         "0|1|0"},
        {"simple_test.ics", {}, {}, "0|0|1"}, // no start at all
        {"timezones.ics", {}, {}, "", "not a calendar"},
        {"tz_us_eastern.ics", {}, {}, "", "not a calendar"},
        // A zone defined in the file under a Cyrillic name, +06:00 in summer.
        {"tzid_8bit.ics", one("05/30/2008|11:00:00|(no title)|0|0|CyrillicTest"), {}, "1|0|0"},
        {"vobject_0050.ics",
         one("08/12/2024|23:30:00|Personal: Open a new account|0|0|appointments@wellsfargo.com"),
         {},
         "1|0|0"},
        {"vtodo.ics",
         one("05/01/2007||Due Date for Your Task Submit Quebec Income Tax Return for "
             "2006|0|||task"),
         one("Submit Quebec Income Tax Return for 2006||0|05/01/2007||0|no|"
             "20070313T123432Z-456553@example.com"),
         "1|0|0"},
    };
}

// The directory of calendars written by other programs. Its files are read as they stand and never
// written.
QString sharedCalendars() {
    return nwtest::sharedData(QStringLiteral("calendars/vobject"));
}

} // namespace

// Each slot with a _data partner runs once per row that the partner adds. The others run once.
class tst_calendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eventsComeBackAsTheyWent_data();
    void eventsComeBackAsTheyWent();
    void tasksComeBackAsTheyWent_data();
    void tasksComeBackAsTheyWent();
    void exportHoldsTheUsersOwnOnly();
    void otherProgramsFiles_data();
    void otherProgramsFiles();
    void everySharedCalendarIsChecked();
    void eventsBecomeReminders_data();
    void eventsBecomeReminders();
    void todosBecomeTasks_data();
    void todosBecomeTasks();
    void otherComponentsAreLeftOut();
    void aNulHidesNothing();
    void refusesWhatIsNoCalendar_data();
    void refusesWhatIsNoCalendar();
    void duplicates_data();
    void duplicates();
    void allOrNothing();
};

// Each row is a reminder Ann stores, the RRULE its export must carry, and the type|period it has
// when Bob imports it. An empty time stands for a whole day.
void tst_calendar::eventsComeBackAsTheyWent_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("rule"); // the file's RRULE; empty: none
    QTest::addColumn<QString>("back"); // type|period as imported again
    const auto row = [](const char* name, int type, const char* period, const char* date,
                        const char* time, const char* rule, const char* back) {
        QTest::newRow(name) << type << QString::fromLatin1(period) << QString::fromLatin1(date)
                            << QString::fromLatin1(time) << QString::fromLatin1(rule)
                            << QString::fromLatin1(back);
    };
    using namespace reminders;
    row("once", Once, "0", "12/24/2026", "22:30:00", "", "0|0");
    row("every 3 hours", Hourly, "3", "12/24/2026", "06:00:00", "FREQ=HOURLY;INTERVAL=3", "1|3");
    row("daily", Daily, "1", "12/24/2026", "07:00:00", "FREQ=DAILY", "2|1");
    row("every 2 weeks", Weekly, "2", "12/22/2026", "07:00:00", "FREQ=WEEKLY;INTERVAL=2", "3|2");
    // A monthly reminder writes its day of the month explicitly, here BYMONTHDAY=31, taken from
    // 01/31/2027.
    row("monthly on the 31st", Monthly, "1", "01/31/2027", "08:00:00", "FREQ=MONTHLY;BYMONTHDAY=31",
        "4|1");
    // Starts on a leap day, so each repeat four years on falls on a 29 February too.
    row("every 4 years", Anually, "4", "02/29/2028", "07:15:30", "FREQ=YEARLY;INTERVAL=4", "5|4");
    row("whole day, yearly", Anually, "1", "12/24/2026", "", "FREQ=YEARLY", "5|1");
    row("whole day, once", Once, "0", "12/31/2026", "", "", "0|0");
    // libical keeps an interval in 16 bits.
    row("every 40000 days", Daily, "40000", "12/24/2026", "07:00:00", "FREQ=DAILY;INTERVAL=40000",
        "2|40000");
    // The interval goes past 65535. The RRULE still carries 70000, and the import gives back
    // period 70000.
    row("every 70000 months", Monthly, "70000", "01/15/2027", "07:00:00",
        "FREQ=MONTHLY;INTERVAL=70000;BYMONTHDAY=15", "4|70000");
    // Such ones stay where they are when they ring.
    row("repeating every 0 days", Daily, "0", "12/24/2026", "07:00:00", "", "0|0");
    // The same happens with a period that is no number: no RRULE, back as "0|0".
    row("a period that is no number", Weekly, "two", "12/24/2026", "07:00:00", "", "0|0");
}

void tst_calendar::eventsComeBackAsTheyWent() {
    QFETCH(int, type);
    QFETCH(QString, period);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, rule);
    QFETCH(QString, back);
    Fixture f;
    // The semicolon, comma, newline and quotes must be escaped and unescaped in the file, and the
    // non-ASCII letters must survive the trip through UTF-8.
    const QString text = QStringLiteral("Tea; with Ann, Bob\nand \"cake\" – süß");
    f.ann().add(R::table, {{R::Date, date},
                           {R::Time, time},
                           {R::Reminder, text},
                           {R::Period, period},
                           {R::Type, type}});
    exchange::exportEvents(f.ann(), f.file());

    const QByteArray file = readAll(f.file());
    QVERIFY(file.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(file.contains("\r\nPRODID:-//Nookwell//Nookwell//EN\r\n"));
    QVERIFY(file.contains("\r\nVERSION:2.0\r\n"));
    // On the wall clock: no zone, no UTC.
    const QByteArray day = QDate::fromString(date, QStringLiteral("MM/dd/yyyy"))
                               .toString(QStringLiteral("yyyyMMdd"))
                               .toLatin1();
    // The expected lines are "DTSTART:20261224T223000" for a timed reminder, or
    // "DTSTART;VALUE=DATE:20261231" for a whole day.
    const QByteArray start =
        time.isEmpty() ? QByteArray("DTSTART;VALUE=DATE:" + day)
                       : QByteArray("DTSTART:" + day + 'T' + time.toLatin1().replace(":", ""));
    QVERIFY2(hasLine(file, start), file.constData());
    // With no rule expected, the text RRULE must not appear anywhere in the file.
    if (rule.isEmpty())
        QVERIFY(!file.contains("RRULE"));
    else
        QVERIFY2(hasLine(file, "RRULE:" + rule.toLatin1()), file.constData());
    // A display alarm with TRIGGER:PT0S, so the event rings at its own start.
    QVERIFY2(file.contains("BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\n"), file.constData());

    // The UID the export gave the row is stored with it, and travels.
    const QString uid = f.ann().list(R::table).value(0).text(R::UID).value_or(QString());
    QVERIFY(!uid.isEmpty());
    // The import goes into Bob's data, so Ann's UID is no duplicate there and the row is imported
    // plainly with no report line.
    const std::optional<Report> report = importInto(f.bob(), file);
    QVERIFY(report);
    QCOMPARE(report->lines, QStringList());
    QCOMPARE(counts(*report), QStringLiteral("1|0|0"));
    // The "back" column stands in for type|period. For example, a reminder stored as Daily with
    // period "0" must come back as "0|0".
    const QStringList expected{QStringList{date, time, text, back, uid}.join(QLatin1Char('|'))};
    QCOMPARE(reminderRows(f.bob()), expected);
}

void tst_calendar::tasksComeBackAsTheyWent_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("high");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("status"); // the file's STATUS
    QTest::newRow("not started") << 0 << false << QStringLiteral("0") << QStringLiteral("17:00:00")
                                 << QString() << QStringLiteral("NEEDS-ACTION");
    QTest::newRow("in progress, high priority")
        << 1 << true << QStringLiteral("40") << QStringLiteral("17:00:00")
        << QStringLiteral("First the forms,\nthen; the receipts") << QStringLiteral("IN-PROCESS");
    QTest::newRow("completed, due on a day") << 2 << false << QStringLiteral("100") << QString()
                                             << QString() << QStringLiteral("COMPLETED");
    QTest::newRow("awaiting") << 3 << true << QStringLiteral("10") << QStringLiteral("08:30:00")
                              << QString() << QStringLiteral("NEEDS-ACTION");
    QTest::newRow("postponed") << 4 << false << QStringLiteral("0") << QStringLiteral("08:30:00")
                               << QString() << QStringLiteral("NEEDS-ACTION");
}

void tst_calendar::tasksComeBackAsTheyWent() {
    QFETCH(int, state);
    QFETCH(bool, high);
    QFETCH(QString, percent);
    QFETCH(QString, time);
    QFETCH(QString, details);
    QFETCH(QString, status);
    Fixture f;
    // As the task editor stores one.
    const qint64 task = f.ann().add(T::table, {{T::Name, QStringLiteral("Tax return")},
                                               {T::Description, details},
                                               {T::Status, state},
                                               {T::DueDate, QStringLiteral("12/24/2026")},
                                               {T::DueTime, time},
                                               {T::PercentCompleted, percent},
                                               {T::HighPriority, schema::yesNo(high)}});
    ToDoStore(f.ann()).remind(task, std::nullopt);
    exchange::exportTodos(f.ann(), f.file());

    const QByteArray file = readAll(f.file());
    QVERIFY2(hasLine(file, "STATUS:" + status.toLatin1()), file.constData());
    // Checks that PRIORITY:1 is written exactly when the task is high priority, and only then.
    QCOMPARE(hasLine(file, "PRIORITY:1"), high);
    QVERIFY(hasLine(file, "PERCENT-COMPLETE:" + percent.toLatin1()));
    // For example, "DUE:20261224T170000" for a timed task, or "DUE;VALUE=DATE:20261224" for a task
    // due on a day.
    const QByteArray due = time.isEmpty()
                               ? QByteArray("DUE;VALUE=DATE:20261224")
                               : QByteArray("DUE:20261224T" + time.toLatin1().replace(":", ""));
    QVERIFY2(hasLine(file, due), file.constData());
    QVERIFY(!file.contains("VEVENT")); // its reminder goes with it

    const std::optional<Report> report = importInto(f.bob(), file);
    QVERIFY(report);
    QCOMPARE(counts(*report), QStringLiteral("1|0|0"));
    // Bob's tasks must equal Ann's field for field, including the UID the export gave Ann's task.
    QCOMPARE(taskRows(f.bob()), taskRows(f.ann()));
    // A row ending in "|" has an empty UID, so this proves the export stored one on Ann's task.
    QVERIFY(!taskRows(f.ann()).constFirst().endsWith(QLatin1Char('|'))); // it has a UID
    // The imported task rings as a new one does.
    QCOMPARE(reminderRows(f.bob()),
             QStringList{QStringLiteral("12/24/2026|") + time +
                         QStringLiteral("|Due Date for Your Task Tax return|0|||task")});
}

// Ann's export must leave out Bob's rows and task reminders. It must keep an existing UID, store a
// new UID once, and give the same UID on the next export.
void tst_calendar::exportHoldsTheUsersOwnOnly() {
    Fixture f;
    // Shared fields: a one-time reminder on 12/24 at 10:00. Each row adds its own text, and the
    // first also a UID.
    const Fields event{{R::Date, QStringLiteral("12/24/2026")},
                       {R::Time, QStringLiteral("10:00:00")},
                       {R::Type, 0}};
    f.ann().add(R::table, event + Fields{{R::Reminder, QStringLiteral("Kept")},
                                         {R::UID, QStringLiteral("kept-uid")}});
    f.ann().add(R::table, event + Fields{{R::Reminder, QStringLiteral("New")}});
    const qint64 task = f.ann().add(T::table, {{T::Name, QStringLiteral("Ann's task")},
                                               {T::DueDate, QStringLiteral("12/24/2026")}});
    ToDoStore(f.ann()).remind(task, std::nullopt);
    f.bob().add(R::table, event + Fields{{R::Reminder, QStringLiteral("Bob's event")}});
    f.bob().add(T::table, {{T::Name, QStringLiteral("Bob's task")}});

    exchange::exportEvents(f.ann(), f.file());
    QByteArray file = readAll(f.file());
    QVERIFY(hasLine(file, "UID:kept-uid"));
    QVERIFY(file.contains("SUMMARY:New"));
    QVERIFY(!file.contains("Bob"));
    QVERIFY(!file.contains("Due Date for Your Task"));
    // The second of Ann's rows is "New", the one stored without a UID, so this is the UID the
    // export made for it.
    const QString made =
        f.ann().list(R::table, {{R::ID}}).value(1).text(R::UID).value_or(QString());
    QVERIFY(!made.isEmpty());
    // The next export says the same.
    exchange::exportEvents(f.ann(), f.file());
    // Exporting again must reuse the stored UID, not make a fresh one.
    QVERIFY(hasLine(readAll(f.file()), "UID:" + made.toUtf8()));

    exchange::exportTodos(f.ann(), f.file());
    file = readAll(f.file());
    QVERIFY(file.contains("SUMMARY:Ann's task"));
    QVERIFY(!file.contains("Bob"));
    // Bob's rows were not touched.
    for (const QString& row : reminderRows(f.bob()) + taskRows(f.bob()))
        QVERIFY2(row.endsWith(QLatin1Char('|')), qPrintable(row));
}

void tst_calendar::otherProgramsFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("reminders");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("refused");
    // The file name becomes the row name and is joined to the shared directory to form the path.
    for (const SharedFile& file : sharedFiles())
        QTest::newRow(file.name) << sharedCalendars() + QLatin1Char('/') + QLatin1String(file.name)
                                 << file.reminders << file.tasks << QString::fromLatin1(file.counts)
                                 << QString::fromLatin1(file.refused);
}

void tst_calendar::otherProgramsFiles() {
    QFETCH(QString, path);
    QFETCH(QStringList, reminders);
    QFETCH(QStringList, tasks);
    QFETCH(QString, counts);
    QFETCH(QString, refused);
    NW_REQUIRE_SHARED_DATA(path);
    Fixture f;
    // The bytes are read once, then passed to the same import as the built files.
    const QByteArray bytes = exchange::readFile(path);
    // A refused file must throw an ExchangeError whose message names the reason. Reaching QFAIL
    // means the file was imported.
    if (!refused.isEmpty()) {
        try {
            importInto(f.ann(), bytes);
            QFAIL("imported");
        } catch (const exchange::ExchangeError& e) {
            QVERIFY2(e.message().contains(refused), qPrintable(e.message()));
        }
        return;
    }
    const std::optional<Report> report = importInto(f.ann(), bytes);
    QVERIFY(report);
    QCOMPARE(reminderRows(f.ann()), reminders);
    QCOMPARE(taskRows(f.ann()), tasks);
    QCOMPARE(::counts(*report), counts);
    // Every changed or skipped item gets one report line, and a plain import gets none. For
    // example, ruby_rrule.ics at "0|1|0" gives exactly one line.
    QCOMPARE(report->lines.size(), report->changed + report->skipped);
}

void tst_calendar::everySharedCalendarIsChecked() {
    NW_REQUIRE_SHARED_DATA(sharedCalendars());
    QStringList checked;
    for (const SharedFile& file : sharedFiles())
        checked << QLatin1String(file.name);
    // Both lists are in name order. A new .ics file in the directory, or a table entry out of
    // order, makes this fail.
    QCOMPARE(QDir(sharedCalendars()).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name),
             checked);
}

// Each row holds the lines of one event, the reminder expected from it, the counts, and a piece of
// the single report line. Times are on Berlin's clock.
void tst_calendar::eventsBecomeReminders_data() {
    QTest::addColumn<QString>("lines");    // of the event "Tea"
    QTest::addColumn<QString>("reminder"); // date|time|text|type|period; empty: none
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("says"); // in the report's line; empty: none
    const auto row = [](const char* name, const char* lines, const char* reminder,
                        const char* counts, const char* says = "") {
        QTest::newRow(name) << QString::fromUtf8(lines) << QString::fromUtf8(reminder)
                            << QString::fromLatin1(counts) << QString::fromUtf8(says);
    };
    // Times, on Berlin's clock.
    row("floating", "DTSTART:20260701T120000", "07/01/2026|12:00:00|Tea|0|0", "1|0|0");
    // 10:00 UTC is 12:00 in Berlin in summer, at +2:00, but 11:00 in January, at +1:00.
    row("UTC in summer", "DTSTART:20260701T100000Z", "07/01/2026|12:00:00|Tea|0|0", "1|0|0");
    row("UTC in winter", "DTSTART:20260115T100000Z", "01/15/2026|11:00:00|Tea|0|0", "1|0|0");
    // 12:00 in New York in July is 16:00 UTC, which is 18:00 in Berlin.
    row("a zone libical knows", "DTSTART;TZID=America/New_York:20260701T120000",
        "07/01/2026|18:00:00|Tea|0|0", "1|0|0");
    // 09:00 in Tokyo, at +9:00, is 00:00 UTC, which is 02:00 in Berlin.
    row("a Windows zone", "DTSTART;TZID=Tokyo Standard Time:20260701T090000",
        "07/01/2026|02:00:00|Tea|0|0", "1|0|0");
    // With the publisher's path before the zone name, the event must import as New York's time
    // does: 18:00.
    row("a publisher's prefix",
        "DTSTART;TZID=/mozilla.org/20050126_1/America/New_York:20260701T120000",
        "07/01/2026|18:00:00|Tea|0|0", "1|0|0");
    // An unknown zone leaves the time as written, 12:00. The event counts as changed and its
    // report line names the zone.
    row("an unknown zone", "DTSTART;TZID=Mars/Olympus:20260701T120000",
        "07/01/2026|12:00:00|Tea|0|0", "0|1|0", "“Mars/Olympus” is unknown");
    // 29 March 2026 is the night Berlin's clocks jump from 02:00 to 03:00. A floating 02:30 is
    // still stored as 02:30.
    row("floating in the hour summer time skips", "DTSTART:20260329T023000",
        "03/29/2026|02:30:00|Tea|0|0", "1|0|0");
    // A whole-day event stores its date with an empty time.
    row("a whole day", "DTSTART;VALUE=DATE:20261224", "12/24/2026||Tea|0|0", "1|0|0");
    row("no title", "SUMMARY:\nDTSTART:20260701T120000", "07/01/2026|12:00:00|(no title)|0|0",
        "1|0|0");
    // Alarms.
    row("an alarm before the start",
        "DTSTART:20260701T120000\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
        "TRIGGER:-PT15M\nEND:VALARM",
        "07/01/2026|11:45:00|Tea|0|0", "1|0|0");
    // RELATED=END measures from DTEND: 11:00 minus 5 minutes is 10:55.
    row("an alarm before the end",
        "DTSTART:20260701T100000\nDTEND:20260701T110000\nBEGIN:VALARM\nACTION:AUDIO\n"
        "TRIGGER;RELATED=END:-PT5M\nEND:VALARM",
        "07/01/2026|10:55:00|Tea|0|0", "1|0|0");
    // The alarm time 08:00 UTC is 10:00 on Berlin's summer clock, so it beats the event's own
    // 12:00.
    row("an alarm at a moment",
        "DTSTART:20260701T120000\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
        "TRIGGER;VALUE=DATE-TIME:20260701T080000Z\nEND:VALARM",
        "07/01/2026|10:00:00|Tea|0|0", "1|0|0");
    // The reminder takes the earlier of the two rings: -PT30M gives 11:30, not the 11:50 from
    // -PT10M.
    row("the first of two alarms",
        "DTSTART:20260701T120000\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
        "TRIGGER:-PT10M\nEND:VALARM\nBEGIN:VALARM\nACTION:AUDIO\nTRIGGER:-PT30M\nEND:VALARM",
        "07/01/2026|11:30:00|Tea|0|0", "1|0|0");
    // An EMAIL alarm sets no time, so the reminder rings at the event's start.
    row("an e-mail is no alarm of ours",
        "DTSTART:20260701T120000\nBEGIN:VALARM\nACTION:EMAIL\nSUMMARY:x\nDESCRIPTION:x\n"
        "ATTENDEE:mailto:a@example.com\nTRIGGER:-PT1H\nEND:VALARM",
        "07/01/2026|12:00:00|Tea|0|0", "1|0|0");
    // A whole day starts at midnight on 12/24, and six hours before that is 12/23 at 18:00.
    row("a whole day with an alarm the evening before",
        "DTSTART;VALUE=DATE:20261224\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
        "TRIGGER:-PT6H\nEND:VALARM",
        "12/23/2026|18:00:00|Tea|0|0", "1|0|0");
    // Repeats a reminder keeps.
    row("every 3 hours", "DTSTART:20260701T120000\nRRULE:FREQ=HOURLY;INTERVAL=3",
        "07/01/2026|12:00:00|Tea|1|3", "1|0|0");
    // 12/01/2026 is a Tuesday, so BYDAY=TU repeats its own weekday and stays a plain weekly
    // reminder, type 3.
    row("weekly on its own weekday", "DTSTART:20261201T080000\nRRULE:FREQ=WEEKLY;BYDAY=TU",
        "12/01/2026|08:00:00|Tea|3|1", "1|0|0");
    row("monthly on its own day", "DTSTART:20260115T090000\nRRULE:FREQ=MONTHLY;BYMONTHDAY=15",
        "01/15/2026|09:00:00|Tea|4|1", "1|0|0");
    row("yearly on its own day",
        "DTSTART:20150704T090000\nRRULE:FREQ=YEARLY;BYMONTH=7;BYMONTHDAY=4",
        "07/04/2015|09:00:00|Tea|5|1", "1|0|0");
    // Kept as period 999999999 even though libical itself cannot hold it.
    row("an interval libical cannot hold",
        "DTSTART:20240101T100000\nRRULE:FREQ=DAILY;INTERVAL=999999999",
        "01/01/2024|10:00:00|Tea|2|999999999", "1|0|0");
    row("an interval libical would wrap",
        "DTSTART:20240101T100000\nRRULE:FREQ=HOURLY;INTERVAL=70000",
        "01/01/2024|10:00:00|Tea|1|70000", "1|0|0");
    // The alarm moves the start one hour earlier, and the daily repeat is kept from there.
    row("repeating with an alarm",
        "DTSTART:20260101T100000\nRRULE:FREQ=DAILY\nBEGIN:VALARM\nACTION:DISPLAY\n"
        "DESCRIPTION:x\nTRIGGER:-PT1H\nEND:VALARM",
        "01/01/2026|09:00:00|Tea|2|1", "1|0|0");
    // Repeats it cannot keep: once, for the next time after now.
    row("a count", "DTSTART:20261210T100000\nRRULE:FREQ=DAILY;COUNT=10",
        "12/12/2026|10:00:00|Tea|0|0", "0|1|0",
        "Its repeats (FREQ=DAILY;COUNT=10) cannot be kept here: it was imported once, for its "
        "next time, 12/12/2026 10:00:00 AM.");
    // Tuesdays from 12/01 at 08:00: 12/01, 12/08, 12/15. The first one after Saturday 12/12 at
    // 09:00 is 12/15.
    row("an end", "DTSTART:20261201T080000\nRRULE:FREQ=WEEKLY;UNTIL=20270101T000000Z",
        "12/15/2026|08:00:00|Tea|0|0", "0|1|0", "next time");
    // 11/30 is a Monday, so the next Monday or Wednesday after Saturday 12/12 is 12/14.
    row("two weekdays", "DTSTART:20261130T070000\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE",
        "12/14/2026|07:00:00|Tea|0|0", "0|1|0", "next time");
    // December's second Tuesday, 12/08, has passed. January 2027 starts on a Friday, so its second
    // Tuesday is 01/12.
    row("the second Tuesday", "DTSTART:20260113T070000\nRRULE:FREQ=MONTHLY;BYDAY=2TU",
        "01/12/2027|07:00:00|Tea|0|0", "0|1|0", "next time");
    // The next Wednesday after Saturday 12/12 is 12/16.
    row("another weekday than its start", "DTSTART:20261201T080000\nRRULE:FREQ=WEEKLY;BYDAY=WE",
        "12/16/2026|08:00:00|Tea|0|0", "0|1|0", "next time");
    // August 2026 has passed, so the next 4 August is in 2027.
    row("another month than its start", "DTSTART:20150704T090000\nRRULE:FREQ=YEARLY;BYMONTH=8",
        "08/04/2027|09:00:00|Tea|0|0", "0|1|0", "next time");
    row("every 7 minutes since 2003", "DTSTART:20030101T070000\nRRULE:FREQ=MINUTELY;INTERVAL=7",
        "12/12/2026|09:05:00|Tea|0|0", "0|1|0", "next time");
    row("every 5 hours until 2030",
        "DTSTART:20030101T070000\nRRULE:FREQ=HOURLY;INTERVAL=5;UNTIL=20300101T000000Z",
        "12/12/2026|13:00:00|Tea|0|0", "0|1|0", "next time");
    // 12/12's 10:00 is excluded, so the next time is 12/13.
    row("today's left out", "DTSTART:20261201T100000\nRRULE:FREQ=DAILY\nEXDATE:20261212T100000",
        "12/13/2026|10:00:00|Tea|0|0", "0|1|0", "with exceptions");
    // This closes the first event and opens an override with the same UID. It moves 12/12's
    // occurrence to 15:00, which is the next time after 09:00.
    row("today's moved",
        "DTSTART:20261201T100000\nRRULE:FREQ=DAILY;COUNT=30\nEND:VEVENT\nBEGIN:VEVENT\nUID:e1\n"
        "RECURRENCE-ID:20261212T100000\nDTSTART:20261212T150000",
        "12/12/2026|15:00:00|Tea|0|0", "0|1|0", "next time");
    // The extra date in 2027 is the only one still ahead, so it becomes the reminder's time.
    row("dates of its own", "DTSTART:20260101T100000\nRDATE:20270301T100000",
        "03/01/2027|10:00:00|Tea|0|0", "0|1|0", "on dates of its own");
    // The yearly whole-day event ends before 2020, so it is imported for its last time,
    // 07/04/2019, with no time.
    row("ended", "DTSTART;VALUE=DATE:20150704\nRRULE:FREQ=YEARLY;UNTIL=20200101",
        "07/04/2019||Tea|0|0", "0|1|0",
        "have ended: it was imported once, for its last time, "
        "07/04/2019.");
    // The interval alone is kept, as two rows above show. With a COUNT the times must be followed,
    // so the event is imported once at its start.
    row("a long interval with a count",
        "DTSTART:20240101T100000\nRRULE:FREQ=DAILY;INTERVAL=999999999;COUNT=3",
        "01/01/2024|10:00:00|Tea|0|0", "0|1|0", "cannot be followed");
    // libical would search every second for a 29 February.
    row("seconds of 29 February",
        "DTSTART:20030101T070000\nRRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29",
        "01/01/2003|07:00:00|Tea|0|0", "0|1|0", "cannot be followed");
    // 31 April and 31 June never occur, so no time after the start can be found.
    row("a day no month has", "DTSTART:20030101T070000\nRRULE:FREQ=DAILY;BYMONTHDAY=31;BYMONTH=4,6",
        "01/01/2003|07:00:00|Tea|0|0", "0|1|0", "cannot be followed");
    row("two rules", "DTSTART:20260101T100000\nRRULE:FREQ=DAILY\nRRULE:FREQ=WEEKLY",
        "01/01/2026|10:00:00|Tea|0|0", "0|1|0", "cannot be followed");
    row("a rule that cannot be read", "DTSTART:20260101T100000\nRRULE:FREQ=SOMETIMES",
        "01/01/2026|10:00:00|Tea|0|0", "0|1|0", "cannot be read");
    // Left out.
    row("no start", "DTEND:20260701T120000", "", "0|0|1", "no start");
    row("a start that is no time", "DTSTART:tomorrow", "", "0|0|1", "no start");
    row("cancelled", "DTSTART:20260701T120000\nSTATUS:CANCELLED", "", "0|0|1", "cancelled");
}

void tst_calendar::eventsBecomeReminders() {
    QFETCH(QString, lines);
    QFETCH(QString, reminder);
    QFETCH(QString, counts);
    QFETCH(QString, says);
    Fixture f;
    const std::optional<Report> report =
        importInto(f.ann(), calendarOf(component("VEVENT", lines)));
    QVERIFY(report);
    const QStringList expected =
        reminder.isEmpty() ? QStringList() : QStringList{reminder + QStringLiteral("|e1")};
    QCOMPARE(reminderRows(f.ann()), expected);
    QCOMPARE(::counts(*report), counts);
    if (says.isEmpty()) {
        QCOMPARE(report->lines, QStringList());
    } else {
        QCOMPARE(report->lines.size(), 1);
        // Each report line starts with an opening curly quotation mark.
        QVERIFY2(report->lines.constFirst().startsWith(QStringLiteral("“")),
                 qPrintable(report->lines.constFirst()));
        QVERIFY2(report->lines.constFirst().contains(says), qPrintable(report->lines.constFirst()));
    }
}

// Each row holds the lines of one to-do "Tea", the task expected from it, and the note, if any. A
// note makes the item count as changed rather than imported.
void tst_calendar::todosBecomeTasks_data() {
    QTest::addColumn<QString>("lines"); // of the to-do "Tea"
    QTest::addColumn<QString>("task");  // name|details|state|due date|due time|percent|high
    QTest::addColumn<QString>("says");  // in the report's line; empty: none
    const auto row = [](const char* name, const char* lines, const char* task,
                        const char* says = "") {
        QTest::newRow(name) << QString::fromUtf8(lines) << QString::fromUtf8(task)
                            << QString::fromUtf8(says);
    };
    row("needs action", "STATUS:NEEDS-ACTION", "Tea||0|||0|no");
    row("no status", "", "Tea||0|||0|no");
    row("in process", "STATUS:IN-PROCESS\nPERCENT-COMPLETE:40", "Tea||1|||40|no");
    // COMPLETED sets the percent to 100, though the file gives none.
    row("completed", "STATUS:COMPLETED", "Tea||2|||100|no");
    // CANCELLED has no state of its own here and becomes state 4, with a note.
    row("cancelled", "STATUS:CANCELLED", "Tea||4|||0|no", "kept as “Postponed”");
    row("our own awaiting", "STATUS:NEEDS-ACTION\nX-NOOKWELL-STATUS:3", "Tea||3|||0|no");
    // The program's own status 3 applies only while STATUS agrees. COMPLETED wins and gives state
    // 2.
    row("our own word, overruled since", "STATUS:COMPLETED\nX-NOOKWELL-STATUS:3",
        "Tea||2|||100|no");
    // A status of its own that is no known state, here 9, is ignored, and STATUS decides.
    row("our own word, no state of ours", "STATUS:NEEDS-ACTION\nX-NOOKWELL-STATUS:9",
        "Tea||0|||0|no");
    // The percent is capped at 100, and the state stays 0.
    row("more than done", "PERCENT-COMPLETE:150", "Tea||0|||100|no");
    // PRIORITY 1 to 4 counts as high; 5 does not, and neither does 0, which means none.
    row("priority 1", "PRIORITY:1", "Tea||0|||0|high");
    row("priority 4", "PRIORITY:4", "Tea||0|||0|high");
    row("priority 5", "PRIORITY:5", "Tea||0|||0|no");
    row("priority 0, none", "PRIORITY:0", "Tea||0|||0|no");
    // 10:00 UTC in July is 12:00 on Berlin's clock.
    row("due in UTC", "DUE:20260701T100000Z", "Tea||0|07/01/2026|12:00:00|0|no");
    row("due on a day", "DUE;VALUE=DATE:20070501", "Tea||0|05/01/2007||0|no");
    row("due in an unknown zone", "DUE;TZID=Mars/Olympus:20260701T100000",
        "Tea||0|07/01/2026|10:00:00|0|no", "“Mars/Olympus” is unknown");
    // \n and \, are unescaped into a real line break and a comma.
    row("details", "DESCRIPTION:Line one\\nLine two\\, and more",
        "Tea|Line one\nLine two, and more|0|||0|no");
    row("no title", "SUMMARY:", "(no title)||0|||0|no");
}

void tst_calendar::todosBecomeTasks() {
    QFETCH(QString, lines);
    QFETCH(QString, task);
    QFETCH(QString, says);
    Fixture f;
    const std::optional<Report> report = importInto(f.ann(), calendarOf(component("VTODO", lines)));
    QVERIFY(report);
    QCOMPARE(taskRows(f.ann()), QStringList{task + QStringLiteral("|e1")});
    QCOMPARE(report->lines.size(), says.isEmpty() ? 0 : 1);
    QCOMPARE(::counts(*report), says.isEmpty() ? QStringLiteral("1|0|0") : QStringLiteral("0|1|0"));
    if (!says.isEmpty())
        QVERIFY2(report->lines.constFirst().contains(says), qPrintable(report->lines.constFirst()));
    // Its reminder, as the task editor makes it.
    const QStringList parts = task.split(QLatin1Char('|'));
    const QStringList reminder{
        parts[3],  parts[4],  todo::reminderText(parts[0]), QStringLiteral("0"),
        QString(), QString(), QStringLiteral("task")};
    QCOMPARE(reminderRows(f.ann()), QStringList{reminder.join(QLatin1Char('|'))});
}

// A VJOURNAL before the event must be skipped with exactly this line, and the event after it must
// still import: 1|0|1.
void tst_calendar::otherComponentsAreLeftOut() {
    Fixture f;
    const std::optional<Report> report = importInto(
        f.ann(), calendarOf(QStringLiteral("BEGIN:VJOURNAL\nUID:j1\nSUMMARY:Dear diary\n"
                                           "END:VJOURNAL\n") +
                            component("VEVENT", QStringLiteral("DTSTART:20260701T120000"))));
    QVERIFY(report);
    QCOMPARE(reminderRows(f.ann()).size(), 1);
    QCOMPARE(counts(*report), QStringLiteral("1|0|1"));
    QCOMPARE(report->lines,
             QStringList{QStringLiteral("A VJOURNAL is neither an event nor a task; left out.")});
}

void tst_calendar::aNulHidesNothing() {
    Fixture f;
    QByteArray bytes = calendarOf(component("VEVENT", QStringLiteral("DTSTART:20260701T120000")) +
                                  component("VEVENT", QStringLiteral("SUMMARY:Cake\n"
                                                                     "DTSTART:20260701T160000")));
    // "SUMMARY:Te" is 10 bytes, so the NUL lands before the first event's final "a". It must be
    // dropped, not end the text, and the second event must still be read.
    bytes.insert(bytes.indexOf("SUMMARY:Tea") + 10, '\0');
    const std::optional<Report> report = importInto(f.ann(), bytes);
    QVERIFY(report);
    // Both events share the UID e1, and the "Add" answer keeps them both.
    QCOMPARE(reminderRows(f.ann()),
             (QStringList{QStringLiteral("07/01/2026|12:00:00|Tea|0|0|e1"),
                          QStringLiteral("07/01/2026|16:00:00|Cake|0|0|e1")}));
}

void tst_calendar::refusesWhatIsNoCalendar_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    const QString event = component("VEVENT", QStringLiteral("DTSTART:20260701T120000"));
    // A fixed 4096-byte pattern, the same on every run.
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 151 + i / 7) % 256);
    QByteArray whole = calendarOf(event + event);
    QTest::newRow("empty") << QByteArray() << QStringLiteral("not a calendar");
    QTest::newRow("text") << QByteArray("Dear diary,\ntoday\n") << QStringLiteral("not a calendar");
    QTest::newRow("binary junk") << junk << QStringLiteral("not a calendar");
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                               << QStringLiteral("not a calendar");
    QTest::newRow("a vCard") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n")
                             << QStringLiteral("not a calendar");
    // Cutting 40 bytes removes the 15-byte "END:VCALENDAR\r\n", the 12-byte "END:VEVENT\r\n", and
    // part of the DTSTART line before them. The file therefore ends inside the second event.
    QTest::newRow("cut off in an event")
        << whole.left(whole.size() - 40) << QStringLiteral("cut off");
    // Cutting exactly 15 bytes removes only "END:VCALENDAR\r\n", leaving both events whole but the
    // calendar open.
    QTest::newRow("cut off after an event")
        << whole.left(whole.size() - 15) << QStringLiteral("cut off");
    // An END:VTODO with no BEGIN:VTODO before it.
    QTest::newRow("an end never begun")
        << calendarOf(event + QStringLiteral("END:VTODO\n")) << QStringLiteral("damaged");
    QString nested;
    // Each pass wraps the last, giving 40 VALARMs nested one inside another.
    for (int i = 0; i < 40; ++i)
        nested = QStringLiteral("BEGIN:VALARM\n") + nested + QStringLiteral("END:VALARM\n");
    QTest::newRow("nested too deeply") << calendarOf(nested) << QStringLiteral("damaged");
    QString many;
    // 100001 events, one more than the limit the message names.
    for (int i = 0; i < 100001; ++i)
        many += QStringLiteral("BEGIN:VEVENT\nEND:VEVENT\n");
    QTest::newRow("too many items") << calendarOf(many) << QStringLiteral("more than 100000 items");
    const QString line = QStringLiteral("X-A:1\n");
    // A million lines in the body, plus the header and the END line, go past the limit.
    QTest::newRow("too many lines")
        << calendarOf(line.repeated(1000000)) << QStringLiteral("longer than 1000000 lines");
}

void tst_calendar::refusesWhatIsNoCalendar() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    Fixture f;
    int asked = 0;
    try {
        // Counts the duplicate questions. A refused file must throw before any question is asked.
        exchange::importCalendar(f.ann(), bytes, [&](int) {
            ++asked;
            return std::optional<Duplicates>(Duplicates::Add);
        });
        QFAIL("imported");
    } catch (const exchange::ExchangeError& e) {
        QVERIFY2(e.message().contains(says), qPrintable(e.message()));
    }
    QCOMPARE(asked, 0);
    // Nothing may be stored in either table when the file is refused.
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("Reminders")), 0);
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("ToDo")), 0);
}

// Each row gives the answer to the duplicate question and what Ann holds afterwards. An empty
// answer cancels: nothing is written and no report comes back.
void tst_calendar::duplicates_data() {
    QTest::addColumn<std::optional<Duplicates>>("answer");
    QTest::addColumn<QStringList>("reminders"); // the texts after
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QString>("counts");
    const QStringList before{QStringLiteral("Here a"), QStringLiteral("Here b")};
    QTest::newRow("cancel") << std::optional<Duplicates>() << before
                            << QStringList{QStringLiteral("Here t")} << QString();
    // Bob's c is no duplicate of Ann's, nor is an event with a task's UID.
    QTest::newRow("skip") << std::optional<Duplicates>(Duplicates::Skip)
                          << before + QStringList{QStringLiteral("c"), QStringLiteral("d"),
                                                  QStringLiteral("event t")}
                          << QStringList{QStringLiteral("Here t")} << QStringLiteral("3|0|3");
    // With Add, all six items are imported, including a second task "t" next to "Here t".
    QTest::newRow("add") << std::optional<Duplicates>(Duplicates::Add)
                         << before + QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                 QStringLiteral("c"), QStringLiteral("d"),
                                                 QStringLiteral("event t")}
                         << QStringList{QStringLiteral("Here t"), QStringLiteral("t")}
                         << QStringLiteral("6|0|0");
}

void tst_calendar::duplicates() {
    QFETCH(std::optional<Duplicates>, answer);
    QFETCH(QStringList, reminders);
    QFETCH(QStringList, tasks);
    QFETCH(QString, counts);
    Fixture f;
    const auto event = [](const UserData& data, const char* uid, const char* text) {
        data.add(R::table, {{R::Date, QStringLiteral("12/24/2026")},
                            {R::Time, QStringLiteral("10:00:00")},
                            {R::Reminder, QLatin1String(text)},
                            {R::Type, 0},
                            {R::UID, QLatin1String(uid)}});
    };
    event(f.ann(), "a", "Here a");
    event(f.ann(), "b", "Here b");
    f.ann().add(T::table, {{T::Name, QStringLiteral("Here t")}, {T::UID, QStringLiteral("t")}});
    event(f.bob(), "c", "Bob's c");
    QString file;
    // The file holds four events a to d, a to-do t, and an event that uses the task's UID t.
    for (const char* uid : {"a", "b", "c", "d"})
        file += QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:%1\nDTSTART:20261224T100000\n"
                               "END:VEVENT\n")
                    .arg(QLatin1String(uid));
    file += QStringLiteral("BEGIN:VTODO\nUID:t\nSUMMARY:t\nEND:VTODO\n"
                           "BEGIN:VEVENT\nUID:t\nSUMMARY:event t\nDTSTART:20261224T100000\n"
                           "END:VEVENT\n");

    QList<int> asked;
    const std::optional<Report> report =
        exchange::importCalendar(f.ann(), calendarOf(file), [&](int count) {
            asked << count;
            return answer;
        });
    // One question counting 3: Ann's events a and b, and her task t. Bob's c belongs to another
    // user, and event t is checked only against events.
    QCOMPARE(asked, QList<int>{3});
    QStringList texts;
    for (const Record& row : f.ann().list(R::table, {{R::ID}}))
        if (row.isNull(R::ToDoID))
            texts << row.text(R::Reminder).value_or(QString());
    QCOMPARE(texts, reminders);
    QStringList names;
    for (const Record& row : f.ann().list(T::table, {{T::ID}}))
        names << row.text(T::Name).value_or(QString());
    QCOMPARE(names, tasks);
    // Bob still has only the reminder he had before the import.
    QCOMPARE(reminderRows(f.bob()).size(), 1);
    if (!answer) {
        QVERIFY(!report);
        return;
    }
    QVERIFY(report);
    QCOMPARE(::counts(*report), counts);
    for (const QString& line : report->lines)
        QVERIFY2(line.contains(QLatin1String("already here")), qPrintable(line));
}

void tst_calendar::allOrNothing() {
    Fixture f;
    const QString event = component("VEVENT", QStringLiteral("DTSTART:20260701T120000"));
    // The task comes last, and cannot be written.
    const nwtest::RefusedWrites refused(f.data.db(), QStringLiteral("INSERT"),
                                        QStringLiteral("ToDo"));
    QVERIFY_THROWS_EXCEPTION(
        DbError, importInto(f.ann(), calendarOf(event + event + component("VTODO", {}))));
    // After the DbError, no reminder remains, so the two events written earlier were undone with
    // it.
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("Reminders")), 0);
}

int main(int argc, char* argv[]) {
    // Other zones' times are checked on Berlin's clock, summer time and all.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QCoreApplication app(argc, argv);
    // US English fixes the formats in report lines, such as "12/12/2026 10:00:00 AM".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    tst_calendar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendar.moc"
