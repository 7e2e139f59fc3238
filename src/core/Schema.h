#pragma once

#include "core/Tables.h"

#include <span>

namespace nw {

class Database;

namespace schema {

// The version this build writes. Older files are upgraded step by step.
constexpr int kVersion = 1;
// Marks a file as ours ("NOOK") in SQLite's application_id.
constexpr int kApplicationId = 0x4E4F4F4B;

std::span<const Table> tables();

// Yes/no columns keep the stored convention: -1 for yes, 0 for no, so that
// an ascending sort puts the ticked rows first.
constexpr int yesNo(bool value) {
    return value ? -1 : 0;
}
constexpr bool isYes(qint64 stored) {
    return stored != 0;
}

// Makes a fresh file ours or upgrades an older one, inside one transaction.
// Throws DbError (without writing anything) when the file belongs to
// something else or to a newer Nookwell.
void prepare(Database& db);

int version(Database& db);

} // namespace schema
} // namespace nw
