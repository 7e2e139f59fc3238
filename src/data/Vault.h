#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace nw {

class Database;

// A user's vault key: random bytes in locked memory that is wiped when the
// key is dropped. Only the login makes one, from the user's password.
class VaultKey {
public:
    ~VaultKey();
    VaultKey(const VaultKey&) = delete;
    VaultKey& operator=(const VaultKey&) = delete;

    static std::unique_ptr<VaultKey> generate();
    // The key as the Users table keeps it: enciphered under a key derived
    // from `password` (Argon2id), with a salt of its own.
    QString wrap(const QString& password) const;
    // Null for a wrong password or a damaged wrapped key: both fail the
    // same authentication. Costs one Argon2id derivation.
    static std::unique_ptr<VaultKey> unwrap(const QString& wrapped, const QString& password);

    // A secret as stored: a versioned prefix, then nonce and cipher text in
    // base64. Every call gives a fresh nonce.
    QString seal(const QString& clear) const;
    // Nothing when the value is not one this key sealed (damaged, another
    // user's, another form).
    std::optional<QString> open(const QString& stored) const;

private:
    VaultKey();
    unsigned char* bytes_ = nullptr;
};

namespace vault {

// Starts the encryption library once; throws DbError when it cannot.
void startCrypto();

// A secret's bytes (UTF-8), wiped when they go.
class SecretBytes {
public:
    explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
    explicit SecretBytes(qsizetype size) : bytes_(size, '\0') {}
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    QByteArray& bytes() { return bytes_; }
    const QByteArray& bytes() const { return bytes_; }
    // Zeros every byte (the size stays); the destructor does it too.
    void wipe();

private:
    QByteArray bytes_;
};

// Whether a stored value is in a form the vault seals (this version's or a
// later one's). Sealed forms start with a character the old cipher never
// writes, so the two cannot be mistaken for each other.
bool isSealed(const QString& stored);
// Whether it can be the old cipher's form: every character one it writes.
bool isOldForm(const QString& stored);

// The clear text of a stored vault password: sealed values under `key`,
// old ones by the old cipher. Nothing for a value that cannot be read
// (damaged, another key's, a later form, or no form at all).
std::optional<QString> reveal(const VaultKey* key, const QVariant& stored);

// Seals, anew, every password of the user still in the old cipher form;
// runs in its own transaction (nested in the caller's, if any). Returns
// how many were sealed.
int sealOldEntries(Database& db, qint64 userId, const VaultKey& key);

} // namespace vault

} // namespace nw
