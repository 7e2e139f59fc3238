#pragma once

#include "data/Database.h"
#include "data/Tables.h"

#include <QList>
#include <QString>

#include <span>

namespace nw {

namespace schema {

// The version this build writes: the number of the last step in
// Schema.cpp. Older files are upgraded step by step.
constexpr int kVersion = 9;
// Marks a file as ours ("NOOK") in SQLite's application_id.
constexpr int kApplicationId = 0x4E4F4F4B;

// The tables as the program declares them (Tables.h). Files are laid out by
// the steps, which these declarations must match.
std::span<const Table> tables();

// Yes/no columns keep the stored convention: -1 for yes, 0 for no, so that
// an ascending sort puts the ticked rows first.
constexpr int yesNo(bool value) {
    return value ? -1 : 0;
}
constexpr bool isYes(qint64 stored) {
    return stored != 0;
}

struct SchemaObject {
    QString type; // table, index, view, trigger (and a server's sequence)
    QString name;
    // How the database that holds it names its own objects; none: only
    // what the steps make by name is ours.
    const SchemaNaming* naming = nullptr;
};

// What decides whether a file is ours to open, read without changing it.
struct FileFacts {
    qint64 appId = 0;
    qint64 version = 0;
    QList<SchemaObject> objects;
};

FileFacts readFacts(Database& db);
// True for SQLite's own objects and for those the steps up to `version`
// make.
bool isOurs(const SchemaObject& object, qint64 version = kVersion);
// Why the file must not be opened ("it belongs to another program."), or
// an empty text when it is ours, or empty and free to be made ours.
QString refusal(const FileFacts& facts);

// Makes an accepted file ours or upgrades an older one, inside one
// transaction. Throws DbError, without writing, for a file refusal() refuses.
void prepare(Database& db);

int version(Database& db);

} // namespace schema
} // namespace nw
