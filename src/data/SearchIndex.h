#pragma once

// The full-text index of everything the users wrote. Each kind of record
// is taught to it once (addKind) by the library that owns the record's
// format; the data layer then keeps the index in step with every write, in
// the same transaction as the row itself.

#include "data/Records.h"
#include "data/Tables.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace nw {

class Database;

namespace search {

// What one row gives the index.
struct Text {
    QString title; // shown as the result's title; empty: the body's first line
    QString body;
    QDate date; // invalid when the record has none
};

struct Kind {
    const Table* table = nullptr;
    // What the row is known by: its ID, a day (the daily diary), or
    // nothing for the one page a user has of its kind.
    std::optional<Column> key;
    // The columns text() reads, besides the key and the owner.
    Columns columns;
    std::function<Text(const Record& row)> text;
    // Rows every user finds (the public diary), shown with their author.
    bool shared = false;
};

// The non-empty texts of `row`'s columns, one per line.
QString linesOf(const Record& row, const Columns& columns);

// A record known by its ID, shown by `title`, with `lines` below it.
void addTitled(const Table& table, const Column& id, const Column& title, const Columns& lines);

// Teaches the index a kind of record; a second kind for the same table
// replaces the first. Rows of tables no kind names are not indexed.
void addKind(Kind kind);
const Kind* kindOf(const Table& table);
const Kind* kindOf(const QString& table); // by the table's name, as a Hit has it

// The texts the index was given for rows about to be rewritten, read from
// them before the write: an index that keeps no copy of the text takes an
// entry out by it (where one is missing, the index is filled anew).
struct Before {
    QHash<qint64, Text> texts; // by entry
};

// The data layer's side: the rows of `table` matching `where` (and the
// owner, when given) are about to be rewritten, were written (`before`:
// what rowsChanging read of them), or are about to be removed.
Before rowsChanging(Database& db, const Table& table, const Fields& where,
                    std::optional<qint64> owner);
void rowsWritten(Database& db, const Table& table, const Fields& where,
                 std::optional<qint64> owner, const Before& before = {});
// A row was added: known by `byId` when its table numbers its rows, else by
// the key among the `fields` it was written with (or as the owner's one row).
void rowAdded(Database& db, const Table& table, const Fields& byId, const Fields& fields,
              qint64 owner);
void rowsRemoving(Database& db, const Table& table, const Fields& where,
                  std::optional<qint64> owner);

// Takes every row of `owner` out of the index, but for the shared ones
// (the public diary stays for the others to find).
void forgetOwner(Database& db, qint64 owner);

// Merges the index into one segment now, so that no word of a row
// removed or rewritten (by an older version of the program, say) is left
// in its pages, and empties the write-ahead log. Every write that takes out
// the last row of a word does this before it commits; a backup does it in
// its copy. Nothing to do on a server.
void mergeNow(Database& db);

// Every word the index holds, as it compares them (case and accents folded).
QStringList indexedWords(Database& db);

// The index is filled from the existing rows once after it is made; until
// then a search finds nothing.
bool isBuilt(Database& db);
// Empties the index and fills it again from every row of every kind, in one
// transaction: interrupted, it leaves the index as it was. `progress` gets
// (done, total) now and then.
void rebuild(Database& db, const std::function<void(int done, int total)>& progress = {});

// Marks around the matched words in a snippet; never part of indexed text.
inline constexpr QChar kMatchStart = QChar(0xE000);
inline constexpr QChar kMatchEnd = QChar(0xE001);

struct Hit {
    QString table;
    QString key; // the ID as text, the day as stored, or empty
    qint64 owner = 0;
    QString title;
    // A few words of the body around its matches (between kMatchStart and
    // kMatchEnd), or its beginning when only the title matched.
    QString snippet;
    QDate date;
};

// What the user typed as a query the index takes as text, whatever it
// holds: each word found by its beginning, "quoted words" as a phrase,
// every part required. A part typed again (in any case, with or without
// accents) is looked for once, and no more than kMostWords words in all:
// the rest are left out. Empty when nothing in it is a word.
QString matchExpression(const QString& typed);
inline constexpr int kMostWords = 32;
// How many words of `typed` a search leaves out (past kMostWords
// different ones).
int wordsLeftOut(const QString& typed);

// The user's own rows and every shared row that match, best first and
// newest first among equals.
QList<Hit> find(Database& db, qint64 user, const QString& typed, int limit = 200);

} // namespace search
} // namespace nw
