#include "data/Passwords.h"

#include "data/Database.h"
#include "data/SearchIndex.h"
#include "data/Tables.h"
#include "data/Vault.h"
#include "data/modCrypt.h"

#include <sodium.h>

namespace nw {

namespace passwords {

QString hash(const QString& password) {
    vault::startCrypto();
    const vault::SecretBytes typed(password);
    const QByteArray& bytes = typed.bytes();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("There was not enough memory to protect the password."));
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

bool verify(const QString& stored, const QString& typed) {
    vault::startCrypto();
    const QByteArray hashText = stored.toLatin1();
    const vault::SecretBytes bytes(typed);
    return crypto_pwhash_str_verify(hashText.constData(), bytes.bytes().constData(),
                                    quint64(bytes.bytes().size())) == 0;
}

} // namespace passwords

qint64 Login::signUp(const QString& name, const QString& password) const {
    const QString hashed = passwords::hash(password);
    const QString wrapped = VaultKey::generate()->wrap(password);
    Transaction unit(db_);
    const qint64 id = users_.add(name, hashed);
    users_.setValue(id, tbl::Users::VaultKey, wrapped);
    unit.commit();
    return id;
}

QString Login::wrappedKey(qint64 userId) const {
    const auto value = users_.value(userId, tbl::Users::VaultKey);
    return value ? value->toString() : QString();
}

std::optional<Unlocked> Login::unlock(qint64 userId, const QString& typed) const {
    const auto stored = users_.storedPassword(userId);
    // An account without a stored password matches nothing, not even "".
    if (!stored || stored->isEmpty() || typed.isEmpty())
        return std::nullopt;
    const bool hashed = passwords::isHash(*stored);
    const QString wrapped = wrappedKey(userId);
    if (hashed && !wrapped.isEmpty()) {
        // Opening the key proves the password: one derivation, not two.
        std::unique_ptr<VaultKey> key = VaultKey::unwrap(wrapped, typed);
        if (!key) {
            // A wrong password, or a damaged key under the right one.
            if (!passwords::verify(*stored, typed))
                return std::nullopt;
            return Unlocked{nullptr, true};
        }
        // Entries in the old form written since (by an older copy of the
        // program) are sealed as well.
        vault::sealOldEntries(db_, userId, *key);
        db_.checkpoint(); // also after a login cut short before it could
        return Unlocked{std::move(key), false};
    }
    if (hashed ? !passwords::verify(*stored, typed) : !matchesOldForm(*stored, typed))
        return std::nullopt;

    // An account of an earlier version. Read again under the write lock:
    // another login to it may have brought it up to date meanwhile.
    Transaction unit(db_);
    if (!passwords::isHash(users_.storedPassword(userId).value_or(QString())))
        users_.setStoredPassword(userId, passwords::hash(typed));
    std::unique_ptr<VaultKey> key;
    bool damaged = false;
    if (const QString now = wrappedKey(userId); now.isEmpty()) {
        key = VaultKey::generate();
        users_.setValue(userId, tbl::Users::VaultKey, key->wrap(typed));
    } else {
        key = VaultKey::unwrap(now, typed);
        damaged = !key;
    }
    if (key)
        vault::sealOldEntries(db_, userId, *key);
    unit.commit();
    db_.checkpoint(); // the old forms leave the log as well
    return Unlocked{std::move(key), damaged};
}

std::unique_ptr<VaultKey> Login::renewKey(qint64 userId, const QString& typed) const {
    const auto stored = users_.storedPassword(userId);
    if (!stored || !passwords::isHash(*stored) || typed.isEmpty() ||
        !passwords::verify(*stored, typed))
        return nullptr;
    auto key = VaultKey::generate();
    Transaction unit(db_);
    users_.setValue(userId, tbl::Users::VaultKey, key->wrap(typed));
    vault::sealOldEntries(db_, userId, *key);
    unit.commit();
    return key;
}

bool Login::check(qint64 userId, const QString& typed) const {
    return unlock(userId, typed).has_value();
}

std::optional<Login::Proof> Login::prove(qint64 userId, const QString& typed) const {
    const auto stored = users_.storedPassword(userId);
    if (!stored || stored->isEmpty() || typed.isEmpty())
        return std::nullopt;
    Proof proof{*stored, wrappedKey(userId), nullptr};
    const bool hashed = passwords::isHash(*stored);
    if (hashed && !proof.wrapped.isEmpty()) {
        proof.key = VaultKey::unwrap(proof.wrapped, typed);
        if (!proof.key && !passwords::verify(*stored, typed))
            return std::nullopt;
        return proof;
    }
    if (hashed ? !passwords::verify(*stored, typed) : !matchesOldForm(*stored, typed))
        return std::nullopt;
    if (!proof.wrapped.isEmpty())
        proof.key = VaultKey::unwrap(proof.wrapped, typed);
    return proof;
}

bool Login::unchangedSince(qint64 userId, const Proof& proof) const {
    return users_.storedPassword(userId) == proof.stored && wrappedKey(userId) == proof.wrapped;
}

Login::Change Login::changePassword(qint64 userId, const QString& current,
                                    const QString& replacement) const {
    if (replacement.isEmpty())
        return Change::EmptyPassword;
    const auto proof = prove(userId, current);
    if (!proof)
        return Change::WrongPassword;
    // The derivations take a while: done before the write lock is taken.
    const QString hashed = passwords::hash(replacement);
    const QString wrapped = proof->key ? proof->key->wrap(replacement) : QString();
    Transaction unit(db_);
    if (!unchangedSince(userId, *proof))
        return Change::WrongPassword;
    users_.setStoredPassword(userId, hashed);
    if (proof->key)
        users_.setValue(userId, tbl::Users::VaultKey, wrapped);
    unit.commit();
    db_.checkpoint(); // the old hash and wrapped key leave the log
    return Change::Done;
}

bool Login::removeAccount(qint64 userId, const QString& typed) const {
    const auto proof = prove(userId, typed);
    if (!proof)
        return false;
    Transaction unit(db_);
    if (!unchangedSince(userId, *proof))
        return false;
    // Through the data layer, which keeps the search index in step.
    const UserData rows(db_, userId);
    for (const Table& table : tbl::kAll)
        if (table.perUser() && table.name != tbl::PublicDiary::kName)
            rows.removeWhere(table, {});
    // What is left of the owner in the index, merged so the words leave the file.
    search::forgetOwner(db_, userId);
    users_.remove(userId, kRemovedUser);
    unit.commit();
    db_.checkpoint(); // what was deleted leaves the log as well
    return true;
}

bool Login::matchesOldForm(const QString& stored, const QString& typed) {
    // Stored by an earlier version in the cipher form. The cipher drops
    // characters it cannot encode, so such a password matches in the
    // enciphered form only.
    const QString key = modCrypt::cipherKey();
    return modCrypt::Decrypt(stored, key) == typed || modCrypt::Encrypt(typed, key) == stored;
}

} // namespace nw
