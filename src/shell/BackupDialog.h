#pragma once

class QWidget;

namespace nw {

class Database;

// "Backup": asks where to put a copy of the database, copies it with a
// progress window when it takes a while, and says how it went.
void backupDatabase(QWidget* parent, Database& db);

} // namespace nw
