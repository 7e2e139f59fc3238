// The vault's keys and sealed values, and the login that brings an account
// of an earlier version up to date.
#include "data/Database.h"
#include "data/Passwords.h"
#include "data/Vault.h"
#include "data/modCrypt.h"
#include "support/TempData.h"

#include <QFile>
#include <QSet>
#include <QTest>

using namespace nw;
namespace Pw = tbl::Passwords;
namespace Us = tbl::Users;

namespace {

const QString kOldKey = QStringLiteral("914256");

const VaultKey& sharedKey() {
    static const auto key = VaultKey::generate();
    return *key;
}

// Every file SQLite keeps for the data file, read whole.
QByteArray fileBytes(const nwtest::TempData& data) {
    QByteArray all;
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
        QFile file(data.path(QStringLiteral("data.mdb") + QLatin1String(suffix)));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

bool holds(const QByteArray& bytes, const QString& text) {
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16);
}

qint64 entry(Database& db, qint64 user, const QVariant& password) {
    return UserData(db, user).add(Pw::table,
                                  {{Pw::Title, QStringLiteral("Bank")}, {Pw::Password, password}});
}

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
    void everySealHasARandomNonceOfItsOwn();
    void wipedSecretBytesAreZero();
    void damagedValuesAreNotRead_data();
    void damagedValuesAreNotRead();
    void keyOpensOnlyWithItsPassword();
    void signUpGivesEachUserAKey();
    void oldAccountIsBroughtUpToDateInOneLogin();
    void failedUpgradeChangesNothing();
    void damagedKeyStillLetsTheUserIn();
    void laterLoginsSealWhatOlderCopiesWrote();
};

void tst_vault::sealedValuesOpenOnlyUnderTheirKey() {
    const auto ann = VaultKey::generate();
    const auto bob = VaultKey::generate();
    const QString clear = QStringLiteral("p\u00E4ssw\u00F6rd \u2603 with blanks ");
    const QString sealed = ann->seal(clear);
    QVERIFY(sealed.startsWith(QStringLiteral("\u2731nw1:")));
    QVERIFY(!sealed.contains(QStringLiteral("blanks")));
    QVERIFY(vault::isSealed(sealed));
    QCOMPARE(ann->open(sealed), clear);
    QCOMPARE(vault::reveal(ann.get(), sealed), clear);
    QCOMPARE(vault::reveal(ann.get(), QString(QLatin1Char(' ') + sealed + QLatin1Char('\n'))),
             clear);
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
    // The old cipher can write "nw1:" but never the sealed forms' mark.
    const QString lookalike = modCrypt::Encrypt(QStringLiteral("mv+8horse"), kOldKey);
    QVERIFY(lookalike.startsWith(QLatin1String("nw1:")));
    QVERIFY(!vault::isSealed(lookalike));
    QCOMPARE(vault::reveal(ann.get(), lookalike), QStringLiteral("mv+8horse"));
    // Text no cipher wrote is not read as one.
    QCOMPARE(vault::reveal(ann.get(), QStringLiteral("\u4E2D\u6587")), std::nullopt);
}

// Two seals under one key never share a nonce: the nonce is random, not
// what the buffer held before.
void tst_vault::everySealHasARandomNonceOfItsOwn() {
    const VaultKey& key = sharedKey();
    constexpr int kSeals = 200;
    constexpr int kNonceBytes = 24; // XChaCha20-Poly1305
    QSet<QByteArray> nonces;
    int zeros = 0;
    for (int i = 0; i < kSeals; ++i) {
        const QString sealed = key.seal(QStringLiteral("secret %1").arg(i % 2));
        QVERIFY(vault::isSealed(sealed));
        const QByteArray bytes =
            QByteArray::fromBase64(sealed.mid(sealed.indexOf(QLatin1Char(':')) + 1).toLatin1());
        QVERIFY(bytes.size() > kNonceBytes);
        const QByteArray nonce = bytes.left(kNonceBytes);
        nonces << nonce;
        zeros += int(nonce.count('\0'));
    }
    QCOMPARE(nonces.size(), kSeals);
    // Random bytes are zero one time in 256; a few dozen here at most.
    QVERIFY2(zeros < kSeals * kNonceBytes / 32, qPrintable(QString::number(zeros)));
}

void tst_vault::wipedSecretBytesAreZero() {
    vault::SecretBytes secret(QStringLiteral("correct horse battery staple"));
    const qsizetype size = secret.bytes().size();
    secret.wipe();
    QCOMPARE(secret.bytes(), QByteArray(size, '\0'));
    vault::SecretBytes sized(qsizetype(16));
    sized.bytes().fill('x');
    sized.wipe();
    QCOMPARE(sized.bytes(), QByteArray(16, '\0'));
}

void tst_vault::damagedValuesAreNotRead_data() {
    QTest::addColumn<QString>("stored");
    const QString good = sharedKey().seal(QStringLiteral("secret"));
    QCOMPARE(sharedKey().open(good), QStringLiteral("secret"));
    QString flipped = good;
    const qsizetype at = good.size() - 8; // in the cipher text
    flipped[at] = flipped[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    QTest::newRow("a character changed") << flipped;
    QTest::newRow("cut short") << good.left(good.size() - 4);
    QTest::newRow("prefix alone") << QStringLiteral("\u2731nw1:");
    QTest::newRow("not base64") << QStringLiteral("\u2731nw1:***");
    QTest::newRow("a later form") << QStringLiteral("\u2731nw2:") + good.mid(5);
}

void tst_vault::damagedValuesAreNotRead() {
    QFETCH(QString, stored);
    QCOMPARE(sharedKey().open(stored), std::nullopt);
    QCOMPARE(vault::reveal(&sharedKey(), stored), std::nullopt);
}

void tst_vault::keyOpensOnlyWithItsPassword() {
    const auto key = VaultKey::generate();
    const QString wrapped = key->wrap(QStringLiteral("Correct horse"));
    QVERIFY(wrapped.startsWith(QStringLiteral("\u2731nwk1:")));
    QVERIFY(key->wrap(QStringLiteral("Correct horse")) != wrapped); // a salt of its own
    const QString sealed = key->seal(QStringLiteral("x"));
    const auto opened = VaultKey::unwrap(wrapped, QStringLiteral("Correct horse"));
    QVERIFY(opened);
    QCOMPARE(opened->open(sealed), QStringLiteral("x"));
    QVERIFY(!VaultKey::unwrap(wrapped, QStringLiteral("correct horse")));
    QVERIFY(!VaultKey::unwrap(wrapped.left(wrapped.size() - 4), QStringLiteral("Correct horse")));
    QVERIFY(!VaultKey::unwrap(QStringLiteral("\u2731nwk1:AAAA"), QStringLiteral("Correct horse")));
}

void tst_vault::signUpGivesEachUserAKey() {
    nwtest::TempData data;
    Login login(data.db());
    const qint64 ann = login.signUp(QStringLiteral("Ann"), QStringLiteral("ann-pw"));
    const qint64 bob = login.signUp(QStringLiteral("Bob"), QStringLiteral("ann-pw"));
    const UserAccounts users(data.db());
    QVERIFY(users.value(ann, Us::VaultKey)->toString().startsWith(QStringLiteral("\u2731nwk1:")));
    QVERIFY(!login.unlock(ann, QStringLiteral("Ann-pw")));
    auto first = login.unlock(ann, QStringLiteral("ann-pw"));
    QVERIFY(first && first->key && !first->keyDamaged);
    const QString sealed = first->key->seal(QStringLiteral("pin 1234"));
    // The same key at every login; the same password opens nothing of Bob's.
    QCOMPARE(login.unlock(ann, QStringLiteral("ann-pw"))->key->open(sealed),
             QStringLiteral("pin 1234"));
    QCOMPARE(login.unlock(bob, QStringLiteral("ann-pw"))->key->open(sealed), std::nullopt);
}

void tst_vault::oldAccountIsBroughtUpToDateInOneLogin() {
    nwtest::TempData data;
    Database& db = data.db();
    UserAccounts users(db);
    const QString typed = QStringLiteral("Old pw");
    const qint64 ann = users.add(QStringLiteral("Ann"), modCrypt::Encrypt(typed, kOldKey));
    const qint64 bob = users.add(QStringLiteral("Bob"), passwords::hash(QStringLiteral("bob")));
    const QString secret = QStringLiteral("Correct-Horse-42");
    const QString oldForm = modCrypt::Encrypt(secret, kOldKey);
    const qint64 bank = entry(db, ann, oldForm);
    const qint64 empty = entry(db, ann, QString(QLatin1String("")));
    const qint64 none = entry(db, ann, QVariant());
    const QString bobsForm = modCrypt::Encrypt(QStringLiteral("Bobs-Own-Secret"), kOldKey);
    const qint64 bobs = entry(db, bob, bobsForm);
    // A server's storage is its own; the file is ours to scan.
    const bool file = !nwtest::onServer();
    if (file) {
        QVERIFY(holds(fileBytes(data), oldForm)); // the scan sees what is there
        // Overwritten values are zeroed in the file, whatever SQLite's default.
        auto pragma = db.prepare(QStringLiteral("PRAGMA secure_delete"));
        QVERIFY(pragma.next());
        QCOMPARE(pragma.value(0).toInt(), 1);
    }

    // A wrong password changes nothing.
    QVERIFY(!Login(db).unlock(ann, QStringLiteral("old pw")));
    QCOMPARE(storedPassword(db, bank).toString(), oldForm);
    QVERIFY(users.value(ann, Us::VaultKey)->isNull());

    auto opened = Login(db).unlock(ann, typed);
    QVERIFY(opened && opened->key);
    // Her entries are sealed and read as they did; NULL stays NULL.
    for (qint64 id : {bank, empty})
        QVERIFY(vault::isSealed(storedPassword(db, id).toString()));
    QCOMPARE(vault::reveal(opened->key.get(), storedPassword(db, bank)), secret);
    QCOMPARE(vault::reveal(opened->key.get(), storedPassword(db, empty)), QString());
    QVERIFY(storedPassword(db, none).isNull());
    QVERIFY(passwords::isHash(*users.storedPassword(ann)));
    // Bob's entry waits for his own login.
    QCOMPARE(storedPassword(db, bobs).toString(), bobsForm);
    // Nothing of Ann's password is left in the files, in either form.
    if (file) {
        const QByteArray files = fileBytes(data);
        QVERIFY(!holds(files, oldForm));
        QVERIFY(!holds(files, modCrypt::Encrypt(typed, kOldKey)));
    }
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
    const qint64 second = entry(db, ann, oldForm);
    // The second entry cannot be written: the whole login's work is undone.
    nwtest::RefusedWrites refused(db, QStringLiteral("UPDATE"), QStringLiteral("Passwords"),
                                  QStringLiteral("OLD.\"ID\" = %1").arg(second));
    QVERIFY_THROWS_EXCEPTION(DbError, Login(db).unlock(ann, QStringLiteral("Old pw")));
    QCOMPARE(*users.storedPassword(ann), legacy);
    QVERIFY(users.value(ann, Us::VaultKey)->isNull());
    QCOMPARE(storedPassword(db, first).toString(), oldForm);
}

void tst_vault::damagedKeyStillLetsTheUserIn() {
    nwtest::TempData data;
    Login login(data.db());
    const qint64 ann = login.signUp(QStringLiteral("Ann"), QStringLiteral("pw"));
    UserAccounts(data.db()).setValue(ann, Us::VaultKey, QStringLiteral("\u2731nwk1:damaged"));
    QVERIFY(!login.unlock(ann, QStringLiteral("PW")));
    const auto opened = login.unlock(ann, QStringLiteral("pw"));
    QVERIFY(opened && !opened->key && opened->keyDamaged);
    // The damaged key is left for someone to look at, not replaced.
    QCOMPARE(UserAccounts(data.db()).value(ann, Us::VaultKey)->toString(),
             QStringLiteral("\u2731nwk1:damaged"));
}

// An account of the version before keys (a hash, no key), and entries an
// older copy of the program wrote after the account had its key: each
// login seals what it finds in the old form, and leaves foreign text be.
void tst_vault::laterLoginsSealWhatOlderCopiesWrote() {
    nwtest::TempData data;
    Database& db = data.db();
    UserAccounts users(db);
    const qint64 ann = users.add(QStringLiteral("Ann"), passwords::hash(QStringLiteral("pw")));
    const qint64 first = entry(db, ann, modCrypt::Encrypt(QStringLiteral("one"), kOldKey));
    auto opened = Login(db).unlock(ann, QStringLiteral("pw"));
    QVERIFY(opened && opened->key);
    QVERIFY(vault::isSealed(storedPassword(db, first).toString()));
    const QString foreign = QStringLiteral("\u4E2D\u6587");
    const qint64 later = entry(db, ann, modCrypt::Encrypt(QStringLiteral("two"), kOldKey));
    const qint64 odd = entry(db, ann, foreign);
    opened = Login(db).unlock(ann, QStringLiteral("pw"));
    QCOMPARE(vault::reveal(opened->key.get(), storedPassword(db, later)), QStringLiteral("two"));
    QCOMPARE(vault::reveal(opened->key.get(), storedPassword(db, first)), QStringLiteral("one"));
    QCOMPARE(storedPassword(db, odd).toString(), foreign);
}

QTEST_GUILESS_MAIN(tst_vault)
#include "tst_vault.moc"
