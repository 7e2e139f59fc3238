#include "core/Passwords.h"

#include "core/Database.h"
#include "core/Tables.h"
#include "core/Vault.h"
#include "core/modCrypt.h"

#include <sodium.h>

namespace nw {

namespace passwords {

QString hash(const QString& password) {
    vault::startCrypto();
    const QByteArray bytes = password.toUtf8();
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
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(),
                                    quint64(bytes.size())) == 0;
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

std::optional<Unlocked> Login::unlock(qint64 userId, const QString& typed) const {
    const auto stored = users_.storedPassword(userId);
    // An account without a stored password matches nothing, not even "".
    if (!stored || stored->isEmpty() || typed.isEmpty())
        return std::nullopt;
    const auto keyValue = users_.value(userId, tbl::Users::VaultKey);
    const QString wrapped = keyValue ? keyValue->toString() : QString();
    const bool hashed = passwords::isHash(*stored);
    std::unique_ptr<VaultKey> key;
    if (hashed && !wrapped.isEmpty()) {
        // Opening the key proves the password: one derivation, not two.
        key = VaultKey::unwrap(wrapped, typed);
        if (!key) {
            // A wrong password, or a damaged key under the right one.
            if (!passwords::verify(*stored, typed))
                return std::nullopt;
            return Unlocked{nullptr, true};
        }
        // Entries in the old form written since (by an older copy of the
        // program) are sealed as well.
        if (vault::sealOldEntries(db_, userId, *key) > 0)
            db_.checkpoint();
        return Unlocked{std::move(key), false};
    }
    if (hashed ? !passwords::verify(*stored, typed) : !matchesOldForm(*stored, typed))
        return std::nullopt;

    Transaction unit(db_);
    if (!hashed)
        users_.setStoredPassword(userId, passwords::hash(typed));
    bool damaged = false;
    if (wrapped.isEmpty()) {
        // An account from before the vault had keys gets its key now.
        key = VaultKey::generate();
        users_.setValue(userId, tbl::Users::VaultKey, key->wrap(typed));
    } else {
        key = VaultKey::unwrap(wrapped, typed);
        damaged = !key;
    }
    const int sealed = key ? vault::sealOldEntries(db_, userId, *key) : 0;
    unit.commit();
    if (sealed > 0 || !hashed)
        db_.checkpoint(); // the old forms leave the log as well
    return Unlocked{std::move(key), damaged};
}

bool Login::check(qint64 userId, const QString& typed) const {
    return unlock(userId, typed).has_value();
}

bool Login::matchesOldForm(const QString& stored, const QString& typed) {
    // Stored by an earlier version in the cipher form. The cipher drops
    // characters it cannot encode, so such a password matches in the
    // enciphered form only.
    const QString key = modCrypt::cipherKey();
    return modCrypt::Decrypt(stored, key) == typed || modCrypt::Encrypt(typed, key) == stored;
}

} // namespace nw
