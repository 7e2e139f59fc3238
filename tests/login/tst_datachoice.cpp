// Choosing where the data lives: the password the next start is handed,
// libpq's password file, and this computer's data moved to a server.
#include "data/DataChoice.h"
#include "data/DataFile.h"
#include "data/MoveData.h"
#include "data/Passwords.h"
#include "data/PgDatabase.h"
#include "data/Records.h"
#include "data/Settings.h"
#include "data/Vault.h"
#include "login/frmServer.h"
#include "data/modCrypt.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nw;
using namespace Qt::StringLiterals;

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void write(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

// PGPASSFILE pointing into a folder of the test's own while it lasts.
struct PasswordFileScope {
    PasswordFileScope() { qputenv("PGPASSFILE", QFile::encodeName(path())); }
    ~PasswordFileScope() { qunsetenv("PGPASSFILE"); }
    QString path() const { return dir.filePath(u".pgpass"_s); }
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

} // namespace

class tst_datachoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void aHandedPasswordIsReadOnceFromAPipe_data();
    void aHandedPasswordIsReadOnceFromAPipe();
    void aRestartHandsThePasswordOverOutsideTheEnvironment();
    void thePasswordFile_data();
    void thePasswordFile();
    void whatCannotBeKeptIsRefusedUnchanged();
    // On a test server.
    void aKeptAddressLosesItsPasswordButTheRestartGetsIt();
    void oldFormPasswordsNeverReachTheServer();
    void aRemovedUsersIdIsNeverGivenAgain();
};

void tst_datachoice::init() {
    const QByteArray test(QTest::currentTestFunction());
    const bool needsServer = test == "aKeptAddressLosesItsPasswordButTheRestartGetsIt" ||
                             test == "oldFormPasswordsNeverReachTheServer" ||
                             test == "aRemovedUsersIdIsNeverGivenAgain";
    if (needsServer && !nwtest::onServer())
        QSKIP("Runs against a test server only.");
}

void tst_datachoice::aHandedPasswordIsReadOnceFromAPipe_data() {
    QTest::addColumn<QString>("handed"); // what the variable names
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("a pipe") << u"pipe"_s << QByteArray("pass: w\xc3\xb6rd\\");
    QTest::newRow("nothing") << QString() << QByteArray();
    QTest::newRow("a file") << u"file"_s << QByteArray();
    QTest::newRow("standard input") << u"0"_s << QByteArray();
    QTest::newRow("no number") << u"three"_s << QByteArray();
}

void tst_datachoice::aHandedPasswordIsReadOnceFromAPipe() {
    QFETCH(QString, handed);
    QFETCH(QByteArray, read);
    QTemporaryDir dir;
    int fd = -1;
    if (handed == u"pipe"_s) {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        QCOMPARE(::write(ends[1], read.constData(), std::size_t(read.size())), read.size());
        ::close(ends[1]);
        fd = ends[0];
    } else if (handed == u"file"_s) {
        // A number set by hand that names a file of the user's: not read.
        write(dir.filePath(u"file"_s), "a file's secret");
        fd = ::open(QFile::encodeName(dir.filePath(u"file"_s)).constData(), O_RDONLY);
        QVERIFY(fd > 2);
    }
    if (fd >= 0)
        qputenv("NOOKWELL_PASSWORD_FD", QByteArray::number(fd));
    else if (!handed.isEmpty())
        qputenv("NOOKWELL_PASSWORD_FD", handed.toUtf8());
    else
        qunsetenv("NOOKWELL_PASSWORD_FD");

    QCOMPARE(datachoice::takeHandedPassword(), read);
    QVERIFY(!qEnvironmentVariableIsSet("NOOKWELL_PASSWORD_FD"));
    QCOMPARE(datachoice::takeHandedPassword(), QByteArray()); // once only
    if (handed == u"pipe"_s)
        QVERIFY(!isOpen(fd)); // closed once read
    if (handed == u"file"_s) {
        QVERIFY(isOpen(fd)); // not ours to close
        ::close(fd);
    }
    if (handed == u"0"_s)
        QVERIFY(isOpen(STDIN_FILENO));
}

void tst_datachoice::aRestartHandsThePasswordOverOutsideTheEnvironment() {
    // The next start is a shell here: it reads the pipe it was handed and
    // keeps the environment it was started with.
    QTemporaryDir dir;
    const QString got = dir.filePath(u"got"_s);
    const QString environFile = dir.filePath(u"environ"_s);
    const QString script =
        uR"(cat <&"$NOOKWELL_PASSWORD_FD" > '%1'; tr '\0' '\n' < /proc/$$/environ > '%2')"_s.arg(
            got, environFile);
    const QByteArray password("s3cret: typed \xc3\xa9");
    qputenv("PGPASSWORD", "the user's own");
    const pid_t child = ::fork();
    if (child == 0) {
        datachoice::startAgain("/bin/sh", {u"sh"_s, u"-c"_s, script}, password);
        ::_exit(127);
    }
    qunsetenv("PGPASSWORD");
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    QCOMPARE(contentOf(got), password);
    const QByteArray environment = '\n' + contentOf(environFile);
    QVERIFY2(!environment.contains("s3cret"), environment.constData());
    // The pipe's number only; a PGPASSWORD of the user's own stays libpq's.
    QVERIFY2(QRegularExpression(u"\nNOOKWELL_PASSWORD_FD=[0-9]+\n"_s)
                 .match(QString::fromUtf8(environment))
                 .hasMatch(),
             environment.constData());
    QVERIFY(environment.contains("\nPGPASSWORD=the user's own\n"));
}

void tst_datachoice::thePasswordFile_data() {
    QTest::addColumn<QByteArray>("before"); // empty: no file
    QTest::addColumn<QStringList>("entry"); // host, port, database, user, password
    QTest::addColumn<QByteArray>("after");
    const QStringList home{u"homeserver"_s, u"5432"_s, u"nookwell"_s, u"nookwell"_s, u"pw"_s};
    QTest::newRow("a new file") << QByteArray() << home
                                << QByteArray("homeserver:5432:nookwell:nookwell:pw\n");
    QTest::newRow("other lines kept, this one first")
        << QByteArray("# the household\n*:*:*:*:any\nwork:5432:db:me:w\n") << home
        << QByteArray("homeserver:5432:nookwell:nookwell:pw\n# the household\n*:*:*:*:any\n"
                      "work:5432:db:me:w\n");
    QTest::newRow("the same server's line replaced")
        << QByteArray("work:1:d:u:w\nhomeserver:5432:nookwell:nookwell:old\nlast:1:d:u:w") << home
        << QByteArray("homeserver:5432:nookwell:nookwell:pw\nwork:1:d:u:w\nlast:1:d:u:w\n");
    QTest::newRow("another user of that server kept")
        << QByteArray("homeserver:5432:nookwell:nookwell2:x\n") << home
        << QByteArray(
               "homeserver:5432:nookwell:nookwell:pw\nhomeserver:5432:nookwell:nookwell2:x\n");
    QTest::newRow("':' and '\\' escaped")
        << QByteArray("fe80\\:\\:1:5432:db:DOM\\\\ann:old\n")
        << QStringList{u"fe80::1"_s, u"5432"_s, u"db"_s, u"DOM\\ann"_s, u"p:w\\d"_s}
        << QByteArray("fe80\\:\\:1:5432:db:DOM\\\\ann:p\\:w\\\\d\n");
}

void tst_datachoice::thePasswordFile() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, entry);
    QFETCH(QByteArray, after);
    PasswordFileScope file;
    QCOMPARE(datachoice::passwordFile(), file.path());
    if (!before.isEmpty()) {
        write(file.path(), before);
        // Readable by others before: libpq would ignore it so.
        QFile::setPermissions(file.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
    }
    const QString failure = datachoice::keepInPasswordFile(
        {entry.at(0), entry.at(1), entry.at(2), entry.at(3), entry.at(4)});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(contentOf(file.path()), after);
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(file.path()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(file.entries(), QStringList{u".pgpass"_s}); // nothing left beside it
}

void tst_datachoice::whatCannotBeKeptIsRefusedUnchanged() {
    PasswordFileScope file;
    // A link is not written through, nor replaced.
    const QString target = file.dir.filePath(u"dotfiles-pgpass"_s);
    write(target, "kept:1:a:b:c\n");
    QVERIFY(QFile::link(target, file.path()));
    QString failure = datachoice::keepInPasswordFile({u"h"_s, u"5432"_s, u"d"_s, u"u"_s, u"pw"_s});
    QVERIFY2(failure.contains(u"link"_s), qPrintable(failure));
    QCOMPARE(contentOf(target), QByteArray("kept:1:a:b:c\n"));
    QVERIFY(QFileInfo(file.path()).isSymLink());
    // A line break has no place in that file's lines.
    QVERIFY(QFile::remove(file.path()));
    failure = datachoice::keepInPasswordFile({u"h"_s, u"5432"_s, u"d"_s, u"u"_s, u"p\nw"_s});
    QVERIFY(!failure.isEmpty());
    QCOMPARE(file.entries(), QStringList{u"dotfiles-pgpass"_s});
}

void tst_datachoice::aKeptAddressLosesItsPasswordButTheRestartGetsIt() {
    nwtest::TempData data; // settings of its own; the server's database made ours
    PasswordFileScope file;
    nwtest::MessageAnswers messages;
    const QString info = nwtest::emptyServerDatabaseInfo();
    // As scripts/server prints it: the password inside the address.
    const QString address = info + u" password='s3cret'"_s;

    frmServer dialog(nullptr);
    QCOMPARE(nwtest::accessibilityFaults(&dialog), QStringList());
    auto* remember = nwtest::find<QCheckBox>(&dialog, "chkRememberPassword");
    QVERIFY(remember->text().contains(u"&R"_s));
    nwtest::find<QLineEdit>(&dialog, "txtServer")->setText(address);
    remember->click();
    nwtest::find<QPushButton>(&dialog, "cmdConnect")->click();
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const QString kept = Settings::householdServer();
    QVERIFY2(!kept.isEmpty() && !kept.contains(u"s3cret"_s), qPrintable(kept));
    QCOMPARE(dialog.password(), u"s3cret"_s); // handed to the next start
    // And kept where libpq looks for it: this server's host, port,
    // database and user as a connection resolves them.
    QStringList fields;
    const auto variables = PgDatabase(info).clientVariables();
    for (const char* name : {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER"})
        for (const auto& [variable, value] : variables)
            if (variable == QLatin1String(name))
                fields << value;
    QCOMPARE(fields.size(), 4);
    QCOMPARE(contentOf(file.path()), (fields.join(u':') + u":s3cret\n"_s).toUtf8());

    // A password typed in its box wins; without the box ticked nothing is
    // written.
    QVERIFY(QFile::remove(file.path()));
    nwtest::find<QLineEdit>(&dialog, "txtServerPassword")->setText(u"typed"_s);
    remember->click();
    nwtest::find<QPushButton>(&dialog, "cmdConnect")->click();
    QCOMPARE(dialog.password(), u"typed"_s);
    QVERIFY(!QFile::exists(file.path()));
}

void tst_datachoice::oldFormPasswordsNeverReachTheServer() {
    nwtest::TempData settings; // the cipher key's setting, its own
    namespace P = tbl::Passwords;
    QTemporaryDir dir;
    auto local = openDataFile(dir.filePath(u"data.mdb"_s));
    const QString cipher = modCrypt::cipherKey();
    // Ann and Dan have not logged in since an earlier version (Dan keeps
    // nothing in the vault); Bea has, but an older copy of the program wrote
    // a vault entry of hers since; Cid is up to date.
    const qint64 ann = UserAccounts(*local).add(u"Ann"_s, modCrypt::Encrypt(u"Ann's pw"_s, cipher));
    const qint64 bea = Login(*local).signUp(u"Bea"_s, u"Bea's pw"_s);
    const qint64 cid = Login(*local).signUp(u"Cid"_s, u"Cid's pw"_s);
    const qint64 dan = UserAccounts(*local).add(u"Dan"_s, modCrypt::Encrypt(u"Dan's pw"_s, cipher));
    const qint64 bank =
        UserData(*local, ann)
            .add(P::table,
                 {{P::Title, u"Bank"_s}, {P::Password, modCrypt::Encrypt(u"hunter2"_s, cipher)}});
    UserData(*local, bea)
        .add(P::table,
             {{P::Title, u"Mail"_s}, {P::Password, modCrypt::Encrypt(u"letmein"_s, cipher)}});
    const auto cids = Login(*local).unlock(cid, u"Cid's pw"_s);
    UserData(*local, cid)
        .add(P::table, {{P::Title, u"Shop"_s}, {P::Password, cids->key->seal(u"x"_s)}});

    auto server = openServer(nwtest::emptyServerDatabase());
    try {
        moveToServer(*local, *server);
        QFAIL("old forms were moved");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(u"Ann, Bea, Dan still keep"_s), qPrintable(e.message()));
    }
    QCOMPARE(UserAccounts(*server).list().size(), 0);

    // Each logs in once on this computer; then the move goes through.
    QVERIFY(Login(*local).unlock(ann, u"Ann's pw"_s));
    QVERIFY(Login(*local).unlock(bea, u"Bea's pw"_s));
    QVERIFY(Login(*local).unlock(dan, u"Dan's pw"_s));
    moveToServer(*local, *server);
    auto logins = server->prepare(u"SELECT \"Name\", \"Password\" FROM \"Users\""_s);
    while (logins.next())
        QVERIFY2(passwords::isHash(logins.value(1).toString()),
                 qPrintable(logins.value(0).toString()));
    auto entries = server->prepare(u"SELECT \"Title\", \"Password\" FROM \"Passwords\""_s);
    int sealed = 0;
    while (entries.next()) {
        QVERIFY2(vault::isSealed(entries.value(1).toString()),
                 qPrintable(entries.value(0).toString()));
        ++sealed;
    }
    QCOMPARE(sealed, 3);
    // Ann logs in there and reads her entry.
    const auto there = Login(*server).unlock(ann, u"Ann's pw"_s);
    QVERIFY(there && there->key);
    QCOMPARE(vault::reveal(there->key.get(),
                           UserData(*server, ann).load(P::table, bank)->text(P::Password).value()),
             u"hunter2"_s);
}

void tst_datachoice::aRemovedUsersIdIsNeverGivenAgain() {
    nwtest::TempData settings;
    QTemporaryDir dir;
    auto local = openDataFile(dir.filePath(u"data.mdb"_s));
    const UserAccounts users(*local);
    const QString hashed = passwords::hash(u"x"_s);
    const qint64 ann = users.add(u"Ann"_s, hashed);
    const qint64 bob = users.add(u"Bob"_s, hashed);
    const UserData anns(*local, ann);
    anns.add(tbl::Notes::table, {{tbl::Notes::Note, u"kept"_s}});
    const qint64 deleted = anns.add(tbl::Notes::table, {{tbl::Notes::Note, u"deleted"_s}});
    // The highest IDs given here belong to rows gone since.
    users.remove(bob, Login::kRemovedUser);
    QVERIFY(anns.remove(tbl::Notes::table, deleted));

    auto server = openServer(nwtest::emptyServerDatabase());
    moveToServer(*local, *server);
    QVERIFY(UserAccounts(*server).add(u"Cid"_s, hashed) > bob);
    QVERIFY(UserData(*server, ann).add(tbl::Notes::table, {{tbl::Notes::Note, u"new"_s}}) >
            deleted);
}

QTEST_MAIN(tst_datachoice)
#include "tst_datachoice.moc"
