#pragma once

#include "data/Records.h"

#include <QString>

#include <memory>
#include <optional>

namespace nw {

class Database;
class VaultKey;

// Login passwords: an Argon2id hash for everything stored now; the old
// cipher form is still accepted once and replaced at that login.
namespace passwords {
QString hash(const QString& password);
bool isHash(const QString& stored);
bool verify(const QString& stored, const QString& typed);
} // namespace passwords

// What a right password opens: the user's vault key, in memory only.
struct Unlocked {
    std::unique_ptr<VaultKey> key;
    // The password was right but the stored key is damaged: the vault
    // stays locked (and its entries as they are).
    bool keyDamaged = false;
};

class Login {
public:
    explicit Login(Database& db) : db_(db), users_(db) {}
    QList<UserAccount> users() const { return users_.list(); }
    // The account with its hashed password and its own vault key, wrapped
    // under the password.
    qint64 signUp(const QString& name, const QString& password) const;
    // Exact, case-sensitive comparison; nothing for a wrong password. An
    // account from an earlier version is brought up to date in the same
    // login and transaction: its password hashed, a vault key made, and
    // its vault entries in the old cipher sealed under that key.
    std::optional<Unlocked> unlock(qint64 userId, const QString& typed) const;
    // A new, empty vault key in place of a damaged one, for the user who
    // proves the password again; what was sealed under the old key stays
    // as it is (unreadable). Null for a wrong password.
    std::unique_ptr<VaultKey> renewKey(qint64 userId, const QString& typed) const;
    bool check(qint64 userId, const QString& typed) const;

    enum class Change { Done, WrongPassword, EmptyPassword };
    // A new password: its hash and the vault key wrapped anew under it, in
    // one transaction (nothing is re-encrypted). A failed write throws and
    // leaves the old password working. A damaged key stays as it is.
    Change changePassword(qint64 userId, const QString& current, const QString& replacement) const;

    // Deletes the account and every private row of it (the search index's
    // included) in one transaction. Its public diary entries stay, their
    // author shown as kRemovedUser. False for a wrong password.
    bool removeAccount(qint64 userId, const QString& typed) const;
    static inline const QString kRemovedUser = QStringLiteral("(removed user)");

private:
    // What a right password proved: the account as it was read, and its key
    // (null when it has none or it is damaged).
    struct Proof {
        QString stored;
        QString wrapped;
        std::unique_ptr<VaultKey> key;
    };
    // Decides as unlock() does, changing nothing. Nothing for a wrong one.
    std::optional<Proof> prove(qint64 userId, const QString& typed) const;
    // The account still as `proof` read it: no other copy of the program
    // changed its password in between.
    bool unchangedSince(qint64 userId, const Proof& proof) const;
    QString wrappedKey(qint64 userId) const;
    static bool matchesOldForm(const QString& stored, const QString& typed);

    Database& db_;
    UserAccounts users_;
};

} // namespace nw
