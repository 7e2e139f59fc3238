/*
 * Seals and opens vault passwords with a per-user key, using libsodium's XChaCha20-Poly1305 and
 * Argon2id. The vault key sits in sodium-guarded memory. wrap enciphers it under a key derived
 * from the login password with a fresh salt, and unwrap reverses that, so the stored wrapped key
 * plus the password gives the VaultKey back. seal and open use that key on each stored secret;
 * each text's versioned prefix is also bound in as associated data. reveal chooses between the
 * sealed form and the old modCrypt cipher, and sealOldEntries rewrites a user's old-cipher entries
 * as sealed ones in one transaction.
 */
#include "data/Vault.h"

#include "data/Database.h"
#include "data/Tables.h"
#include "data/modCrypt.h"

#include <QRegularExpression>

#include <sodium.h>

namespace nw {

namespace {

// A declared name, quoted as every statement spells it.
QString quotedName(std::string_view name) {
    // The double quotes make the name an SQL quoted identifier; its bytes are read as Latin-1.
    return QLatin1Char('"') + QString::fromLatin1(name.data(), qsizetype(name.size())) +
           QLatin1Char('"');
}
QString quotedName(const Column& column) {
    return quotedName(column.name);
}

// The forms this version writes; a later form takes the next number. The
// mark (U+2731) is no Windows-1252 character, so no old cipher text starts
// with it.
const QString kSealed = QStringLiteral("\u2731nw1:");
// Each prefix is also the associated data of its encryption, so a sealed secret cannot be opened
// as a wrapped key, nor a wrapped key as a secret.
const QString kWrapped = QStringLiteral("\u2731nwk1:");

// Sizes fixed by libsodium: a wrapped key is 16 salt + 24 nonce + 32 key + 16 tag = 88 bytes,
// which is 120 base64 characters after the prefix.
constexpr std::size_t kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kSaltBytes = crypto_pwhash_SALTBYTES;

// Locked, guarded memory for key material; wiped when freed.
struct Secure {
    // Throwing on a null from sodium_malloc means a living Secure always holds a buffer; with
    // copying deleted, the destructor frees it exactly once.
    explicit Secure(std::size_t size) : bytes(static_cast<unsigned char*>(sodium_malloc(size))) {
        if (!bytes)
            throw DbError(QStringLiteral("There was not enough memory to open the vault."));
    }
    ~Secure() { sodium_free(bytes); }
    Secure(const Secure&) = delete;
    Secure& operator=(const Secure&) = delete;
    unsigned char* bytes;
};

// The key that wraps the vault key, derived from the login password.
void deriveWrappingKey(unsigned char* out, const QString& password, const unsigned char* salt) {
    // The same password and salt always derive the same key; that is what lets unwrap recover what
    // wrap enciphered. The UTF-8 copy of the password is zeroed when this returns.
    const vault::SecretBytes typed(password);
    if (crypto_pwhash(out, kKeyBytes, typed.bytes().constData(), quint64(typed.bytes().size()),
                      salt, crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw DbError(QStringLiteral("There was not enough memory to open the vault."));
}

const unsigned char* uchars(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

unsigned char* uchars(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// The bytes after `prefix`, or nothing when the text is not in that form.
std::optional<QByteArray> payload(const QString& stored, const QString& prefix) {
    if (!stored.startsWith(prefix))
        return std::nullopt;
    // Characters that are not Latin-1 turn into '?', which is not base64, so the abort flag
    // rejects the whole text rather than decoding part of it.
    const auto decoded = QByteArray::fromBase64Encoding(
        QStringView(stored).mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

namespace vault {

void startCrypto() {
    // A function-local static, so sodium_init runs only on the first call; a failure is kept, and
    // every later call throws again.
    static const int ready = sodium_init();
    if (ready < 0)
        throw DbError(QStringLiteral("The encryption library could not start."));
}

SecretBytes::~SecretBytes() {
    wipe();
}

void SecretBytes::wipe() {
    // Only the contents are zeroed; the array keeps its size.
    sodium_memzero(bytes_.data(), std::size_t(bytes_.size()));
}

} // namespace vault

VaultKey::VaultKey() {
    // Starting the library first is what makes sodium_malloc usable. The key bytes stay
    // uninitialised until generate or unwrap fills them.
    vault::startCrypto();
    bytes_ = static_cast<unsigned char*>(sodium_malloc(kKeyBytes));
    if (!bytes_)
        throw DbError(QStringLiteral("There was not enough memory to open the vault."));
}

VaultKey::~VaultKey() {
    sodium_free(bytes_);
}

std::unique_ptr<VaultKey> VaultKey::generate() {
    std::unique_ptr<VaultKey> key(new VaultKey);
    crypto_aead_xchacha20poly1305_ietf_keygen(key->bytes_);
    return key;
}

QString VaultKey::wrap(const QString& password) const {
    // Layout: salt, nonce, then the enciphered key and its tag, in the order unwrap reads them
    // back.
    QByteArray out(qsizetype(kSaltBytes + kNonceBytes + kKeyBytes + kTagBytes), Qt::Uninitialized);
    unsigned char* salt = uchars(out);
    unsigned char* nonce = salt + kSaltBytes;
    // Salt and nonce lie side by side, so one call fills both with fresh random bytes.
    randombytes_buf(salt, kSaltBytes + kNonceBytes);
    Secure wrapping(kKeyBytes);
    deriveWrappingKey(wrapping.bytes, password, salt);
    const QByteArray ad = kWrapped.toUtf8();
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, nullptr, bytes_, kKeyBytes,
                                               uchars(ad), quint64(ad.size()), nullptr, nonce,
                                               wrapping.bytes);
    return kWrapped + QString::fromLatin1(out.toBase64());
}

std::unique_ptr<VaultKey> VaultKey::unwrap(const QString& wrapped, const QString& password) {
    const auto bytes = payload(wrapped, kWrapped);
    // The exact length (88 bytes) is checked before the costly Argon2id derivation, so plainly
    // malformed input fails cheaply.
    if (!bytes || std::size_t(bytes->size()) != kSaltBytes + kNonceBytes + kKeyBytes + kTagBytes)
        return nullptr;
    const unsigned char* salt = uchars(*bytes);
    const unsigned char* nonce = salt + kSaltBytes;
    std::unique_ptr<VaultKey> key(new VaultKey);
    Secure wrapping(kKeyBytes);
    deriveWrappingKey(wrapping.bytes, password, salt);
    const QByteArray ad = kWrapped.toUtf8();
    // A wrong password and a damaged text both fail this tag check, and the unique_ptr then frees
    // the half-made key.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            key->bytes_, nullptr, nullptr, nonce + kNonceBytes, kKeyBytes + kTagBytes, uchars(ad),
            quint64(ad.size()), nonce, wrapping.bytes) != 0)
        return nullptr;
    return key;
}

QString VaultKey::seal(const QString& clear) const {
    const vault::SecretBytes text(clear);
    const auto size = std::size_t(text.bytes().size());
    // Layout: nonce, then cipher text and tag. A 5-byte clear text takes 24 + 5 + 16 = 45 bytes,
    // which is 60 base64 characters.
    QByteArray out(qsizetype(kNonceBytes + size + kTagBytes), Qt::Uninitialized);
    unsigned char* nonce = uchars(out);
    randombytes_buf(nonce, kNonceBytes);
    const QByteArray ad = kSealed.toUtf8();
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceBytes, nullptr, uchars(text.bytes()),
                                               size, uchars(ad), quint64(ad.size()), nullptr, nonce,
                                               bytes_);
    return kSealed + QString::fromLatin1(out.toBase64());
}

std::optional<QString> VaultKey::open(const QString& stored) const {
    const auto bytes = payload(stored, kSealed);
    // The shortest valid payload is nonce plus tag, which is what an empty clear text seals to;
    // this check also keeps cipherSize - kTagBytes from going below zero.
    if (!bytes || std::size_t(bytes->size()) < kNonceBytes + kTagBytes)
        return std::nullopt;
    const unsigned char* nonce = uchars(*bytes);
    const std::size_t cipherSize = std::size_t(bytes->size()) - kNonceBytes;
    vault::SecretBytes clear(qsizetype(cipherSize - kTagBytes));
    const QByteArray ad = kSealed.toUtf8();
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(uchars(clear.bytes()), nullptr, nullptr,
                                                   nonce + kNonceBytes, cipherSize, uchars(ad),
                                                   quint64(ad.size()), nonce, bytes_) != 0)
        return std::nullopt;
    // The decrypted bytes are zeroed by SecretBytes when the function returns, after they have
    // been converted into the QString.
    return QString::fromUtf8(clear.bytes());
}

namespace vault {

bool isSealed(const QString& stored) {
    // Any digits after "nw" match, so later forms count as sealed, and open then refuses them
    // rather than the old cipher garbling them. The wrapped-key prefix ("nwk1:") has a letter
    // there and does not match.
    static const QRegularExpression form(QStringLiteral("^\u2731nw[0-9]+:"));
    return form.match(stored.trimmed()).hasMatch();
}

bool isOldForm(const QString& stored) {
    // toCp1252 gives '?' only for characters the code page lacks, so a real '?' still passes. An
    // empty text counts as old form.
    for (QChar c : stored)
        if (modCrypt::toCp1252(c) == '?' && c != QLatin1Char('?'))
            return false;
    return true;
}

std::optional<QString> reveal(const VaultKey* key, const QVariant& stored) {
    // A null column reads as an empty password, not as unreadable.
    if (!stored.isValid() || stored.isNull())
        return QString();
    const QString text = stored.toString();
    if (isSealed(text))
        return key ? key->open(text.trimmed()) : std::nullopt;
    if (isOldForm(text))
        return modCrypt::Decrypt(text, modCrypt::cipherKey());
    return std::nullopt;
}

int sealOldEntries(Database& db, qint64 userId, const VaultKey& key) {
    Transaction unit(db);
    QList<std::pair<qint64, QString>> old;
    namespace P = tbl::Passwords;
    // Only the user's non-null passwords are read. All candidates are collected before any update,
    // so reading and writing never interleave.
    auto read = db.prepare(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %2 IS NOT NULL")
            .arg(quotedName(P::ID), quotedName(P::Password), quotedName(P::kName),
                 quotedName(P::UserID)));
    read.bindAll({userId});
    while (read.next()) {
        // Only what the old cipher wrote: anything else is left for the
        // user to see, as it is.
        const QString stored = read.value(1).toString();
        if (!isSealed(stored) && isOldForm(stored))
            old.append({read.value(0).toLongLong(), stored});
    }
    auto write = db.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ?")
                                .arg(quotedName(P::kName), quotedName(P::Password),
                                     quotedName(P::ID), quotedName(P::UserID)));
    const QString cipherKey = modCrypt::cipherKey();
    for (const auto& [id, stored] : std::as_const(old)) {
        // Deciphered with the configured old key, then sealed under a fresh nonce; reset lets the
        // statement be bound again for the next row.
        write.bindAll({key.seal(modCrypt::Decrypt(stored, cipherKey)), id, userId}).run();
        write.reset();
    }
    unit.commit();
    // The count of rows rewritten; 0 when the user had no old-form entries.
    return int(old.size());
}

} // namespace vault

} // namespace nw
