#pragma once

#include "core/Records.h"

#include <QString>

namespace nw {

class Database;

// Login passwords: an Argon2id hash for everything stored now; the old
// cipher form is still accepted once and replaced at that login.
namespace passwords {
QString hash(const QString& password);
bool isHash(const QString& stored);
bool verify(const QString& stored, const QString& typed);
} // namespace passwords

class Login {
public:
    explicit Login(Database& db) : users_(db) {}
    QList<UserAccount> users() const { return users_.list(); }
    qint64 signUp(const QString& name, const QString& password) const;
    // Exact, case-sensitive comparison; a matching old cipher form is
    // upgraded to a hash on the spot.
    bool check(qint64 userId, const QString& typed) const;

private:
    UserAccounts users_;
};

} // namespace nw
