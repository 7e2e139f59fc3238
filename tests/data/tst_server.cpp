// The data layer on a household server: what differs from data.mdb.
#include "data/Backup.h"
#include "data/DataChoice.h"
#include "data/DataFile.h"
#include "data/MoveData.h"
#include "data/Passwords.h"
#include "data/PgDatabase.h"
#include "data/Records.h"
#include "data/Schema.h"
#include "data/SearchIndex.h"
#include "data/Settings.h"
#include "data/Vault.h"
#include "support/TempData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace nw;
using namespace Qt::StringLiterals;

namespace {

QStringList serverColumns(Database& db, const QString& table) {
    auto st = db.prepare(u"SELECT column_name, data_type FROM information_schema.columns "
                         u"WHERE table_schema = current_schema() AND table_name = ? "
                         u"ORDER BY ordinal_position"_s);
    st.bind(1, table);
    QStringList columns;
    while (st.next())
        columns << st.value(0).toString() + u' ' + st.value(1).toString();
    return columns;
}

QString typeOf(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::AutoNumber:
    case ColumnKind::Long:
    case ColumnKind::Short:
    case ColumnKind::YesNo:
    case ColumnKind::Version:
        return u"bigint"_s;
    case ColumnKind::Bytes:
        return u"bytea"_s;
    case ColumnKind::Text:
    case ColumnKind::DateValue:
        return u"text"_s;
    }
    return {};
}

} // namespace

class tst_server : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void placeholdersAreNumberedOutsideQuotes();
    void everyTableAndColumnAsDeclared();
    void reopeningChangesNothing();
    void foreignOrNewerDatabasesAreRefusedUnchanged_data();
    void foreignOrNewerDatabasesAreRefusedUnchanged();
    void aDroppedConnectionIsMadeAgainOutsideATransaction();
    void unreachableServerSaysSo();
    void aTypedPasswordReachesTheServer_data();
    void aTypedPasswordReachesTheServer();
    void aLongStatementIsEndedByTheServer();
    void aServerThatStopsAnsweringIsAnError_data();
    void aServerThatStopsAnsweringIsAnError();
    void choosingTheData();
    void everyTableMovesToTheServerAsItIs();
    void aServerWithUsersIsNeverMergedInto();
    void aBackupIsTheServersOwnDump();
    void aServerIsTestedWithoutChangingIt();
    void theServersClockIsReadInLocalTime();
    void version6IndexKeepsItsWordsAlone();
};

void tst_server::init() {
    const QByteArray test(QTest::currentTestFunction());
    if (!nwtest::onServer() && test != "placeholdersAreNumberedOutsideQuotes" &&
        test != "choosingTheData")
        QSKIP("Runs against a test server only.");
}

void tst_server::placeholdersAreNumberedOutsideQuotes() {
    QCOMPARE(
        numberedParameters(u"SELECT \"a?\" FROM t WHERE x = ? AND y = '?''?' AND z IN (?, ?)"_s),
        QByteArray("SELECT \"a?\" FROM t WHERE x = $1 AND y = '?''?' AND z IN ($2, $3)"));
}

void tst_server::everyTableAndColumnAsDeclared() {
    nwtest::TempData data;
    for (const Table& table : schema::tables()) {
        QStringList expected;
        for (const Column& c : table.columns)
            expected << c.text() + u' ' + typeOf(c.kind);
        QCOMPARE(serverColumns(data.db(), table.text()), expected);
    }
    // A moved row keeps its ID; a new one is numbered by the server.
    auto st =
        data.db().prepare(u"SELECT is_identity, identity_generation FROM "
                          u"information_schema.columns WHERE table_schema = "
                          u"current_schema() AND table_name = 'Users' AND column_name = 'ID'"_s);
    QVERIFY(st.next());
    QCOMPARE(st.value(0).toString(), u"YES"_s);
    QCOMPARE(st.value(1).toString(), u"BY DEFAULT"_s);
    QCOMPARE(schema::version(data.db()), schema::kVersion);
}

void tst_server::reopeningChangesNothing() {
    const QString info = nwtest::emptyServerDatabase();
    const qint64 user = [&] {
        auto db = openServer(info);
        return UserAccounts(*db).add(u"Ann"_s, u"x"_s);
    }();
    auto again = openServer(info);
    QCOMPARE(schema::version(*again), schema::kVersion);
    QCOMPARE(UserAccounts(*again).list().size(), 1);
    QCOMPARE(UserAccounts(*again).list().first().id, user);
    QVERIFY(schema::refusal(schema::readFacts(*again)).isEmpty());
}

void tst_server::foreignOrNewerDatabasesAreRefusedUnchanged_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another program's table")
        << u"CREATE TABLE orders (id INT)"_s << u"another program's data (table \"orders\")"_s;
    QTest::newRow("ours and another's")
        << u"#ours; CREATE TABLE \"Extra\" (id INT)"_s << u"also holds another program's data"_s;
    QTest::newRow("newer version") << u"#ours; UPDATE \"NookwellSchema\" SET \"Version\" = 99"_s
                                   << u"written by a newer version of Nookwell (data version 99"_s;
    QTest::newRow("another program's mark")
        << u"#ours; UPDATE \"NookwellSchema\" SET \"Application\" = 1"_s
        << u"belongs to another program"_s;
}

void tst_server::foreignOrNewerDatabasesAreRefusedUnchanged() {
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    const QString info = nwtest::emptyServerDatabase();
    if (setup.startsWith(u"#ours; "_s)) {
        openServer(info);
        setup = setup.mid(7);
    }
    auto raw = Database::connect(info);
    raw->execScript(setup);
    const auto before = schema::readFacts(*raw);
    try {
        openServer(info);
        QFAIL("opened");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    const auto after = schema::readFacts(*raw);
    QCOMPARE(after.version, before.version);
    QCOMPARE(after.objects.size(), before.objects.size());
}

void tst_server::aDroppedConnectionIsMadeAgainOutsideATransaction() {
    nwtest::TempData data;
    const qint64 ann = data.logInAs(u"Ann"_s);
    Database& db = data.db();
    const auto dropConnection = [&db] {
        auto pid = db.prepare(u"SELECT pg_backend_pid()"_s);
        QVERIFY(pid.next());
        auto other = Database::connect(nwtest::emptyServerDatabaseInfo());
        auto kill = other->prepare(u"SELECT pg_terminate_backend(?)"_s);
        kill.bind(1, pid.value(0));
        QVERIFY(kill.next());
        QTest::qWait(100);
    };
    // Inside a save the work is gone with the connection: reported, not
    // taken for saved.
    try {
        Transaction tx(db);
        dropConnection();
        data.session().data().add(tbl::Notes::table, {{tbl::Notes::Note, u"lost?"_s}});
        tx.commit();
        QFAIL("saved");
    } catch (const DbError& e) {
        QCOMPARE(e.kind(), DbError::Kind::Connection);
    }
    // The next save connects again and lands, also when the connection
    // dropped while nothing was being done.
    dropConnection();
    data.session().data().add(tbl::Notes::table, {{tbl::Notes::Note, u"kept"_s}});
    const QList<Record> notes = data.session().data().list(tbl::Notes::table);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(*notes.first().text(tbl::Notes::Note), u"kept"_s);
    QCOMPARE(UserAccounts(db).list().first().id, ann);
    // The new connection waits for locks and ends long statements as the
    // old one did.
    auto wait = db.prepare(u"SHOW lock_timeout"_s);
    QVERIFY(wait.next());
    QCOMPARE(wait.value(0).toString(), u"5s"_s);
    auto statement = db.prepare(u"SHOW statement_timeout"_s);
    QVERIFY(statement.next());
    QCOMPARE(statement.value(0).toString(), u"6s"_s);
}

void tst_server::unreachableServerSaysSo() {
    try {
        Database::connect(u"postgresql://nookwell@/nowhere?host=/nonexistent-folder"_s);
        QFAIL("connected");
    } catch (const DbError& e) {
        QCOMPARE(e.kind(), DbError::Kind::Connection);
        QVERIFY2(e.message().startsWith(u"The household server cannot be reached"_s),
                 qPrintable(e.message()));
    }
}

void tst_server::aTypedPasswordReachesTheServer_data() {
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("right");
    QTest::newRow("the right one") << true << true;
    QTest::newRow("a wrong one") << true << false;
    QTest::newRow("none") << false << false;
}

// The test server trusts every role but this one: what is typed at the
// prompt must reach the server, on the first connection and on one made
// again.
void tst_server::aTypedPasswordReachesTheServer() {
    QFETCH(bool, given);
    QFETCH(bool, right);
    const nwtest::PasswordServer server = nwtest::passwordServer();
    const QString typed = given ? (right ? server.password : server.password + u'x') : QString();
    try {
        auto raw = Database::connect(server.info, typed);
        QVERIFY2(right, "connected");
        raw->execScript(u"DROP SCHEMA public CASCADE; CREATE SCHEMA public"_s);
        auto db = openServer(server.info, typed);
        auto who = db->prepare(u"SELECT current_user, pg_backend_pid()"_s);
        QVERIFY(who.next());
        QCOMPARE(who.value(0).toString(), u"nookwell_pw"_s);
        auto end = raw->prepare(u"SELECT pg_terminate_backend(?)"_s);
        end.bind(1, who.value(1));
        QVERIFY(end.next());
        QTest::qWait(100);
        UserAccounts(*db).add(u"Ann"_s, u"x"_s); // on a new connection
        QCOMPARE(UserAccounts(*db).list().size(), 1);
        // A backup's pg_dump logs in with it too, handed a password file of
        // its own rather than its environment.
        QTemporaryDir folder;
        Backup backup(*db, folder.filePath(u"household.dump"_s));
        QVERIFY2(backup.run(), qPrintable(backup.errorString()));
    } catch (const DbError& e) {
        QVERIFY2(!right, qPrintable(e.message()));
        // The kind that makes the program ask for it (again).
        QCOMPARE(e.kind(), DbError::Kind::PasswordNeeded);
        QVERIFY2(e.message().startsWith(u"The household server did not accept the password: "_s),
                 qPrintable(e.message()));
    }
}

// A statement that runs too long on a server that works is ended by the
// server itself, as a failed statement: the connection stays.
void tst_server::aLongStatementIsEndedByTheServer() {
    nwtest::TempData data;
    auto& db = dynamic_cast<PgDatabase&>(data.db());
    db.setAnswerTimeout(300);
    const auto backend = [&db] {
        auto st = db.prepare(u"SELECT pg_backend_pid()"_s);
        return st.next() ? st.value(0).toLongLong() : 0;
    };
    const qint64 before = backend();
    try {
        db.prepare(u"SELECT pg_sleep(5)"_s).next();
        QFAIL("slept");
    } catch (const DbError& e) {
        QCOMPARE(e.kind(), DbError::Kind::Other);
        QVERIFY2(e.message().contains(u"statement timeout"_s), qPrintable(e.message()));
    }
    QCOMPARE(backend(), before);
    // Long work (an upgrade, a move, the index made anew) waits as long as
    // its statements take, then the limit is back.
    {
        const LongWork longWork(db);
        QVERIFY(db.prepare(u"SELECT pg_sleep(1)"_s).next());
    }
    QCOMPARE(db.answerTimeout(), 300);
    QVERIFY_THROWS_EXCEPTION(DbError, db.prepare(u"SELECT pg_sleep(1)"_s).next());
}

void tst_server::aServerThatStopsAnsweringIsAnError_data() {
    QTest::addColumn<bool>("saving");
    QTest::newRow("while idle") << false;
    QTest::newRow("while saving") << true;
}

void tst_server::aServerThatStopsAnsweringIsAnError() {
    QFETCH(bool, saving);
    namespace N = tbl::Notes;
    nwtest::TempData data;
    data.logInAs(u"Ann"_s);
    auto& db = dynamic_cast<PgDatabase&>(data.db());
    db.setAnswerTimeout(1000);
    const UserData& notes = data.session().data();
    {
        std::optional<Transaction> save;
        if (saving) {
            save.emplace(db);
            notes.add(N::table, {{N::Note, u"half way"_s}});
        }
        nwtest::StoppedServer stopped(db);
        try {
            notes.add(N::table, {{N::Note, u"lost"_s}});
            QFAIL(stopped.freed() ? "answered once the server went on" : "saved");
        } catch (const DbError& e) {
            QVERIFY(!stopped.freed());
            QCOMPARE(e.kind(), DbError::Kind::Connection);
            QCOMPARE(e.message(),
                     u"The household server is not answering; your typed text is kept."_s);
        }
    }
    // The server goes on; the next statement connects anew, with the same
    // timeouts, and what was cut off never arrives.
    notes.add(N::table, {{N::Note, u"kept"_s}});
    const QList<Record> stored = notes.list(N::table);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(*stored.first().text(N::Note), u"kept"_s);
    auto timeout = db.prepare(u"SHOW statement_timeout"_s);
    QVERIFY(timeout.next());
    QCOMPARE(timeout.value(0).toString(), u"1s"_s);
}

void tst_server::choosingTheData() {
    nwtest::TempData data; // settings of its own
    // The command line wins, --local asks for data.mdb, else what was kept.
    QVERIFY(datachoice::keep(u"postgresql://ann:s3cret@home:5433/nw"_s));
    const QString kept = Settings::householdServer();
    QVERIFY2(!kept.contains(u"s3cret"_s), qPrintable(kept));
    QCOMPARE(parseServer(kept)->identity, u"ann@home:5433/nw"_s);
    QCOMPARE(parseServer(u"postgresql://ann:s3cret@home:5433/nw"_s)->identity,
             u"ann@home:5433/nw"_s);
    QVERIFY(parseServer(u"postgresql://ann:s3cret@home:5433/nw"_s)->hasPassword);
    QCOMPARE(datachoice::chosenServer(false, {}, false), kept);
    QCOMPARE(datachoice::chosenServer(false, {}, true), QString());
    QCOMPARE(datachoice::chosenServer(true, u" host=x "_s, true), u"host=x"_s);
    QVERIFY(datachoice::keep({}));
    QCOMPARE(datachoice::chosenServer(false, {}, false), QString());
    // A start on the new choice drops this start's own.
    const QStringList args{u"nookwell"_s, u"--server"_s,   u"host=a"_s, u"--data-dir"_s, u"/d"_s,
                           u"--local"_s,  u"--server=b"_s, u"-style"_s, u"fusion"_s};
    QCOMPARE(datachoice::withoutChoice(args),
             (QStringList{u"nookwell"_s, u"--data-dir"_s, u"/d"_s, u"-style"_s, u"fusion"_s}));
    QVERIFY(!datachoice::check(u"  "_s, {}).usable);
    QVERIFY(!datachoice::check(u"postgresql://[bad"_s, {}).usable);
}

void tst_server::aServerIsTestedWithoutChangingIt() {
    const QString info = nwtest::emptyServerDatabase();
    datachoice::ServerCheck found = datachoice::check(info, {});
    QVERIFY2(found.usable, qPrintable(found.message));
    QVERIFY2(found.message.contains(u"empty"_s), qPrintable(found.message));
    auto raw = Database::connect(info);
    QVERIFY(schema::readFacts(*raw).objects.isEmpty()); // tested, not made ours
    UserAccounts(*openServer(info)).add(u"Ann"_s, u"x"_s);
    found = datachoice::check(info, {});
    QCOMPARE(found.message, u"Connected. The household has 1 user."_s);
    raw->execScript(u"CREATE TABLE orders (id INT)"_s);
    found = datachoice::check(info, {});
    QVERIFY(!found.usable);
    QVERIFY2(found.message.contains(u"orders"_s), qPrintable(found.message));
    QVERIFY(!datachoice::check(u"host=/nonexistent-folder dbname=x"_s, {}).usable);
}

namespace {

int countRows(Database& db, const QString& table) {
    return nwtest::countRows(db, table);
}

// Every row of every table, each value as text (bytes in hex), by ID.
QStringList everyRow(Database& db) {
    QStringList rows;
    for (const Table& table : schema::tables()) {
        QStringList names;
        for (const Column& c : table.columns)
            names << u'"' + c.text() + u'"';
        auto st = db.prepare(u"SELECT "_s + names.join(u", "_s) + u" FROM \""_s + table.text() +
                             u"\" ORDER BY "_s + names.join(u", "_s));
        while (st.next()) {
            QStringList values{table.text()};
            for (int c = 0; c < st.columnCount(); ++c) {
                const QVariant v = st.value(c);
                values << (v.isNull() ? u"NULL"_s
                           : boundAs(v) == Bound::Bytes
                               ? QString::fromLatin1(v.toByteArray().toHex())
                               : v.toString());
            }
            rows << values.join(u'|');
        }
    }
    return rows;
}

} // namespace

void tst_server::everyTableMovesToTheServerAsItIs() {
    // This computer's file: the first version's sample, upgraded, with a
    // row in every table, a picture and sealed vault entries besides.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"data.mdb"_s);
    QVERIFY(QFile::copy(QStringLiteral(NOOKWELL_SCHEMA_SAMPLES "/v1.mdb"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto local = openDataFile(path);
    const qint64 bea = Login(*local).signUp(u"Bea"_s, u"bea's pw"_s);
    const auto key = std::move(Login(*local).unlock(bea, u"bea's pw"_s)->key);
    const UserData rows(*local, bea);
    namespace P = tbl::Passwords;
    const qint64 bank =
        rows.add(P::table, {{P::Title, u"Bank"_s}, {P::Password, key->seal(u"hunter2"_s)}});
    rows.add(tbl::PhotoAlbum::table, {{tbl::PhotoAlbum::Title, u"Cat"_s},
                                      {tbl::PhotoAlbum::Photo, QByteArray("\x89PNG\0\xff", 6)}});
    for (const Table& table : schema::tables()) {
        const Column* text = nullptr;
        for (const Column& c : table.columns)
            if (c.kind == ColumnKind::Text)
                text = &c;
        if (table.perUser() && text && countRows(*local, table.text()) == 0)
            rows.add(table, {{*text, u"7"_s}});
    }
    const QStringList before = everyRow(*local);
    for (const Table& table : schema::tables())
        QVERIFY2(before.join(u'\n').contains(table.text() + u'|'), qPrintable(table.text()));

    auto server = openServer(nwtest::emptyServerDatabase());
    QList<qint64> reports;
    moveToServer(*local, *server, [&](qint64 done, qint64 total) {
        reports << done;
        return done <= total;
    });
    QCOMPARE(everyRow(*server), before);
    QCOMPARE(everyRow(*local), before); // only read
    QVERIFY(reports.size() >= 2 && reports.last() == before.size());
    // The vault reads the same there; new rows are numbered after the moved.
    const auto there = Login(*server).unlock(bea, u"bea's pw"_s);
    QVERIFY(there && there->key);
    const UserData moved(*server, bea);
    QCOMPARE(there->key->open(moved.load(P::table, bank)->text(P::Password).value()), u"hunter2"_s);
    QVERIFY(moved.add(P::table, {{P::Title, u"New"_s}}) > bank);
    QVERIFY(search::isBuilt(*server)); // from what arrived
}

void tst_server::aServerWithUsersIsNeverMergedInto() {
    QTemporaryDir dir;
    auto local = openDataFile(dir.filePath(u"data.mdb"_s));
    UserAccounts(*local).add(u"Ann"_s, passwords::hash(u"x"_s));
    auto server = openServer(nwtest::emptyServerDatabase());
    // Cancelled half way: nothing arrives.
    QVERIFY_THROWS_EXCEPTION(
        DbError, moveToServer(*local, *server, [](qint64 done, qint64) { return done == 0; }));
    QCOMPARE(UserAccounts(*server).list().size(), 0);
    UserAccounts(*server).add(u"Zed"_s, u"x"_s);
    try {
        moveToServer(*local, *server);
        QFAIL("merged");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(u"does not merge"_s), qPrintable(e.message()));
    }
    QCOMPARE(UserAccounts(*server).list().size(), 1);
}

void tst_server::aBackupIsTheServersOwnDump() {
    if (Backup::serverDumpProgram().isEmpty())
        QSKIP("pg_dump is not installed.");
    nwtest::TempData data;
    data.logInAs(u"Ann"_s);
    const QString target = data.path(u"household.dump"_s);
    Backup backup(data.db(), target);
    int reports = 0;
    backup.setProgress([&reports](qint64, qint64) { return ++reports > 0; });
    QVERIFY2(backup.run(), qPrintable(backup.errorString()));
    QFile dump(target);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(dump.read(5), QByteArray("PGDMP")); // pg_dump's own format
    QCOMPARE(QFileInfo(target).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    // Cancelled: nothing is left.
    const QString cancelled = data.path(u"cancelled.dump"_s);
    Backup stopped(data.db(), cancelled);
    stopped.setProgress([](qint64, qint64) { return false; });
    QVERIFY(!stopped.run());
    QVERIFY(stopped.wasCancelled());
    QCOMPARE(stopped.errorString(), u"The backup was cancelled."_s);
    QVERIFY(!QFile::exists(cancelled));
    QCOMPARE(QDir(data.dir.path()).entryList({u"*cancelled*"_s}, QDir::Files | QDir::Hidden),
             QStringList());
}

// Whatever time zone the server's session keeps: the test server runs on
// this computer, so its clock reads as this one's.
void tst_server::theServersClockIsReadInLocalTime() {
    nwtest::TempData data;
    data.db().execScript(u"SET TIME ZONE 'Pacific/Kiritimati'"_s);
    const QDateTime before = QDateTime::currentDateTime();
    const std::optional<QDateTime> server = data.db().serverNow();
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(server);
    QCOMPARE(server->timeSpec(), Qt::LocalTime);
    QVERIFY2(*server >= before.addSecs(-1) && *server <= after.addSecs(1),
             qPrintable(server->toString(Qt::ISODateWithMs)));
}

// Last: the kind it teaches the index stays taught.
void tst_server::version6IndexKeepsItsWordsAlone() {
    namespace N = tbl::Notes;
    search::addTitled(N::table, N::ID, N::Note, {});
    const QString info = nwtest::emptyServerDatabase();
    qint64 user = 0;
    qint64 note = 0;
    {
        auto db = openServer(info);
        user = UserAccounts(*db).add(u"Ann"_s, u"x"_s);
        note = UserData(*db, user).add(N::table, {{N::Note, u"Plans for the quince"_s}});
        // As version 6 left it: each entry's text beside its words, no hash.
        db->execScript(uR"(ALTER TABLE "SearchIndex" ADD COLUMN "Title" TEXT, )"
                       uR"(ADD COLUMN "Body" TEXT; )"
                       uR"(UPDATE "SearchIndex" SET "Title" = 'Plans for the quince'; )"
                       uR"(ALTER TABLE "SearchRows" DROP COLUMN "Digest"; )"
                       uR"(ALTER TABLE "Reminders" DROP COLUMN "UID"; )"
                       uR"(ALTER TABLE "ToDo" DROP COLUMN "UID"; )"
                       uR"(ALTER TABLE "AddressBook" DROP COLUMN "UID"; )"
                       uR"(DROP TABLE "Snoozes"; DROP TABLE "DiaryTemplates"; )"
                       uR"(UPDATE "NookwellSchema" SET "Version" = 6;)"_s);
    }
    auto db = openServer(info);
    QCOMPARE(schema::version(*db), schema::kVersion);
    QCOMPARE(serverColumns(*db, u"SearchIndex"_s),
             (QStringList{u"ID bigint"_s, u"Words tsvector"_s}));
    // The words stay, found as before, the title and snippet made from the row.
    const QList<search::Hit> hits = search::find(*db, user, u"quince"_s);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().title, u"Plans for the quince"_s);
    // Saved again, the entry without a hash is indexed anew.
    UserData(*db, user).save(N::table, note, {{N::Note, u"Plans for the medlar"_s}});
    QVERIFY(search::find(*db, user, u"quince"_s).isEmpty());
    QCOMPARE(search::find(*db, user, u"medlar"_s).size(), 1);
    auto entries = db->prepare(u"SELECT COUNT(*) FROM \"SearchIndex\""_s);
    QVERIFY(entries.next());
    QCOMPARE(entries.value(0).toLongLong(), 1);
}

QTEST_GUILESS_MAIN(tst_server)
#include "tst_server.moc"
