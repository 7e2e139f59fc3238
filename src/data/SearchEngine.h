#pragma once

// How one backend keeps and searches the full-text index; SearchIndex.cpp
// does the rest, the same for both. Each database gives its own
// (Database::searchEngine): FTS5 in a file (SqliteSearch.cpp), the
// server's full-text search on a server (PgSearch.cpp).

#include "data/Database.h"
#include "data/SearchIndex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

namespace nw::search {

// The words of a text as the program finds them, the same in what is
// indexed and in what is searched for.
QStringList wordsOf(QStringView text);
// A word as the index compares it (case and accents folded).
QString folded(QStringView word);

// What was typed, as words and "quoted phrases", each once, no more than
// kMostWords words in all.
struct QueryPart {
    QString text;
    bool phrase = false;
};
QList<QueryPart> queryPartsOf(const QString& typed);

class Engine {
public:
    virtual ~Engine() = default;

    // Puts an entry's text into the index.
    virtual void insert(Database& db, qint64 entry, const QString& title,
                        const QString& body) const = 0;
    // Whether the index keeps no copy of the text, so that an entry is
    // taken out only by the very title and body it was put in with.
    virtual bool removesByText() const { return false; }
    // Takes an entry out of the index; `title` and `body` are what it was
    // put in with (read again from its row), which removesByText needs.
    virtual void remove(Database& db, qint64 entry, const QString& title,
                        const QString& body) const = 0;
    // Empties the index.
    virtual void clear(Database& db) const = 0;
    // Entries holding `words` (every word, with `all`) left the index in
    // the transaction under way: what stays of them goes before it commits.
    virtual void forgetAtCommit(Database& db, const QStringList& words, bool all) const {
        Q_UNUSED(db);
        Q_UNUSED(words);
        Q_UNUSED(all);
    }
    // The same, now, in a transaction of its own.
    virtual void mergeNow(Database& db) const { Q_UNUSED(db); }
    // The index was filled anew from every row (inside that transaction).
    virtual void filled(Database& db) const { Q_UNUSED(db); }
    // Every word the index holds, as it compares them.
    virtual QStringList words(Database& db) const = 0;

    // `typed` in the engine's own query language; empty: nothing to find.
    virtual QString query(const QString& typed) const = 0;
    // Reads the best `limit` entries for `query` among the user's own and
    // those `shared` adds (" OR r."Source" IN (?, ...)", bound by
    // `sharedValues`), best first and newest first among equals: source,
    // key, owner and date (the title and snippet are made from the rows).
    virtual Statement finder(Database& db, const QString& query, qint64 user, const QString& shared,
                             const QVariantList& sharedValues, int limit) const = 0;
};

} // namespace nw::search
