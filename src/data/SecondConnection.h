#pragma once

#include "data/Database.h"

#include <functional>
#include <memory>

namespace nw {

// Opens one more connection to the data `db` reaches, for work done on
// another thread (a connection is never shared between threads): the same
// data.mdb, or the same server database as the same user. The maker is
// taken on `db`'s thread and may be called on any; what it opens only
// reads. Throws DbError when the data cannot be reached.
ConnectionMaker secondConnection(const Database& db);

} // namespace nw
