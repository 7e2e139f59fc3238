#include "core/Passwords.h"

#include "core/Database.h"
#include "core/modCrypt.h"

#include <sodium.h>

namespace nw {

namespace passwords {

namespace {
void ensureSodium() {
    static const int ready = sodium_init();
    if (ready < 0)
        throw DbError(QStringLiteral("The password library could not start."));
}
} // namespace

QString hash(const QString& password) {
    ensureSodium();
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
    ensureSodium();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(),
                                    quint64(bytes.size())) == 0;
}

} // namespace passwords

qint64 Login::signUp(const QString& name, const QString& password) const {
    return users_.add(name, passwords::hash(password));
}

bool Login::check(qint64 userId, const QString& typed) const {
    const auto stored = users_.storedPassword(userId);
    // An account without a stored password matches nothing, not even "".
    if (!stored || stored->isEmpty() || typed.isEmpty())
        return false;
    if (passwords::isHash(*stored))
        return passwords::verify(*stored, typed);
    // Stored by an earlier version in the cipher form. The cipher drops
    // characters it cannot encode, so such a password matches in the
    // enciphered form only.
    const QString key = modCrypt::cipherKey();
    if (modCrypt::Decrypt(*stored, key) != typed && modCrypt::Encrypt(typed, key) != *stored)
        return false;
    users_.setStoredPassword(userId, passwords::hash(typed));
    return true;
}

} // namespace nw
