#pragma once

#include "data/DataFile.h"
#include "data/Database.h"
#include "data/Records.h"
#include "data/Vault.h"

#include <QString>

#include <memory>

namespace nw {

// The program's one connection and who is logged in: set by the login,
// forgotten by a log out.
class Session {
public:
    explicit Session(std::unique_ptr<Database> db) : db_(std::move(db)) {}

    Database& db() const { return *db_; }
    qint64 userId() const { return userId_; }
    const QString& userName() const { return userName_; }
    bool loggedIn() const { return userId_ != 0; }
    // `key` is the user's vault key (none: the vault stays locked). It is
    // kept in locked memory and wiped with the session.
    void logIn(qint64 id, const QString& name, std::unique_ptr<VaultKey> key = nullptr) {
        userId_ = id;
        userName_ = name;
        vaultKey_ = std::move(key);
    }
    const VaultKey* vaultKey() const { return vaultKey_.get(); }
    // Locking wipes the vault key; the password gives it back.
    void lockVault() { vaultKey_.reset(); }
    void setVaultKey(std::unique_ptr<VaultKey> key) { vaultKey_ = std::move(key); }
    void logOut() {
        userId_ = 0;
        userName_.clear();
        vaultKey_.reset();
    }

    // The current user's rows.
    UserData data() const { return UserData(*db_, userId_); }

private:
    std::unique_ptr<Database> db_;
    qint64 userId_ = 0;
    QString userName_;
    std::unique_ptr<VaultKey> vaultKey_;
};

} // namespace nw
