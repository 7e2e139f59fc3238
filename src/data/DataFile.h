#pragma once

#include "data/Database.h"

#include <QString>

#include <memory>

namespace nw {

// Opens the data file at `path`, creating it (and its folder) when missing,
// makes sure it is a Nookwell database of a version we know, and upgrades it.
//
// Whether a file is ours is decided by reading only: a file that is refused,
// and its journal files, stay byte for byte as they were. Throws DbError
// with a message that names the path and the real reason.
std::unique_ptr<Database> openDataFile(const QString& path);

// Connects to a household's server (a libpq URI or connection string),
// makes sure its database is Nookwell's or empty, and upgrades it. A
// database that is another program's, or newer, is refused unchanged.
std::unique_ptr<Database> openServer(const QString& uri, const QString& password = {});

} // namespace nw
