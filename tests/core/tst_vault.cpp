// The vault's keys and sealed values, and the login that brings an account
// of an earlier version up to date.
#include "core/Database.h"
#include "core/Passwords.h"
#include "core/Vault.h"
#include "core/modCrypt.h"
#include "support/TempData.h"

#include <QFile>
#include <QTest>

using namespace nw;
namespace Pw = tbl::Passwords;
namespace Us = tbl::Users;

namespace {

// Key passed to the old cipher, modCrypt, to build values in the form an earlier version stored.
const QString kOldKey = QStringLiteral("914256");

// Generated once and kept in a function-local static. The rows built in the data function and the
// test body that opens them therefore use the same key.
const VaultKey& sharedKey() {
    static const auto key = VaultKey::generate();
    return *key;
}

// Every file SQLite keeps for the data file, read whole.
QByteArray fileBytes(const nwtest::TempData& data) {
    // Files that do not exist fail to open and are skipped. The result is the bytes of whichever
    // of the four files are present, joined in order.
    QByteArray all;
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
        QFile file(data.path(QStringLiteral("data.mdb") + QLatin1String(suffix)));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// Looks for the text both as UTF-8 and as raw UTF-16 code units in host byte order, so a leftover
// copy is found in either encoding.
bool holds(const QByteArray& bytes, const QString& text) {
    // Each UTF-16 code unit takes two bytes, so the length is size() * 2.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}

// Adds a Passwords row titled Bank for the given user, with the password value as passed. An
// old-form string, an empty string or NULL can therefore be planted directly.
qint64 entry(Database& db, qint64 user, const QVariant& password) {
    return UserData(db, user).add(Pw::table,
                                  {{Pw::Title, QStringLiteral("Bank")}, {Pw::Password, password}});
}

// Reads the raw column with SQL, bypassing UserData, and returns a null QVariant when no row has
// that ID.
QVariant storedPassword(Database& db, qint64 id) {
    auto st = db.prepare(QStringLiteral("SELECT \"Password\" FROM \"Passwords\" WHERE \"ID\" = ?"));
    st.bindAll({id});
    return st.next() ? st.value(0) : QVariant();
}

} // namespace

class tst_vault : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sealedValuesOpenOnlyUnderTheirKey();
    void damagedValuesAreNotRead_data();
    void damagedValuesAreNotRead();
    void keyOpensOnlyWithItsPassword();
    void signUpGivesEachUserAKey();
    void oldAccountIsBroughtUpToDateInOneLogin();
    void failedUpgradeChangesNothing();
    void damagedKeyStillLetsTheUserIn();
};

void tst_vault::sealedValuesOpenOnlyUnderTheirKey() {
    const auto ann = VaultKey::generate();
    const auto bob = VaultKey::generate();
    const QString clear = QStringLiteral("p\u00E4ssw\u00F6rd \u2603 with blanks ");
    // The sealed text carries the nw1: prefix and none of the clear words, and isSealed recognises
    // it.
    const QString sealed = ann->seal(clear);
    QVERIFY(sealed.startsWith(QLatin1String("nw1:")));
    QVERIFY(!sealed.contains(QStringLiteral("blanks")));
    QVERIFY(vault::isSealed(sealed));
    QCOMPARE(ann->open(sealed), clear);
    QCOMPARE(vault::reveal(ann.get(), sealed), clear);
    // A fresh nonce every time; the empty password is sealed too.
    QVERIFY(ann->seal(clear) != sealed);
    QCOMPARE(ann->open(ann->seal(QString())), QString());
    // Another user's key, or none, reads nothing.
    QCOMPARE(bob->open(sealed), std::nullopt);
    QCOMPARE(vault::reveal(nullptr, sealed), std::nullopt);
    // The old form is read by the old cipher; NULL is an empty password.
    const QString old = modCrypt::Encrypt(QStringLiteral("hunter2"), kOldKey);
    QVERIFY(!vault::isSealed(old));
    QCOMPARE(vault::reveal(ann.get(), old), QStringLiteral("hunter2"));
    QCOMPARE(vault::reveal(ann.get(), QVariant()), QString());
}

void tst_vault::damagedValuesAreNotRead_data() {
    QTest::addColumn<QString>("stored");
    const QString good = sharedKey().seal(QStringLiteral("secret"));
    QCOMPARE(sharedKey().open(good), QStringLiteral("secret"));
    QString flipped = good;
    const qsizetype at = good.size() - 8; // in the cipher text
    // Whatever the character was, it changes: an 'A' becomes 'B', and anything else becomes 'A'.
    flipped[at] = flipped[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QTest::newRow("a character changed") << flipped;
    // Dropping the last four characters cuts into the sealed data.
    QTest::newRow("cut short") << good.left(good.size() - 4);
    QTest::newRow("prefix alone") << QStringLiteral("nw1:");
    QTest::newRow("not base64") << QStringLiteral("nw1:***");
    // The same body under an nw2: prefix must be refused and not read as nw1.
    QTest::newRow("a later form") << QStringLiteral("nw2:") + good.mid(4);
}

void tst_vault::damagedValuesAreNotRead() {
    QFETCH(QString, stored);
    // For every damaged form, both a direct open and reveal must return nullopt rather than any
    // text.
    QCOMPARE(sharedKey().open(stored), std::nullopt);
    QCOMPARE(vault::reveal(&sharedKey(), stored), std::nullopt);
}

void tst_vault::keyOpensOnlyWithItsPassword() {
    const auto key = VaultKey::generate();
    // Wrapping under a password yields text with the nwk1: prefix.
    const QString wrapped = key->wrap(QStringLiteral("Correct horse"));
    QVERIFY(wrapped.startsWith(QLatin1String("nwk1:")));
    QVERIFY(key->wrap(QStringLiteral("Correct horse")) != wrapped); // a salt of its own
    const QString sealed = key->seal(QStringLiteral("x"));
    // Unwrapping with the same password gives a key that opens a value sealed by the original, so
    // the key material survives the round trip.
    const auto opened = VaultKey::unwrap(wrapped, QStringLiteral("Correct horse"));
    QVERIFY(opened);
    QCOMPARE(opened->open(sealed), QStringLiteral("x"));
    // A password differing only in case is refused, as are a wrapping with its last four
    // characters cut off and a short body.
    QVERIFY(!VaultKey::unwrap(wrapped, QStringLiteral("correct horse")));
    QVERIFY(!VaultKey::unwrap(wrapped.left(wrapped.size() - 4), QStringLiteral("Correct horse")));
    QVERIFY(!VaultKey::unwrap(QStringLiteral("nwk1:AAAA"), QStringLiteral("Correct horse")));
}

void tst_vault::signUpGivesEachUserAKey() {
    nwtest::TempData data;
    Login login(data.db());
    const qint64 ann = login.signUp(QStringLiteral("Ann"), QStringLiteral("ann-pw"));
    // Bob signs up with Ann's password, so the two accounts differ only in their generated keys.
    const qint64 bob = login.signUp(QStringLiteral("Bob"), QStringLiteral("ann-pw"));
    const UserAccounts users(data.db());
    QVERIFY(users.value(ann, Us::VaultKey)->toString().startsWith(QLatin1String("nwk1:")));
    // A password differing only in case is refused.
    QVERIFY(!login.unlock(ann, QStringLiteral("Ann-pw")));
    auto first = login.unlock(ann, QStringLiteral("ann-pw"));
    QVERIFY(first && first->key && !first->keyDamaged);
    const QString sealed = first->key->seal(QStringLiteral("pin 1234"));
    // The same key at every login; the same password opens nothing of Bob's.
    QCOMPARE(login.unlock(ann, QStringLiteral("ann-pw"))->key->open(sealed),
             QStringLiteral("pin 1234"));
    // Bob's key, unwrapped with the very same password, cannot open Ann's value. Keys therefore
    // differ per user and do not follow from the password alone.
    QCOMPARE(login.unlock(bob, QStringLiteral("ann-pw"))->key->open(sealed), std::nullopt);
}

void tst_vault::oldAccountIsBroughtUpToDateInOneLogin() {
    nwtest::TempData data;
    Database& db = data.db();
    UserAccounts users(db);
    const QString typed = QStringLiteral("Old pw");
    // Ann's account password is stored in the old cipher form and she has no VaultKey, as an
    // earlier version left it. Bob's password is already a hash.
    const qint64 ann = users.add(QStringLiteral("Ann"), modCrypt::Encrypt(typed, kOldKey));
    const qint64 bob = users.add(QStringLiteral("Bob"), passwords::hash(QStringLiteral("bob")));
    const QString secret = QStringLiteral("Correct-Horse-42");
    const QString oldForm = modCrypt::Encrypt(secret, kOldKey);
    const qint64 bank = entry(db, ann, oldForm);
    // Entries with an empty string and with NULL cover the edge cases of the upgrade next to the
    // real secret.
    const qint64 empty = entry(db, ann, QString(QLatin1String("")));
    const qint64 none = entry(db, ann, QVariant());
    const QString bobsForm = modCrypt::Encrypt(QStringLiteral("Bobs-Own-Secret"), kOldKey);
    const qint64 bobs = entry(db, bob, bobsForm);
    QVERIFY(holds(fileBytes(data), oldForm)); // the scan sees what is there

    // A wrong password changes nothing.
    QVERIFY(!Login(db).unlock(ann, QStringLiteral("old pw")));
    QCOMPARE(storedPassword(db, bank).toString(), oldForm);
    // The failed login must not have created a key.
    QVERIFY(users.value(ann, Us::VaultKey)->isNull());

    // This single correct login does the whole upgrade: it creates her key, seals her entries and
    // replaces her stored password.
    auto opened = Login(db).unlock(ann, typed);
    QVERIFY(opened && opened->key);
    // Her entries are sealed and read as they did; NULL stays NULL.
    for (qint64 id : {bank, empty})
        QVERIFY(vault::isSealed(storedPassword(db, id).toString()));
    QCOMPARE(vault::reveal(opened->key.get(), storedPassword(db, bank)), secret);
    QCOMPARE(vault::reveal(opened->key.get(), storedPassword(db, empty)), QString());
    QVERIFY(storedPassword(db, none).isNull());
    // The account's stored password is now in hashed form.
    QVERIFY(passwords::isHash(*users.storedPassword(ann)));
    // Bob's entry waits for his own login.
    QCOMPARE(storedPassword(db, bobs).toString(), bobsForm);
    // Nothing of Ann's password is left in the files, in either form.
    const QByteArray files = fileBytes(data);
    QVERIFY(!holds(files, oldForm));
    QVERIFY(!holds(files, secret));
    // The next login finds the same key.
    QCOMPARE(vault::reveal(Login(db).unlock(ann, typed)->key.get(), storedPassword(db, bank)),
             secret);
}

void tst_vault::failedUpgradeChangesNothing() {
    nwtest::TempData data;
    Database& db = data.db();
    UserAccounts users(db);
    const QString legacy = modCrypt::Encrypt(QStringLiteral("Old pw"), kOldKey);
    const qint64 ann = users.add(QStringLiteral("Ann"), legacy);
    const QString oldForm = modCrypt::Encrypt(QStringLiteral("hunter2"), kOldKey);
    const qint64 first = entry(db, ann, oldForm);
    // Both entries start in the old form. The trigger aborts only the update of the second entry,
    // so the first is changed before the failure.
    const qint64 second = entry(db, ann, oldForm);
    // The second entry cannot be written: the whole login's work is undone.
    db.execScript(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON \"Passwords\" "
                                 "WHEN OLD.\"ID\" = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                      .arg(second));
    // The trigger makes the upgrade login throw partway through its work.
    QVERIFY_THROWS_EXCEPTION(DbError, Login(db).unlock(ann, QStringLiteral("Old pw")));
    QCOMPARE(*users.storedPassword(ann), legacy);
    QVERIFY(users.value(ann, Us::VaultKey)->isNull());
    // The first entry still holds its old form, the account password is unchanged and there is no
    // key. So the whole upgrade was rolled back, not just the failing row.
    QCOMPARE(storedPassword(db, first).toString(), oldForm);
}

void tst_vault::damagedKeyStillLetsTheUserIn() {
    nwtest::TempData data;
    Login login(data.db());
    const qint64 ann = login.signUp(QStringLiteral("Ann"), QStringLiteral("pw"));
    // The planted text has the wrapping prefix but cannot be unwrapped.
    UserAccounts(data.db()).setValue(ann, Us::VaultKey, QStringLiteral("nwk1:damaged"));
    // The wrong password is still refused, so the password check does not depend on the key.
    QVERIFY(!login.unlock(ann, QStringLiteral("PW")));
    const auto opened = login.unlock(ann, QStringLiteral("pw"));
    // The correct password logs the user in with no key and the damage flag set.
    QVERIFY(opened && !opened->key && opened->keyDamaged);
    // The damaged key is left for someone to look at, not replaced.
    QCOMPARE(UserAccounts(data.db()).value(ann, Us::VaultKey)->toString(),
             QStringLiteral("nwk1:damaged"));
}

QTEST_GUILESS_MAIN(tst_vault)
#include "tst_vault.moc"
