// The vault as CSV: every field out and back in (commas, quotes, line
// breaks, any script), the columns found by name in any order, passwords
// sealed as they are stored, the file its owner's alone, duplicates asked
// about once, and files without the columns refused with nothing stored.
#include "data/Records.h"
#include "data/Tables.h"
#include "data/Vault.h"
#include "exchange/PasswordCsv.h"
#include "support/TempData.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace nw;
using namespace nw::exchange;
namespace Pw = tbl::Passwords;

namespace {

// One vault entry as plain text, compared field by field with the defaulted ==.
struct Entry {
    QString title, username, password, url, notes;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// QCOMPARE finds this through argument lookup and prints a differing Entry as its fields joined by
// " | ".
char* toString(const Entry& e) {
    return QTest::toString(
        QStringList{e.title, e.username, e.password, e.url, e.notes}.join(QStringLiteral(" | ")));
}

// Every group and other permission bit. An exported file must carry none of them.
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

struct Fixture {
    // mutable lets the const helpers below reach the session.
    mutable nwtest::TempData data;
    qint64 ann = data.logInAs(QStringLiteral("Ann"));
    // Members start in declaration order, so Ann is logged in before her session's vault key is
    // taken.
    const VaultKey& key = *data.session().vaultKey();
    // Each count the duplicates callback received, one entry per question.
    QList<int> asked;

    UserData user() const { return data.session().data(); }
    QList<Record> rows() const { return user().list(Pw::table, {{Pw::ID}}); }
    void add(const Entry& e) const {
        // An empty password is stored as null. Any other password is sealed with Ann's key before
        // it is stored.
        user().add(Pw::table, {{Pw::Title, e.title},
                               {Pw::Username, e.username},
                               {Pw::Password,
                                e.password.isEmpty() ? QVariant() : QVariant(key.seal(e.password))},
                               {Pw::Website, e.url},
                               {Pw::Details, e.notes}});
    }
    QList<Entry> entries() const {
        QList<Entry> all;
        for (const Record& row : rows())
            all << Entry{row.text(Pw::Title).value_or(QString()),
                         row.text(Pw::Username).value_or(QString()),
                         vault::reveal(&key, row.value(Pw::Password)).value_or(QStringLiteral("?")),
                         row.text(Pw::Website).value_or(QString()),
                         row.text(Pw::Details).value_or(QString())};
        return all;
    }
    std::optional<Report> import(const QByteArray& bytes,
                                 std::optional<Duplicates> answer = Duplicates::Add) {
        // The callback records each duplicate count it is given and returns the row's answer. The
        // default answer is Add.
        return importPasswords(user(), key, bytes, [this, answer](int count) {
            asked << count;
            return answer;
        });
    }
    QString target() const { return data.path(QStringLiteral("vault.csv")); }
    // Exports to vault.csv in the temporary folder and returns the file's bytes.
    QByteArray exported() const {
        exportPasswords(user(), key, target());
        return readFile(target());
    }
};

} // namespace

class tst_passwordcsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFieldRoundTrips();
    void columnsFoundByName_data();
    void columnsFoundByName();
    void fileIsTheOwnersAlone_data();
    void fileIsTheOwnersAlone();
    void linkAtTheTargetIsRefused();
    void unreadablePasswordWritesNothing();
    void duplicatesAskedOnce_data();
    void duplicatesAskedOnce();
    void refusedFilesStoreNothing_data();
    void refusedFilesStoreNothing();
    void anotherUsersEntriesStayTheirs();
};

void tst_passwordcsv::everyFieldRoundTrips() {
    Fixture f;
    const QList<Entry> entries{
        {QStringLiteral("Mail, home"), QStringLiteral("ann"), QStringLiteral("p,a\"ss\"\n2"),
         QStringLiteral("https://mail.example/?a=1,b"),
         QStringLiteral("line 1\nline 2\r\nline \"3\",")},
        {QStringLiteral("Bänk €"), QStringLiteral("änn"), QStringLiteral("pässwörd😀"), QString(),
         QString()},
        {QStringLiteral("No password"), QString(), QString(), QString(), QStringLiteral("x")}};
    for (const Entry& e : entries)
        f.add(e);
    // The address box's untouched "http://" is no address.
    f.add({QStringLiteral("Site"), QStringLiteral("s"), QStringLiteral("1"),
           QStringLiteral("http://"), QString()});

    const QByteArray bytes = f.exported();
    // Every field is quoted, inner quotes are doubled, and line breaks stay inside the quotes.
    // Rows end in CRLF, and the Group column leads, empty.
    QVERIFY(bytes.startsWith(
        "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n"
        "\"\",\"Mail, home\",\"ann\",\"p,a\"\"ss\"\"\n2\",\"https://mail.example/?a=1,b\","
        "\"line 1\nline 2\r\nline \"\"3\"\",\"\r\n"));
    QVERIFY(bytes.endsWith("\"\",\"Site\",\"s\",\"1\",\"\",\"\"\r\n"));

    // Removes the rows first, so the comparison sees only what the import brings back.
    f.user().removeWhere(Pw::table, {});
    const std::optional<Report> report = f.import(bytes);
    QVERIFY(report);
    QCOMPARE(report->imported, 4);
    QVERIFY(report->lines.isEmpty());
    const Entry site{QStringLiteral("Site"), QStringLiteral("s"), QStringLiteral("1"), {}, {}};
    // The entries come back in export order, and Site's URL comes back empty.
    QCOMPARE(f.entries(), entries + QList<Entry>{site});
    // Sealed as stored: no clear password in a row.
    for (const Record& row : f.rows()) {
        const QVariant stored = row.value(Pw::Password);
        QVERIFY(stored.isNull() || vault::isSealed(stored.toString()));
    }
    // The third row is "No password": an empty field imports as null, not as a sealed empty
    // string.
    QVERIFY(f.rows().at(2).isNull(Pw::Password));
}

void tst_passwordcsv::columnsFoundByName_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("notes");
    // Headers are matched by name in any case and any order.
    QTest::newRow("another order, lower case")
        << QByteArray(
               "password,url,notes,username,title\r\nsecret,https://x.example,n,bob,Site\r\n")
        << QStringLiteral("https://x.example") << QStringLiteral("n");
    // "User Name" and "Website" are other names for the user name and URL columns.
    QTest::newRow("User Name and Website")
        << QByteArray("Title,User Name,Password,Website\r\nSite,bob,secret,https://x.example\r\n")
        << QStringLiteral("https://x.example") << QString();
    // Quoted headers, "Login", "Web Site" and bare LF line ends are all accepted.
    QTest::newRow("Login and Web Site, LF")
        << QByteArray("\"Web Site\",\"Login\",\"Title\",\"Password\"\n"
                      "\"https://x.example\",\"bob\",\"Site\",\"secret\"\n")
        << QStringLiteral("https://x.example") << QString();
    // A UTF-8 byte order mark before the header is skipped, so the first column is still found as
    // Title.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFTitle,Username,Password\r\n"
                                                   "Site,bob,secret\r\n")
                                     << QString() << QString();
    // The Group column and unknown columns such as TOTP are read past. Only the known fields are
    // stored.
    QTest::newRow("Group and a column nobody knows")
        << QByteArray("Group,Title,Username,Password,URL,Notes,TOTP\r\n"
                      "Work,Site,bob,secret,,n,123456\r\n")
        << QString() << QStringLiteral("n");
    // Blank lines are skipped, and a row shorter than the header leaves its missing Notes empty.
    QTest::newRow("short row, no last line end, blank lines")
        << QByteArray("Title,Username,Password,Notes\r\n\r\nSite,bob,secret\r\n\r\n") << QString()
        << QString();
}

void tst_passwordcsv::columnsFoundByName() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, url);
    QFETCH(QString, notes);
    Fixture f;
    const std::optional<Report> report = f.import(bytes);
    QVERIFY(report);
    QCOMPARE(report->imported, 1);
    QCOMPARE(f.entries(), (QList<Entry>{{QStringLiteral("Site"), QStringLiteral("bob"),
                                         QStringLiteral("secret"), url, notes}}));
}

void tst_passwordcsv::fileIsTheOwnersAlone_data() {
    QTest::addColumn<bool>("replacing");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing one anybody could read") << true;
}

// Owner read and write must be set, and every group and other bit must be clear, whether the file
// is new or replaces a readable one.
void tst_passwordcsv::fileIsTheOwnersAlone() {
    QFETCH(bool, replacing);
    Fixture f;
    f.add({QStringLiteral("Site"), QStringLiteral("bob"), QStringLiteral("secret"), {}, {}});
    if (replacing) {
        QFile old(f.target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // Gives the old file read access for group and others, so the test shows an export does
        // not keep those bits.
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                   QFile::ReadOther));
    }
    QVERIFY(f.exported().contains("secret"));
    const QFile::Permissions permissions = QFile::permissions(f.target());
    QVERIFY(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(permissions & kOthers, QFile::Permissions());
}

// A link planted where the file goes sends the passwords nowhere, and the
// file it points to stays as it was.
void tst_passwordcsv::linkAtTheTargetIsRefused() {
    Fixture f;
    f.add({QStringLiteral("Site"), QStringLiteral("bob"), QStringLiteral("secret"), {}, {}});
    const QString elsewhere = f.data.path(QStringLiteral("elsewhere.txt"));
    {
        QFile other(elsewhere);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("mine");
    }
    // Puts a symbolic link at the target that points to elsewhere.txt.
    QVERIFY(QFile::link(elsewhere, f.target()));
    QVERIFY_THROWS_EXCEPTION(ExchangeError, exportPasswords(f.user(), f.key, f.target()));
    QCOMPARE(readFile(elsewhere), QByteArray("mine"));
    // The link itself is left in place. Nothing replaced it.
    QVERIFY(QFileInfo(f.target()).isSymLink());
}

void tst_passwordcsv::unreadablePasswordWritesNothing() {
    Fixture f;
    f.add({QStringLiteral("Good"), QStringLiteral("bob"), QStringLiteral("secret"), {}, {}});
    // This password is sealed with a newly generated key, not Ann's, so her key cannot open it.
    f.user().add(Pw::table, {{Pw::Title, QStringLiteral("Bad")},
                             {Pw::Password, VaultKey::generate()->seal(QStringLiteral("x"))}});
    {
        QFile old(f.target());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Lists the folder's files before the export, hidden ones included, to compare against
    // afterwards.
    const QStringList files = QDir(f.data.path({})).entryList(QDir::Files | QDir::Hidden);
    try {
        exportPasswords(f.user(), f.key, f.target());
        QFAIL("exported a password it cannot open");
    } catch (const ExchangeError& e) {
        // The error names the entry that could not be opened, by its title in quotes.
        QVERIFY2(e.message().contains(QStringLiteral("\"Bad\"")), qPrintable(e.message()));
    }
    // The old file's contents survive the failed export.
    QCOMPARE(readFile(f.target()), QByteArray("old"));
    // Nothing left beside it, hidden or not.
    QCOMPARE(QDir(f.data.path({})).entryList(QDir::Files | QDir::Hidden), files);
}

void tst_passwordcsv::duplicatesAskedOnce_data() {
    QTest::addColumn<std::optional<Duplicates>>("answer");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("skipped");
    // Cancel stores nothing and returns no report. Skip adds the four rows that are not
    // duplicates. Add stores all five.
    QTest::newRow("cancel") << std::optional<Duplicates>() << 2 << 0;
    QTest::newRow("skip") << std::optional<Duplicates>(Duplicates::Skip) << 2 + 4 << 1;
    QTest::newRow("add") << std::optional<Duplicates>(Duplicates::Add) << 2 + 5 << 0;
}

void tst_passwordcsv::duplicatesAskedOnce() {
    QFETCH(std::optional<Duplicates>, answer);
    QFETCH(int, stored);
    QFETCH(int, skipped);
    Fixture f;
    // Zed's "Shop" entry with user name "ann" belongs to another user, so it is no duplicate for
    // Ann.
    const qint64 zed = UserAccounts(f.data.db()).add(QStringLiteral("Zed"), QStringLiteral("x"));
    UserData(f.data.db(), zed)
        .add(Pw::table,
             {{Pw::Title, QStringLiteral("Shop")}, {Pw::Username, QStringLiteral("ann")}});
    f.add({QStringLiteral("Mail"), QStringLiteral("ann"), QStringLiteral("1"), {}, {}});
    f.add({QStringLiteral("Bank"), QStringLiteral("ann"), QStringLiteral("2"), {}, {}});
    // Here already: the same title and user name, exactly.
    const QByteArray file("Title,Username,Password\r\n"
                          "Mail,ann,new\r\n"
                          "MAIL,ann,3\r\n"
                          "Bank,Ann,4\r\n"
                          "Shop,ann,5\r\n"
                          "New,x,6\r\n");
    const std::optional<Report> report = f.import(file, answer);
    // A single question is asked, carrying a count of 1, whatever the answer.
    QCOMPARE(f.asked, QList<int>{1});
    QCOMPARE(report.has_value(), answer.has_value());
    QCOMPARE(f.rows().size(), stored);
    if (report) {
        QCOMPARE(report->skipped, skipped);
        // Ann's two existing rows are not counted as imported.
        QCOMPARE(report->imported, stored - 2);
    }
}

void tst_passwordcsv::refusedFilesStoreNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The columns must be named Title and Password exactly. "Name2" and "Pass" do not count.
    QTest::newRow("no Title") << QByteArray("Name2,Username,Password\r\nSite,bob,secret\r\n");
    QTest::newRow("no Password") << QByteArray("Title,Username,Pass\r\nSite,bob,secret\r\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a byte order mark alone") << QByteArray("\xEF\xBB\xBF");
    // A quote that never closes refuses the whole file, even though an earlier row is sound.
    QTest::newRow("a quote never closed")
        << QByteArray("Title,Password\r\nSite,secret\r\nOther,\"open\r\nto the end\r\n");
    // 4000 non-text bytes made by a fixed formula, so each run reads the same file.
    QByteArray junk;
    for (int i = 0; i < 4000; ++i)
        junk += char((i * 7919) % 256);
    QTest::newRow("binary junk") << junk;
}

void tst_passwordcsv::refusedFilesStoreNothing() {
    QFETCH(QByteArray, bytes);
    Fixture f;
    f.add({QStringLiteral("Mail"), QStringLiteral("ann"), QStringLiteral("1"), {}, {}});
    QVERIFY_THROWS_EXCEPTION(ExchangeError, f.import(bytes));
    // Only the row that was there before remains.
    QCOMPARE(f.rows().size(), 1);
    // No question was asked, so the refusal comes before any duplicate check.
    QVERIFY(f.asked.isEmpty());
}

void tst_passwordcsv::anotherUsersEntriesStayTheirs() {
    Fixture f;
    const qint64 zed = UserAccounts(f.data.db()).add(QStringLiteral("Zed"), QStringLiteral("x"));
    UserData(f.data.db(), zed).add(Pw::table, {{Pw::Title, QStringLiteral("Zed's Bank")}});
    f.add({QStringLiteral("Ann's Bank"), QStringLiteral("ann"), QStringLiteral("1"), {}, {}});
    const QByteArray bytes = f.exported();
    QVERIFY(bytes.contains("Ann's Bank"));
    // The export holds only the logged-in user's entries. Zed's row is left out.
    QVERIFY(!bytes.contains("Zed"));
}

QTEST_GUILESS_MAIN(tst_passwordcsv)
#include "tst_passwordcsv.moc"
