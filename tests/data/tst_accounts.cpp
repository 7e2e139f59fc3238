// A new password for an account, and an account removed with its rows.
#include "data/Database.h"
#include "data/Passwords.h"
#include "data/SearchIndex.h"
#include "data/Vault.h"
#include "support/TempData.h"

#include <QFile>
#include <QTest>

#include <numeric>

using namespace nw;
using namespace Qt::StringLiterals;
namespace Pw = tbl::Passwords;
namespace Us = tbl::Users;

namespace {

// The wrong-current row uses kOld with its first letter lowered, so its refusal shows the check
// tells letter case apart.
const QString kOld = u"Old horse 1"_s;
const QString kNew = u"New horse 2"_s;

// True when unlock gives a value; used negated to show a password no longer opens the account.
bool opens(const Login& login, qint64 user, const QString& typed) {
    return login.unlock(user, typed).has_value();
}

// A missing value turns into an empty string by way of an invalid QVariant, so a missing key reads
// the same as an empty one.
QString wrappedKey(Database& db, qint64 user) {
    return UserAccounts(db).value(user, Us::VaultKey).value_or(QVariant()).toString();
}

// The table name is put into the SQL text and the user is bound, so only tables with a "UserID"
// column can be counted.
int rowsOf(Database& db, const Table& table, qint64 user) {
    auto st = db.prepare(u"SELECT COUNT(*) FROM \"%1\" WHERE \"UserID\" = ?"_s.arg(table.text()));
    st.bindAll({user});
    st.next();
    return st.value(0).toInt();
}

// Every private table's row count of the user.
QList<int> privateRows(Database& db, qint64 user) {
    // Counts are kept in kAll order, so two lists compare table by table; the public diary is left
    // out because removal keeps its rows.
    QList<int> counts;
    for (const Table& table : tbl::kAll)
        if (table.perUser() && table.name != tbl::PublicDiary::kName)
            counts << rowsOf(db, table, user);
    return counts;
}

// One entry per hit, so the list's size is the number of matching rows.
QStringList found(Database& db, qint64 user, const QString& typed) {
    QStringList tables;
    for (const search::Hit& hit : search::find(db, user, typed))
        tables << hit.table;
    return tables;
}

// A row in several private tables, and a public entry, each with `word`.
void fill(Database& db, qint64 user, const QString& name, const QString& word) {
    // Six private rows (note, task, reminder, password, idea, diary page) and one public entry per
    // call.
    const UserData data(db, user);
    data.add(tbl::Notes::table, {{tbl::Notes::Note, u"%1 note"_s.arg(word)}});
    data.add(tbl::ToDo::table, {{tbl::ToDo::Name, u"%1 task"_s.arg(word)}});
    data.add(tbl::Reminders::table, {{tbl::Reminders::Reminder, word}});
    data.add(Pw::table, {{Pw::Title, word}, {Pw::Password, u"x"_s}});
    data.savePage(tbl::Ideas::table, {}, {{tbl::Ideas::Entry, u"%1 idea"_s.arg(word)}});
    data.savePage(tbl::DailyDiary::table, {{tbl::DailyDiary::Date, u"05/01/2024"_s}},
                  {{tbl::DailyDiary::Entry, u"%1 day"_s.arg(word)}});
    namespace P = tbl::PublicDiary;
    data.add(P::table, {{P::UserName, name}, {P::Entry, u"%1 public"_s.arg(word)}});
}

} // namespace

class tst_accounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void refusedChangeKeepsTheOldPassword_data();
    void refusedChangeKeepsTheOldPassword();
    void changeRewrapsTheSameKey();
    void damagedKeyStaysAsItIs();
    void failedWriteKeepsTheOldPassword();
    void removedAccountLeavesItsPublicEntries();
};

// Only notes, tasks, ideas and the public diary are registered, so words in reminders, passwords
// and diary pages are never found.
void tst_accounts::initTestCase() {
    // What the feature libraries teach the index, in small.
    search::addTitled(tbl::Notes::table, tbl::Notes::ID, tbl::Notes::Note, {});
    search::addTitled(tbl::ToDo::table, tbl::ToDo::ID, tbl::ToDo::Name, {});
    search::addKind({&tbl::Ideas::table, std::nullopt, {tbl::Ideas::Entry}, [](const Record& row) {
                         return search::Text{{}, *row.text(tbl::Ideas::Entry), {}};
                     }});
    namespace P = tbl::PublicDiary;
    search::Kind shared{&P::table, P::ID, {P::Entry}, [](const Record& row) {
                            return search::Text{{}, *row.text(P::Entry), {}};
                        }};
    // Marked shared, so a public entry is found by every user, as the removal test checks for Ann
    // and Bob alike.
    shared.shared = true;
    search::addKind(std::move(shared));
}

void tst_accounts::refusedChangeKeepsTheOldPassword_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<Login::Change>("result");
    QTest::newRow("wrong current") << u"old horse 1"_s << kNew << Login::Change::WrongPassword;
    QTest::newRow("no current") << QString() << kNew << Login::Change::WrongPassword;
    // An empty new password is refused with the right current one, and the stored key stays as it
    // was.
    QTest::newRow("empty new") << kOld << QString() << Login::Change::EmptyPassword;
}

void tst_accounts::refusedChangeKeepsTheOldPassword() {
    QFETCH(QString, current);
    QFETCH(QString, replacement);
    QFETCH(Login::Change, result);
    nwtest::TempData data;
    Login login(data.db());
    const qint64 ann = login.signUp(u"Ann"_s, kOld);
    const QString wrapped = wrappedKey(data.db(), ann);
    QCOMPARE(login.changePassword(ann, current, replacement), result);
    QVERIFY(opens(login, ann, kOld));
    QVERIFY(!opens(login, ann, kNew));
    QCOMPARE(wrappedKey(data.db(), ann), wrapped);
}

void tst_accounts::changeRewrapsTheSameKey() {
    nwtest::TempData data;
    Database& db = data.db();
    Login login(db);
    const qint64 ann = login.signUp(u"Ann"_s, kOld);
    // Bob has the same password, to show that a change touches only the account named.
    const qint64 bob = login.signUp(u"Bob"_s, kOld);
    const auto first = login.unlock(ann, kOld);
    // The key from before the change; secrets sealed with it must still open after the change, so
    // the change wraps the same key anew.
    const VaultKey& key = *first->key;
    // An empty secret and non-ASCII text are included so that both go round unchanged.
    const QStringList secrets{u"pin 1234"_s, QString(), u"p\u00E4ss \u2603"_s};
    QList<qint64> entries;
    for (const QString& secret : secrets)
        entries << UserData(db, ann).add(Pw::table, {{Pw::Password, key.seal(secret)}});
    const QString wrapped = wrappedKey(db, ann);

    QCOMPARE(login.changePassword(ann, kOld, kNew), Login::Change::Done);
    QVERIFY(!opens(login, ann, kOld));
    const auto opened = login.unlock(ann, kNew);
    QVERIFY(opened && opened->key && !opened->keyDamaged);
    // The stored text differs, yet every secret below opens: the key itself did not change.
    QVERIFY(wrappedKey(db, ann) != wrapped);
    for (qsizetype i = 0; i < secrets.size(); ++i) {
        const auto row = UserData(db, ann).load(Pw::table, entries.at(i), {Pw::Password});
        QCOMPARE(vault::reveal(opened->key.get(), row->value(Pw::Password)), secrets.at(i));
    }
    // Bob's account, with the same password, is not touched.
    QVERIFY(opens(login, bob, kOld));
}

void tst_accounts::damagedKeyStaysAsItIs() {
    nwtest::TempData data;
    Login login(data.db());
    const qint64 ann = login.signUp(u"Ann"_s, kOld);
    const QString damaged = u"\u2731nwk1:damaged"_s;
    UserAccounts(data.db()).setValue(ann, Us::VaultKey, damaged);
    // The change still reports Done and the new password works, but the stored value is kept as
    // written and unlock flags it as damaged.
    QCOMPARE(login.changePassword(ann, kOld, kNew), Login::Change::Done);
    QCOMPARE(wrappedKey(data.db(), ann), damaged);
    const auto opened = login.unlock(ann, kNew);
    QVERIFY(opened && opened->keyDamaged);
}

void tst_accounts::failedWriteKeepsTheOldPassword() {
    nwtest::TempData data;
    Database& db = data.db();
    Login login(db);
    const qint64 ann = login.signUp(u"Ann"_s, kOld);
    // Sealed before the failed change, so the check afterwards shows the key is still the one that
    // sealed it.
    const QString sealed = login.unlock(ann, kOld)->key->seal(u"pin 1234"_s);
    // The hash is written; the key is not.
    {
        nwtest::RefusedWrites refused(db, u"UPDATE OF \"VaultKey\""_s, u"Users"_s, {},
                                      u"disk full"_s);
        QVERIFY_THROWS_EXCEPTION(DbError, login.changePassword(ann, kOld, kNew));
    }
    // Writes are allowed again here; the old password still opens and the new one does not, so the
    // hash written before the failure was not kept either.
    const auto opened = login.unlock(ann, kOld);
    QVERIFY(opened && opened->key);
    QCOMPARE(opened->key->open(sealed), u"pin 1234"_s);
    QVERIFY(!opens(login, ann, kNew));
}

void tst_accounts::removedAccountLeavesItsPublicEntries() {
    nwtest::TempData data;
    Database& db = data.db();
    Login login(db);
    const qint64 ann = login.signUp(u"Ann"_s, kOld);
    const qint64 bob = login.signUp(u"Bob"_s, kNew);
    fill(db, ann, u"Ann"_s, u"zanzibar"_s);
    fill(db, bob, u"Bob"_s, u"kilimanjaro"_s);
    // Ann now has seven private rows: six from fill and this note, whose word appears nowhere
    // else, for the file scan at the end.
    UserData(db, ann).add(tbl::Notes::table, {{tbl::Notes::Note, u"mozambique"_s}});
    const QList<int> annsRows = privateRows(db, ann);
    const QList<int> bobsRows = privateRows(db, bob);
    QCOMPARE(std::accumulate(annsRows.cbegin(), annsRows.cend(), 0), 7);
    // Four hits: the note, the task, the idea and the public entry, the four kinds registered in
    // initTestCase.
    QCOMPARE(found(db, ann, u"zanzibar"_s).size(), 4);

    // A wrong password removes nothing.
    QVERIFY(!login.removeAccount(ann, kNew));
    QCOMPARE(privateRows(db, ann), annsRows);
    QVERIFY(opens(login, ann, kOld));

    QVERIFY(login.removeAccount(ann, kOld));
    // Each table is checked on its own so that a failure names it.
    for (const Table& table : tbl::kAll)
        if (table.perUser() && table.name != tbl::PublicDiary::kName)
            QVERIFY2(rowsOf(db, table, ann) == 0, qPrintable(table.text()));
    QCOMPARE(privateRows(db, bob), bobsRows);
    QCOMPARE(UserAccounts(db).storedPassword(ann), std::nullopt);
    // Only Bob is listed after the removal.
    QCOMPARE(login.users().size(), 1);
    QVERIFY(opens(login, bob, kNew));

    // Her public entry stays, without her name; Bob's keeps his.
    const QList<Record> shared = UserData(db, bob).listPublic();
    QCOMPARE(shared.size(), 2);
    for (const Record& entry : shared)
        QCOMPARE(*entry.text(tbl::PublicDiary::UserName),
                 entry.value(tbl::PublicDiary::UserID).toLongLong() == ann ? Login::kRemovedUser
                                                                           : u"Bob"_s);
    // Nobody finds her private words; everybody still finds the public one.
    for (qint64 user : {ann, bob})
        QCOMPARE(found(db, user, u"zanzibar"_s), QStringList{u"PublicDiary"_s});
    // Bob's four hits are still there, so nothing of his was removed from the index.
    QCOMPARE(found(db, bob, u"kilimanjaro"_s).size(), 4);
    // One index row keeps her ID, the one for her public entry.
    QCOMPARE(rowsOf(db, tbl::SearchRows::table, ann), 1);
    // Her private words are gone from the file itself, the index's included
    // (a server's storage is the server's to vacuum).
    if (!nwtest::onServer()) {
        QFile file(data.path(u"data.mdb"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("mozambique"));
    }
}

QTEST_GUILESS_MAIN(tst_accounts)
#include "tst_accounts.moc"
