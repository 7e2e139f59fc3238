// `nookwell export` and `nookwell import` as cron or a script runs them:
// the real program, a password on standard input, exit codes, standard
// output and standard error.
#include "data/Passwords.h"
#include "data/Vault.h"
#include "diaries/store/DailyDiaryStore.h"
#include "support/TempData.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <tuple>

using namespace nw;

namespace {

// Builds a QStringList from UTF-8 C strings, so each data row can list its extra arguments in one
// short call and append them to a shared base list.
QStringList words(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The outcome of one run of the program: code stays -1 when the program timed out or did not exit
// normally, and out and err hold standard output and standard error as raw bytes.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// Every slot runs the built program against one data directory made once in initTestCase, so
// users, pages and rows written by one slot are still there for the slots after it.
class tst_exportcommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void passwords_data();
    void passwords();
    void terminalPasswordIsNotShown();
    void emptyRangeIsAnEmptyBook();
    void badChoicesSayWhy_data();
    void badChoicesSayWhy();
    void helpDocumentsTheCommand();
    void exchangesGoOutAndComeBack();
    void importIsAllOrNothing_data();
    void importIsAllOrNothing();
    void duplicatesWaitForAnAnswer();

private:
    // Starts the program with the given arguments, sends input as standard input and waits for it
    // to end.
    Run run(const QStringList& arguments, const QByteArray& input);
    // Arguments for exporting Ann's daily pages to a file, with the format taken from the file's
    // suffix and any extra options put last.
    QStringList exportTo(const QString& file, const QStringList& more = {}) const;
    // Shared by every slot: created in initTestCase and never reset between tests.
    std::unique_ptr<nwtest::TempData> data_;
};

// Ann is signed up first and Bob second. Bob's password lets the tests prove that another user's
// password is refused, and Ann's single page dated 4 March 2026 is the text every daily export is
// checked for.
void tst_exportcommand::initTestCase() {
    data_ = std::make_unique<nwtest::TempData>();
    const Login login(data_->db());
    const qint64 ann = login.signUp(QStringLiteral("Ann Lee"), QStringLiteral("s3cret pass"));
    login.signUp(QStringLiteral("Bob"), QStringLiteral("other"));
    DailyDiaryStore(UserData(data_->db(), ann))
        .save(QDate(2026, 3, 4), {QStringLiteral("Walked by the river"), QString(), 2});
}

// Every variable of the test's own environment is passed on except the three display and platform
// ones removed below.
Run tst_exportcommand::run(const QStringList& arguments, const QByteArray& input) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display and no platform named: the program finds its own way.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(NOOKWELL_BINARY), arguments);
    program.write(input);
    // Closing standard input marks the end of input, so a program reading the password line stops
    // there instead of waiting; the "none" row depends on this.
    program.closeWriteChannel();
    // After two minutes the run gives up and returns a default Run, whose code of -1 fails every
    // comparison of exit codes.
    if (!program.waitForFinished(120000))
        return {};
    // A crash yields -1 instead of the exit code, because the exit code means nothing when the
    // program did not exit normally.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput(), program.readAllStandardError()};
}

// The suffix becomes the format: "diary.txt" gives "txt" and "empty.pdf" gives "pdf". Ann's name
// is passed as one argument, so its space does not need quoting.
QStringList tst_exportcommand::exportTo(const QString& file, const QStringList& more) const {
    return QStringList{QStringLiteral("export"), QStringLiteral("--user"), QStringLiteral("Ann Lee"),
                       QStringLiteral("--what"), QStringLiteral("daily"), QStringLiteral("--format"),
                       QFileInfo(file).suffix(), QStringLiteral("--output"), file,
                       QStringLiteral("--data-dir"), data_->dir.path()} +
           more;
}

// Exit codes expected: 0 when the password fits, 2 when a password is given but wrong, and 1 when
// no password arrives at all. Only the first line counts, and a trailing newline or CRLF is
// dropped before the check.
void tst_exportcommand::passwords_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    QTest::newRow("right, one line") << QByteArray("s3cret pass\n") << 0;
    QTest::newRow("right, no newline") << QByteArray("s3cret pass") << 0;
    QTest::newRow("right, CRLF") << QByteArray("s3cret pass\r\n") << 0;
    QTest::newRow("only the first line counts") << QByteArray("wrong\ns3cret pass\n") << 2;
    QTest::newRow("wrong") << QByteArray("s3cret\n") << 2;
    QTest::newRow("another user's") << QByteArray("other\n") << 2;
    QTest::newRow("none") << QByteArray() << 1;
}

void tst_exportcommand::passwords() {
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    const QString file = data_->path(QStringLiteral("diary.txt"));
    // Removing the file first stops a file left by an earlier row from passing the existence or
    // content checks below.
    QFile::remove(file);
    const Run done = run(exportTo(file), input);
    QCOMPARE(done.code, code);
    // Standard output stays empty in every row, whether or not the export works.
    QVERIFY2(done.out.isEmpty(), done.out.constData());
    if (code == 0) {
        QVERIFY2(done.err.isEmpty(), done.err.constData());
        QFile book(file);
        QVERIFY(book.open(QIODevice::ReadOnly));
        QVERIFY(book.readAll().contains("Walked by the river"));
    } else {
        // A failure is reported as exactly one line on standard error, starting with the program's
        // name, and leaves no output file behind.
        QCOMPARE(done.err.count('\n'), 1);
        QVERIFY(done.err.startsWith("nookwell: "));
        QVERIFY(!QFile::exists(file));
    }
}

// On a terminal (script(1) gives it one) the prompt is shown and what is
// typed is not.
void tst_exportcommand::terminalPasswordIsNotShown() {
    const QString file = data_->path(QStringLiteral("terminal.txt"));
    QStringList command{QStringLiteral(NOOKWELL_BINARY)};
    command += exportTo(file);
    // script takes the whole command as one shell string. Single quotes around each word keep "Ann
    // Lee" and the data path as single arguments.
    for (QString& word : command)
        word = QLatin1Char('\'') + word + QLatin1Char('\'');
    QProcess terminal;
    // The prompt, and any echo of typed text, come back on one channel, as a person at a terminal
    // would see them.
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    // -q keeps script's own messages out of the output, -e passes on the export's exit code that
    // is checked below, -c gives the command, and /dev/null takes the typescript.
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qec"), command.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    QVERIFY2(terminal.waitForStarted(), "script (bsdutils) is needed");
    QByteArray shown;
    // Typed only once asked, as a person would: by then echo is off.
    while (!shown.contains("Password for Ann Lee: ") && terminal.waitForReadyRead(30000))
        shown += terminal.readAll();
    QVERIFY2(shown.contains("Password for Ann Lee: "), shown.constData());
    terminal.write("s3cret pass\n");
    QVERIFY(terminal.waitForFinished(120000));
    shown += terminal.readAll();
    QCOMPARE(terminal.exitCode(), 0);
    // The password was written to the terminal but never shows in what came back, so echo was off
    // while it was read.
    QVERIFY2(!shown.contains("s3cret"), shown.constData());
    QVERIFY(QFile::exists(file));
}

// No page falls in 2030, yet the export still succeeds and writes a PDF that names the user.
// pdftotext converts that PDF into text on standard output, given as "-", for the checks.
void tst_exportcommand::emptyRangeIsAnEmptyBook() {
    const QString file = data_->path(QStringLiteral("empty.pdf"));
    const Run done = run(exportTo(file, {QStringLiteral("--from"), QStringLiteral("01/01/2030"),
                                         QStringLiteral("--to"), QStringLiteral("12/31/2030")}),
                         "s3cret pass\n");
    QCOMPARE(done.code, 0);
    QVERIFY2(done.err.isEmpty(), done.err.constData());
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY2(pdftotext.waitForFinished(60000), "pdftotext (poppler-utils) is needed");
    QCOMPARE(pdftotext.exitCode(), 0);
    const QByteArray text = pdftotext.readAllStandardOutput();
    QVERIFY(text.contains("Ann Lee"));
    QVERIFY(!text.contains("Walked by the river"));
}

// Each row is an export that must be refused, paired with the text the single error line must
// contain, usually the option at fault. The output path sits in the system's temporary directory.
void tst_exportcommand::badChoicesSayWhy_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("says");
    const QString file = QDir::temp().filePath(QStringLiteral("nookwell-never.txt"));
    const QStringList base{QStringLiteral("export"), QStringLiteral("--user"), QStringLiteral("Ann Lee"),
                           QStringLiteral("--output"), file};
    QTest::newRow("unknown kind") << base + words({"--what", "diary", "--format", "txt"})
                                  << QByteArray("--what");
    QTest::newRow("unknown format") << base + words({"--what", "daily", "--format", "doc"})
                                    << QByteArray("--format");
    QTest::newRow("no format") << base + words({"--what", "daily"}) << QByteArray("--format");
    // A year-first date is refused; the --from and --to dates in the other tests are written
    // month/day/year.
    QTest::newRow("a day that is no date")
        << base + words({"--what", "daily", "--format", "txt", "--from", "2026-01-01"})
        << QByteArray("--from");
    // A --from of 2 January comes after a --to of 1 January, so the error names --from.
    QTest::newRow("days the wrong way round")
        << base + words({"--what", "daily", "--format", "txt", "--from", "02/01/2026", "--to",
                              "01/01/2026"})
        << QByteArray("--from");
    QTest::newRow("unknown option") << base + words({"--colour", "red"}) << QByteArray("colour");
}

// Wrong choices exit with 1, unlike the 2 of a wrong password, and each one gets a single line of
// explanation.
void tst_exportcommand::badChoicesSayWhy() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, says);
    const Run done = run(arguments + QStringList{QStringLiteral("--data-dir"), data_->dir.path()},
                         "s3cret pass\n");
    QCOMPARE(done.code, 1);
    QCOMPARE(done.err.count('\n'), 1);
    QVERIFY2(done.err.contains(says), done.err.constData());
}

// Help exits with 0 and goes to standard output. It must name every option and spell out the list
// of kinds that --what accepts.
void tst_exportcommand::helpDocumentsTheCommand() {
    const Run done = run({QStringLiteral("export"), QStringLiteral("--help")}, {});
    QCOMPARE(done.code, 0);
    for (const char* option : {"--user", "--what", "--from", "--to", "--format", "--output",
                               "--data-dir", "--server", "daily, freeform, pages, public or all"})
        QVERIFY2(done.out.contains(option), option);
    // The top-level help must at least mention the export command.
    QVERIFY(run({QStringLiteral("--help")}, {}).out.contains("export"));
}

namespace {

// Returns the path even if the file could not be opened, so a call can stand inline where a file
// name is needed.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// A calendar with one event and CRLF line endings; duplicatesWaitForAnAnswer imports it again and
// again.
const QByteArray kCalendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                             "BEGIN:VEVENT\r\nUID:dentist-1@example.org\r\n"
                             "DTSTART:20270105T093000\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\n"
                             "END:VCALENDAR\r\n";
// A single vCard 4.0 contact, the file that must import correctly in importIsAllOrNothing.
const QByteArray kContacts = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cora Tan\r\n"
                             "TEL;TYPE=cell:555-0101\r\nEND:VCARD\r\n";

} // namespace

// Bob's events, contacts and passwords go out to files and come back into
// Ann's rows: the same files a calendar, an address book or a password
// manager would read.
void tst_exportcommand::exchangesGoOutAndComeBack() {
    // Ann was signed up before Bob, so the test takes Bob as the last user and Ann as the first.
    const Login login(data_->db());
    const qint64 bob = login.users().last().id;
    const qint64 ann = login.users().first().id;
    // Unlocking with Bob's password gives his vault key, which seals the stored password the same
    // way the program does.
    auto key = std::move(login.unlock(bob, QStringLiteral("other"))->key);
    const UserData bobs(data_->db(), bob);
    namespace R = tbl::Reminders;
    namespace A = tbl::AddressBook;
    namespace P = tbl::Passwords;
    // Type 5 and Period "1" are stored here and compared after the round trip, so the export must
    // carry these fields as well as the text.
    bobs.add(R::table, {{R::Date, QStringLiteral("03/04/2027")}, {R::Time, QString()},
                        {R::Reminder, QStringLiteral("Ann's birthday")}, {R::Period, QStringLiteral("1")},
                        {R::Type, 5}});
    bobs.add(A::table, {{A::Name, QStringLiteral("Dan Roe")}, {A::Mobile, QStringLiteral("555-0199")}});
    // The comma and the double quotes in the title and the password must survive CSV quoting on
    // the way out and unquoting on the way back in.
    bobs.add(P::table, {{P::Title, QStringLiteral("Bank, \"main\"")}, {P::Username, QStringLiteral("bob")},
                        {P::Password, key->seal(QStringLiteral("pa,ss\"word"))}});
    const QString events = data_->path(QStringLiteral("bob.ics"));
    const QString contacts = data_->path(QStringLiteral("bob.vcf"));
    const QString passwords = data_->path(QStringLiteral("bob.csv"));
    auto exportAs = [&](const char* what, const char* format, const QString& file) {
        return run({QStringLiteral("export"), QStringLiteral("--user"), QStringLiteral("Bob"),
                    QStringLiteral("--what"), QLatin1String(what), QStringLiteral("--format"),
                    QLatin1String(format), QStringLiteral("--output"), file,
                    QStringLiteral("--data-dir"), data_->dir.path()},
                   "other\n");
    };
    // Events go out as .ics and contacts as .vcf. Both exports must succeed and say nothing on
    // standard error.
    for (const auto& [what, format, file] : {std::tuple{"events", "ics", events},
                                             std::tuple{"contacts", "vcf", contacts}}) {
        const Run done = exportAs(what, format, file);
        QCOMPARE(done.code, 0);
        QVERIFY2(done.err.isEmpty(), done.err.constData());
    }
    // Passwords leave in the clear only with a warning, into a file that
    // is Bob's alone.
    const Run clear = exportAs("passwords", "csv", passwords);
    QCOMPARE(clear.code, 0);
    QVERIFY2(clear.err.contains("clear"), clear.err.constData());
    // Masking with 0x7777 keeps only the permission bits: read and write for the owner, nothing
    // for the group or anyone else.
    QCOMPARE(QFile::permissions(passwords) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // A format that does not fit the rows says so.
    QCOMPARE(exportAs("contacts", "ics", events).code, 1);

    // All three of Bob's files are imported into Ann's data in one run, and each file reports "1
    // imported" on standard output.
    const Run back = run({QStringLiteral("import"), QStringLiteral("--user"), QStringLiteral("Ann Lee"),
                          events, contacts, passwords, QStringLiteral("--data-dir"), data_->dir.path()},
                         "s3cret pass\n");
    QCOMPARE(back.code, 0);
    QVERIFY2(back.err.isEmpty(), back.err.constData());
    QCOMPARE(back.out.count("1 imported"), 3);
    const UserData anns(data_->db(), ann);
    // Ann had no reminders before, so exactly one means the event came in once.
    QCOMPARE(anns.list(R::table).size(), 1);
    QCOMPARE(anns.list(R::table).first().value(R::Reminder).toString(), QStringLiteral("Ann's birthday"));
    QCOMPARE(anns.list(R::table).first().value(R::Type).toInt(), 5);
    QCOMPARE(anns.list(A::table).first().value(A::Mobile).toString(), QStringLiteral("555-0199"));
    // Sealed under Ann's key, and what Bob had.
    auto annKey = std::move(login.unlock(ann, QStringLiteral("s3cret pass"))->key);
    const Record entry = anns.list(P::table).first();
    QCOMPARE(entry.value(P::Title).toString(), QStringLiteral("Bank, \"main\""));
    // The stored value is not the plain password, so the import sealed it; revealing it with Ann's
    // key gives back Bob's password.
    QVERIFY(entry.value(P::Password).toString() != QStringLiteral("pa,ss\"word"));
    QCOMPARE(vault::reveal(annKey.get(), entry.value(P::Password)).value_or(QString()),
             QStringLiteral("pa,ss\"word"));
    // Removing the rows leaves Ann's three tables as they were, since the data directory is shared
    // with the slots that follow.
    for (const Table& table : {R::table, A::table, P::table})
        for (const Record& row : anns.list(table))
            anns.remove(table, row.id());
}

void tst_exportcommand::importIsAllOrNothing_data() {
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("says");
    // The explicit length of 16 keeps the zero bytes inside the literal; without it the array
    // would stop at the first zero.
    QTest::newRow("a binary file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                   << QByteArray("not a calendar");
    QTest::newRow("a calendar cut short")
        << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2027") << QByteArray("");
}

// One file that cannot be imported keeps every other file out too.
void tst_exportcommand::importIsAllOrNothing() {
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, says);
    // The valid contact comes first. It could only stay out if the import checks every file before
    // it writes any row.
    const QString good = writeFile(data_->path(QStringLiteral("good.vcf")), kContacts);
    const QString bad = writeFile(data_->path(QStringLiteral("bad.ics")), second);
    // The row count before the import, compared afterwards to prove the good contact was not
    // written.
    const int before = nwtest::countRows(data_->db(), QStringLiteral("AddressBook"));
    const Run done = run({QStringLiteral("import"), QStringLiteral("--user"), QStringLiteral("Ann Lee"),
                          good, bad, QStringLiteral("--data-dir"), data_->dir.path()},
                         "s3cret pass\n");
    QCOMPARE(done.code, 1);
    QCOMPARE(done.err.count('\n'), 1);
    QVERIFY2(done.err.contains(says), done.err.constData());
    // Nothing is reported as imported on standard output when the import fails.
    QVERIFY2(done.out.isEmpty(), done.out.constData());
    QCOMPARE(nwtest::countRows(data_->db(), QStringLiteral("AddressBook")), before);
}

// What the dialogs ask, the command line is told beforehand; without it a
// second import of the same file imports nothing.
void tst_exportcommand::duplicatesWaitForAnAnswer() {
    const QString file = writeFile(data_->path(QStringLiteral("dentist.ics")), kCalendar);
    // Ann imports the same calendar file each time, with any extra options put last.
    auto import = [&](const QStringList& more) {
        return run(QStringList{QStringLiteral("import"), QStringLiteral("--user"),
                               QStringLiteral("Ann Lee"), file, QStringLiteral("--data-dir"),
                               data_->dir.path()} +
                       more,
                   "s3cret pass\n");
    };
    auto count = [&] { return nwtest::countRows(data_->db(), QStringLiteral("Reminders")); };
    const int before = count();
    // The first import adds the event as one reminder.
    QCOMPARE(import({}).code, 0);
    QCOMPARE(count(), before + 1);
    // Importing the same event again finds a duplicate. With no answer given, it exits with 1,
    // names --on-duplicate and adds nothing.
    const Run asked = import({});
    QCOMPARE(asked.code, 1);
    QVERIFY2(asked.err.contains("--on-duplicate"), asked.err.constData());
    QCOMPARE(count(), before + 1);
    // With skip, the run succeeds, reports the skipped event and leaves the count as it was.
    const Run skipped = import({QStringLiteral("--on-duplicate"), QStringLiteral("skip")});
    QCOMPARE(skipped.code, 0);
    QVERIFY2(skipped.out.contains("1 skipped"), skipped.out.constData());
    QCOMPARE(count(), before + 1);
    // With add, the duplicate goes in as a second reminder.
    QCOMPARE(import({QStringLiteral("--on-duplicate"), QStringLiteral("add")}).code, 0);
    QCOMPARE(count(), before + 2);
}

QTEST_MAIN(tst_exportcommand)
#include "tst_exportcommand.moc"
