// `nookwell export` as cron runs it: the real program, a password on
// standard input, exit codes and standard error.
#include "data/Passwords.h"
#include "diaries/store/DailyDiaryStore.h"
#include "support/TempData.h"

#include <QDir>
#include <QProcess>
#include <QTest>

using namespace nw;

namespace {

QStringList words(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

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

private:
    Run run(const QStringList& arguments, const QByteArray& input);
    QStringList exportTo(const QString& file, const QStringList& more = {}) const;
    std::unique_ptr<nwtest::TempData> data_;
};

void tst_exportcommand::initTestCase() {
    data_ = std::make_unique<nwtest::TempData>();
    const Login login(data_->db());
    const qint64 ann = login.signUp(QStringLiteral("Ann Lee"), QStringLiteral("s3cret pass"));
    login.signUp(QStringLiteral("Bob"), QStringLiteral("other"));
    DailyDiaryStore(UserData(data_->db(), ann))
        .save(QDate(2026, 3, 4), {QStringLiteral("Walked by the river"), QString(), 2});
}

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
    program.closeWriteChannel();
    if (!program.waitForFinished(120000))
        return {};
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput(), program.readAllStandardError()};
}

QStringList tst_exportcommand::exportTo(const QString& file, const QStringList& more) const {
    return QStringList{QStringLiteral("export"), QStringLiteral("--user"), QStringLiteral("Ann Lee"),
                       QStringLiteral("--what"), QStringLiteral("daily"), QStringLiteral("--format"),
                       QFileInfo(file).suffix(), QStringLiteral("--output"), file,
                       QStringLiteral("--data-dir"), data_->dir.path()} +
           more;
}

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
    QFile::remove(file);
    const Run done = run(exportTo(file), input);
    QCOMPARE(done.code, code);
    QVERIFY2(done.out.isEmpty(), done.out.constData());
    if (code == 0) {
        QVERIFY2(done.err.isEmpty(), done.err.constData());
        QFile book(file);
        QVERIFY(book.open(QIODevice::ReadOnly));
        QVERIFY(book.readAll().contains("Walked by the river"));
    } else {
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
    for (QString& word : command)
        word = QLatin1Char('\'') + word + QLatin1Char('\'');
    QProcess terminal;
    terminal.setProcessChannelMode(QProcess::MergedChannels);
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
    QVERIFY2(!shown.contains("s3cret"), shown.constData());
    QVERIFY(QFile::exists(file));
}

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
    QTest::newRow("a day that is no date")
        << base + words({"--what", "daily", "--format", "txt", "--from", "2026-01-01"})
        << QByteArray("--from");
    QTest::newRow("days the wrong way round")
        << base + words({"--what", "daily", "--format", "txt", "--from", "02/01/2026", "--to",
                              "01/01/2026"})
        << QByteArray("--from");
    QTest::newRow("unknown option") << base + words({"--colour", "red"}) << QByteArray("colour");
}

void tst_exportcommand::badChoicesSayWhy() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, says);
    const Run done = run(arguments + QStringList{QStringLiteral("--data-dir"), data_->dir.path()},
                         "s3cret pass\n");
    QCOMPARE(done.code, 1);
    QCOMPARE(done.err.count('\n'), 1);
    QVERIFY2(done.err.contains(says), done.err.constData());
}

void tst_exportcommand::helpDocumentsTheCommand() {
    const Run done = run({QStringLiteral("export"), QStringLiteral("--help")}, {});
    QCOMPARE(done.code, 0);
    for (const char* option : {"--user", "--what", "--from", "--to", "--format", "--output",
                               "--data-dir", "--server", "daily, freeform, pages, public or all"})
        QVERIFY2(done.out.contains(option), option);
    QVERIFY(run({QStringLiteral("--help")}, {}).out.contains("export"));
}

QTEST_MAIN(tst_exportcommand)
#include "tst_exportcommand.moc"
