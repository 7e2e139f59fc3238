// A new password for an account.
#include "core/Database.h"
#include "core/Passwords.h"
#include "core/Vault.h"
#include "support/TempData.h"

#include <QTest>

using namespace nw;
using namespace Qt::StringLiterals;
namespace Pw = tbl::Passwords;
namespace Us = tbl::Users;

namespace {

// The wrong-current row below differs from kOld only in the case of its first letter, so that
// refusal also shows the current password is compared exactly, case included.
const QString kOld = u"Old horse 1"_s;
const QString kNew = u"New horse 2"_s;

// Reduces unlock's optional result to whether the password was accepted; the key and its damage
// flag are ignored here.
bool opens(const Login& login, qint64 user, const QString& typed) {
    return login.unlock(user, typed).has_value();
}

// Reads the user's stored VaultKey column as text; a missing value becomes a null QVariant and
// then an empty string. The tests use it to compare the stored wrapping before and after a change.
QString wrappedKey(Database& db, qint64 user) {
    return UserAccounts(db).value(user, Us::VaultKey).value_or(QVariant()).toString();
}

} // namespace

class tst_accounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedChangeKeepsTheOldPassword_data();
    void refusedChangeKeepsTheOldPassword();
    void changeRewrapsTheSameKey();
    void damagedKeyStaysAsItIs();
    void failedWriteKeepsTheOldPassword();
};

// Each row is a change that must be refused, with its expected code: a wrong or null current
// password gives WrongPassword, and an empty replacement gives EmptyPassword.
void tst_accounts::refusedChangeKeepsTheOldPassword_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<Login::Change>("result");
    QTest::newRow("wrong current") << u"old horse 1"_s << kNew << Login::Change::WrongPassword;
    QTest::newRow("no current") << QString() << kNew << Login::Change::WrongPassword;
    QTest::newRow("empty new") << kOld << QString() << Login::Change::EmptyPassword;
}

void tst_accounts::refusedChangeKeepsTheOldPassword() {
    QFETCH(QString, current);
    QFETCH(QString, replacement);
    QFETCH(Login::Change, result);
    nwtest::TempData data;
    Login login(data.db());
    const qint64 ann = login.signUp(u"Ann"_s, kOld);
    // Captured before the attempt so that a refused change can be shown to leave the stored key
    // text exactly as it was.
    const QString wrapped = wrappedKey(data.db(), ann);
    QCOMPARE(login.changePassword(ann, current, replacement), result);
    // Both directions are checked: the old password must still open, and the new one must not.
    QVERIFY(opens(login, ann, kOld));
    QVERIFY(!opens(login, ann, kNew));
    QCOMPARE(wrappedKey(data.db(), ann), wrapped);
}

void tst_accounts::changeRewrapsTheSameKey() {
    nwtest::TempData data;
    Database& db = data.db();
    Login login(db);
    const qint64 ann = login.signUp(u"Ann"_s, kOld);
    const qint64 bob = login.signUp(u"Bob"_s, kOld);
    // Entries are sealed with the key from this first unlock. Opening them after the change shows
    // that the key itself was kept and only its wrapping was replaced.
    const auto first = login.unlock(ann, kOld);
    const VaultKey& key = *first->key;
    // The secrets include an empty string and non-ASCII text, so the round trip covers those cases
    // of sealing as well.
    const QStringList secrets{u"pin 1234"_s, QString(), u"p\u00E4ss \u2603"_s};
    QList<qint64> entries;
    for (const QString& secret : secrets)
        entries << UserData(db, ann).add(Pw::table, {{Pw::Password, key.seal(secret)}});
    const QString wrapped = wrappedKey(db, ann);

    QCOMPARE(login.changePassword(ann, kOld, kNew), Login::Change::Done);
    QVERIFY(!opens(login, ann, kOld));
    const auto opened = login.unlock(ann, kNew);
    QVERIFY(opened && opened->key && !opened->keyDamaged);
    // The stored wrapping must differ, since the same key is now wrapped under the new password.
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
    // A key text that cannot be unwrapped does not block the change. It reports Done, leaves that
    // text untouched, and the next unlock flags the key as damaged instead of refusing the login.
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
    // Sealed with the original key before the failing change, so it can later prove that the same
    // key still opens under the old password.
    const QString sealed = login.unlock(ann, kOld)->key->seal(u"pin 1234"_s);
    // The hash is written; the key is not.
    db.execScript(u"CREATE TEMP TRIGGER refuse BEFORE UPDATE OF \"VaultKey\" ON \"Users\" "
                  u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    // The temporary trigger aborts any update of the VaultKey column, so changePassword fails
    // after its hash write. The checks below require the old password and key to still work, which
    // means the hash write was undone too.
    QVERIFY_THROWS_EXCEPTION(DbError, login.changePassword(ann, kOld, kNew));
    // The trigger is dropped before the checks so that later calls run against the table without
    // it.
    db.execScript(u"DROP TRIGGER refuse"_s);
    const auto opened = login.unlock(ann, kOld);
    QVERIFY(opened && opened->key);
    QCOMPARE(opened->key->open(sealed), u"pin 1234"_s);
    QVERIFY(!opens(login, ann, kNew));
}

QTEST_GUILESS_MAIN(tst_accounts)
#include "tst_accounts.moc"
