/*
 * Hands out the reader maker of the given database.
 */
#include "data/SecondConnection.h"

namespace nw {

// The maker comes from `db` itself, so it reaches whatever `db` was opened on.
ConnectionMaker secondConnection(const Database& db) {
    return db.readerMaker();
}

} // namespace nw
