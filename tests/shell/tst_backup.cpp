/*
 * Tests the database backup in several ways: a copy made in steps from a live database while
 * another connection writes, replacing an existing target, and cancelling through the progress
 * callback. It also drives the backup button on the right bar, with the save dialog and message
 * boxes answered and recorded by test helpers. Further tests check that the database, its
 * companion files and the lock file are refused as targets, whether named directly, through a link
 * or through a linked folder. The last test checks that a database whose folder is removed is
 * noticed and can still be saved elsewhere. Each test builds its own temporary data folder through
 * TempData.
 */
#include "data/AppPaths.h"
#include "data/Backup.h"
#include "data/Database.h"
#include "data/Tables.h"
#include "shell/DataFileWatch.h"
#include "shell/RightBar.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

using namespace nw;

namespace {

// 120 rows of 4000 bytes each add about 480 KB of blobs, so a copy of only a few pages per step
// takes many steps.
constexpr int kRows = 120;

// Fills the database so a copy takes many steps.
void addProbeRows(Database& db) {
    db.execScript(QStringLiteral("CREATE TABLE Probe (ID INTEGER PRIMARY KEY, Body BLOB)"));
    // All inserts share one transaction and become visible together at t.commit().
    Transaction t(db);
    auto insert = db.prepare(QStringLiteral("INSERT INTO Probe (Body) VALUES (?)"));
    for (int i = 0; i < kRows; ++i) {
        // Each body repeats one letter, cycling through a to z; for example, i = 26 gives 'a'
        // again.
        insert.bind(1, QByteArray(4000, char('a' + i % 26)));
        insert.run();
        // Resetting lets the same prepared statement be bound and run again on the next pass.
        insert.reset();
    }
    t.commit();
}

QStringList entries(const QString& folder) {
    // Hidden and system entries are listed too, so a stray journal, log or temporary file left
    // beside a copy is counted.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Opens a finished copy through its own connection, apart from the source database, to inspect
// what it holds.
struct Copy {
    explicit Copy(const QString& path) : db(Database::open(path, false)) {}
    // Returns the first column of the first row as text, or a null string when the query yields no
    // row.
    QString text(const QString& sql) {
        auto st = db->prepare(sql);
        return st.next() ? st.value(0).toString() : QString();
    }
    std::unique_ptr<Database> db;
};

} // namespace

class tst_backup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyIsConsistentWhileAnotherConnectionWrites();
    void copyReplacesAnOlderOne();
    void cancelledCopyLeavesNothing();
    void cancelledDialogDoesNothing();
    void failureNamesTheReason_data();
    void failureNamesTheReason();
    void successNamesThePath();
    void databaseAndItsCompanionsAreNeverTargets_data();
    void databaseAndItsCompanionsAreNeverTargets();
    void removedDatabaseIsNoticedAndCanBeSaved();
};

// The copy must hold exactly the rows committed by the time it finishes: the row committed
// half-way is in it, and the row left uncommitted is not.
void tst_backup::copyIsConsistentWhileAnotherConnectionWrites() {
    nwtest::TempData data;
    addProbeRows(data.db());
    auto other = Database::open(data.path(QStringLiteral("data.mdb")), false);
    auto insert = [&other](const char* body) {
        auto st = other->prepare(QStringLiteral("INSERT INTO Probe (Body) VALUES (?)"));
        st.bind(1, QString::fromLatin1(body));
        st.run();
    };
    // The write lock taken here keeps "pending" uncommitted when the backup starts.
    other->execScript(QStringLiteral("BEGIN IMMEDIATE"));
    insert("pending");

    const QString target = data.path(QStringLiteral("copy.mdb"));
    Backup backup(data.db(), target);
    // Four pages per step splits the copy into many steps, so the writer can act between them.
    backup.setPagesPerStep(4);
    int steps = 0;
    backup.setProgress([&](qint64 done, qint64 total) {
        // On the third progress call the other connection commits "pending" and opens a new
        // transaction for "half-written".
        if (++steps == 3) {
            // Half-way: the writer commits one row and starts on another.
            other->execScript(QStringLiteral("COMMIT"));
            other->execScript(QStringLiteral("BEGIN IMMEDIATE"));
            insert("half-written");
        }
        // A true result lets the copy go on; the cancellation test below returns false instead.
        return done <= total;
    });
    QVERIFY2(backup.run(), qPrintable(backup.errorString()));
    // More than three steps shows that the commit happened while the copy was still running.
    QVERIFY(steps > 3);
    // Rolling back also keeps "half-written" out of the source.
    other->execScript(QStringLiteral("ROLLBACK"));

    Copy copy(target);
    QCOMPARE(copy.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(copy.text(QStringLiteral("SELECT COUNT(*) FROM Probe")).toInt(), kRows + 1);
    QCOMPARE(copy.text(QStringLiteral("SELECT COUNT(*) FROM Probe WHERE Body = 'pending'")),
             QStringLiteral("1"));
    QCOMPARE(copy.text(QStringLiteral("SELECT COUNT(*) FROM Probe WHERE Body = 'half-written'")),
             QStringLiteral("0"));
    // One self-contained file: no write-ahead log needed beside it.
    QCOMPARE(copy.text(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    // The filter keeps every name containing copy.mdb, so a leftover copy.mdb-wal or
    // copy.mdb-journal would lengthen the list.
    QCOMPARE(entries(data.dir.path()).filter(QStringLiteral("copy.mdb")),
             QStringList{QStringLiteral("copy.mdb")});
}

void tst_backup::copyReplacesAnOlderOne() {
    nwtest::TempData data;
    addProbeRows(data.db());
    const QString target = data.path(QStringLiteral("Data.mdb"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old target is not even a database, so a count of exactly kRows shows it was fully
        // replaced.
        old.write("an older copy that is not even a database");
    }
    Backup backup(data.db(), target);
    QVERIFY2(backup.run(), qPrintable(backup.errorString()));
    Copy copy(target);
    QCOMPARE(copy.text(QStringLiteral("SELECT COUNT(*) FROM Probe")).toInt(), kRows);
}

void tst_backup::cancelledCopyLeavesNothing() {
    nwtest::TempData data;
    addProbeRows(data.db());
    // An empty folder of its own means any leftover file at all, final or temporary, is caught.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("Data.mdb"));
    Backup backup(data.db(), target);
    backup.setPagesPerStep(2);
    // The callback returns false once done reaches 10, which makes run() fail with wasCancelled()
    // set.
    backup.setProgress([](qint64 done, qint64) { return done < 10; });
    QVERIFY(!backup.run());
    QVERIFY(backup.wasCancelled());
    QCOMPARE(entries(folder.path()), QStringList());
}

void tst_backup::cancelledDialogDoesNothing() {
    nwtest::TempData data;
    nwtest::MessageAnswers messages;
    // An empty answer plays a dismissed save dialog; afterwards no message may appear and no file
    // may change.
    nwtest::FileAnswer answer({});
    const QStringList before = entries(data.dir.path());
    QMdiArea area;
    RightBar bar(data.db(), &area);
    bar.findChild<QPushButton*>(QStringLiteral("cmdBackup"))->click();
    QCOMPARE(answer.requests.size(), 1);
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(entries(data.dir.path()), before);
}

void tst_backup::failureNamesTheReason_data() {
    QTest::addColumn<QString>("target");   // relative to the test folder
    QTest::addColumn<QString>("readOnly"); // a folder made read-only first
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << "locked/Data.mdb"
                                      << "locked"
                                      << "cannot be written to";
    QTest::newRow("missing folder") << "nowhere/Data.mdb"
                                    << ""
                                    << "does not exist";
    QTest::newRow("target is a folder") << "box"
                                        << ""
                                        << "is a folder";
}

void tst_backup::failureNamesTheReason() {
    QFETCH(QString, target);
    QFETCH(QString, readOnly);
    QFETCH(QString, reason);
    nwtest::TempData data;
    QTemporaryDir folder;
    // Both folders always exist; "box" is the target in the third row, and "locked" is made
    // read-only only in the first.
    QDir(folder.path()).mkdir(QStringLiteral("locked"));
    QDir(folder.path()).mkdir(QStringLiteral("box"));
    if (!readOnly.isEmpty()) {
        const QString path = folder.filePath(readOnly);
        // The owner keeps read and search rights but loses write.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(path + QStringLiteral("/probe"));
        // Some users, such as root, can write despite the permissions, so the test is skipped when
        // the probe file can be created.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("This user may write into read-only folders.");
        }
    }
    const QStringList before = entries(folder.path() + QStringLiteral("/locked"));

    nwtest::MessageAnswers messages;
    nwtest::FileAnswer answer(folder.filePath(target));
    QMdiArea area;
    RightBar bar(data.db(), &area);
    bar.findChild<QPushButton*>(QStringLiteral("cmdBackup"))->click();

    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.first().icon, QMessageBox::Critical);
    const QString text = messages.messages.first().text;
    QVERIFY2(text.contains(reason), qPrintable(text));
    // The message must name the target with native separators, as the user typed it.
    QVERIFY2(text.contains(QDir::toNativeSeparators(folder.filePath(target))), qPrintable(text));
    QCOMPARE(entries(folder.path() + QStringLiteral("/locked")), before);
    // A target that is a folder must not get a file written inside it.
    QCOMPARE(entries(folder.path() + QStringLiteral("/box")), QStringList());
    // Write permission is restored so the temporary folder can be deleted.
    QFile::setPermissions(folder.filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_backup::successNamesThePath() {
    nwtest::TempData data;
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("My Backup.mdb"));
    nwtest::MessageAnswers messages;
    nwtest::FileAnswer answer(target);
    QMdiArea area;
    RightBar bar(data.db(), &area);
    bar.findChild<QPushButton*>(QStringLiteral("cmdBackup"))->click();

    QCOMPARE(answer.requests.size(), 1);
    const FileRequest request = answer.requests.first();
    QCOMPARE(request.kind, FileRequest::Save);
    // The dialog proposes Data.mdb in the home folder.
    QCOMPARE(request.proposed, QDir::homePath() + QStringLiteral("/Data.mdb"));
    QCOMPARE(request.filter, QStringLiteral("MS Access Files (*.MDB *.mdb);;All Files (*)"));

    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages.first().icon, QMessageBox::Information);
    QCOMPARE(messages.messages.first().text,
             QStringLiteral("The backup was saved to %1.").arg(QDir::toNativeSeparators(target)));
    // Only the copy itself may appear, with no log or journal beside it.
    QCOMPARE(entries(folder.path()), QStringList{QStringLiteral("My Backup.mdb")});
    Copy copy(target);
    QCOMPARE(copy.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void tst_backup::databaseAndItsCompanionsAreNeverTargets_data() {
    QTest::addColumn<QString>("target"); // in the data folder
    QTest::addColumn<QString>("linkTo"); // when not empty, target is a link to this
    QTest::newRow("the database") << "data.mdb"
                                  << "";
    QTest::newRow("its write-ahead log") << "data.mdb-wal"
                                         << "";
    QTest::newRow("its shared memory") << "data.mdb-shm"
                                       << "";
    QTest::newRow("a rollback journal not there yet") << "data.mdb-journal"
                                                      << "";
    QTest::newRow("the lock file") << "nookwell.lock"
                                   << "";
    QTest::newRow("a link to the log") << "innocent.mdb"
                                       << "data.mdb-wal";
    // b.mdb is made a link to the lock file below, so this is a chain of two links.
    QTest::newRow("a link to a link to the lock") << "a.mdb"
                                                  << "b.mdb";
    // alias is made a link to the data folder itself, so this path reaches the real log under
    // another name.
    QTest::newRow("the log through a linked folder") << "alias/data.mdb-wal"
                                                     << "";
}

void tst_backup::databaseAndItsCompanionsAreNeverTargets() {
    QFETCH(QString, target);
    QFETCH(QString, linkTo);
    nwtest::TempData data;
    // Logging in adds the one Users row that is counted at the end.
    data.logInAs(QStringLiteral("Ann"));
    {
        QFile lock(data.path(AppPaths::lockFileName()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock uses the same three lines a running program writes: process number, program and
        // host.
        lock.write("4242\nnookwell\nhost\n");
    }
    QFile::link(data.dir.path(), data.path(QStringLiteral("alias")));
    QFile::link(data.path(AppPaths::lockFileName()), data.path(QStringLiteral("b.mdb")));
    if (!linkTo.isEmpty())
        QVERIFY(QFile::link(data.path(linkTo), data.path(target)));
    // Records whether the log exists, so the refused run can be checked for neither creating nor
    // deleting it.
    const QByteArray walBefore = QFile(data.path(QStringLiteral("data.mdb-wal"))).exists()
                                     ? QByteArray("exists")
                                     : QByteArray();

    Backup backup(data.db(), data.path(target));
    QVERIFY(!backup.run());
    QVERIFY2(backup.errorString().contains(QStringLiteral("files Nookwell keeps")),
             qPrintable(backup.errorString()));
    // A refused run must not leave a rollback journal beside the database.
    QVERIFY(!QFile::exists(data.path(QStringLiteral("data.mdb-journal"))));
    QCOMPARE(QFile(data.path(QStringLiteral("data.mdb-wal"))).exists() ? QByteArray("exists")
                                                                       : QByteArray(),
             walBefore);
    // Everything is still there for the next start.
    data.db().execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    auto again = Database::open(data.path(QStringLiteral("data.mdb")), false);
    auto users = again->prepare(QStringLiteral("SELECT COUNT(*) FROM Users"));
    QVERIFY(users.next());
    QCOMPARE(users.value(0).toInt(), 1);
}

void tst_backup::removedDatabaseIsNoticedAndCanBeSaved() {
    nwtest::TempData data;
    data.logInAs(QStringLiteral("Ann"));
    const UserData rows = data.session().data();
    rows.add(tbl::Business::table, {{tbl::Business::Title, QStringLiteral("kept")}});
    // The first check passes while the file is still in place.
    DataFileWatch watch(data.db(), [] { return nullptr; });
    QVERIFY(watch.check());

    // The whole data folder goes while the program runs.
    const QString folder = data.dir.path();
    // The folder is removed while the connection to it stays open.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(!data.db().fileIntact());
    // A save into the removed file must throw FileGone rather than report success.
    try {
        rows.add(tbl::Business::table, {{tbl::Business::Title, QStringLiteral("lost")}});
        QFAIL("a save into a removed file was reported as done");
    } catch (const DbError& e) {
        QCOMPARE(e.kind(), DbError::Kind::FileGone);
    }

    // The person is told once and saves a backup that holds every row.
    QTemporaryDir elsewhere;
    const QString copyPath = elsewhere.filePath(QStringLiteral("rescue.mdb"));
    // Answering Yes accepts the warning's offer, and the file answer supplies where the copy goes.
    nwtest::MessageAnswers messages(QMessageBox::Yes);
    nwtest::FileAnswer answer(copyPath);
    // Both checks report the problem, yet only two messages appear, so the warning is shown once
    // and the second check does not repeat it.
    QVERIFY(!watch.check());
    QVERIFY(!watch.check());
    QCOMPARE(messages.messages.size(), 2); // the warning, then where the copy went
    QVERIFY(messages.messages.first().text.contains(QStringLiteral("removed or replaced")));
    QCOMPARE(messages.messages.last().icon, QMessageBox::Information);
    Copy copy(copyPath);
    // The rescued copy still holds the row added before the removal, together with the user row.
    QCOMPARE(copy.text(QStringLiteral("SELECT Title FROM Business")), QStringLiteral("kept"));
    QCOMPARE(copy.text(QStringLiteral("SELECT COUNT(*) FROM Users")), QStringLiteral("1"));
}

// QTEST_MAIN provides the application object that the right bar's widgets need.
QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
