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
// Throws DbError, leaving the server as it was: a server that already holds
// users (two households are never merged), a value the server cannot
// keep, a failed write, or `progress` returning false (cancelled).
void moveToServer(Database& from, Database& to,
                  const std::function<bool(qint64 done, qint64 total)>& progress = {});

} // namespace nw
