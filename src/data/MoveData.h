#pragma once

#include <QtGlobal>

#include <functional>

namespace nw {

class Database;

// Copies every table of this computer's data (users, their rows and
// pictures, the public diary) into a household server's empty database in
// one transaction: IDs and the vault's encrypted values arrive as they are,
// and the server's search index is built from them. `from` is only read.
//
// Throws DbError, leaving the server as it was: an account still keeping a
// password in an earlier version's cipher form (named; its own login brings
// it up to date), a server that already holds users (two households are
// never merged), a value the server cannot keep, a failed write, or
// `progress` returning false (cancelled). New rows there are numbered after
// every ID this computer ever gave.
void moveToServer(Database& from, Database& to,
                  const std::function<bool(qint64 done, qint64 total)>& progress = {});

} // namespace nw
