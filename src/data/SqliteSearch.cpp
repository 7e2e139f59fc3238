#include "data/SqliteDatabase.h"

#include "data/SearchEngine.h"

#include <QHash>
#include <QSet>

namespace nw {

namespace {

using search::folded;
using search::wordsOf;

namespace R = tbl::SearchRows;
namespace I = tbl::SearchIndex;

// A declared name, quoted as statements spell it.
QString q(std::string_view name) {
    return QLatin1Char('"') + QString::fromLatin1(name.data(), qsizetype(name.size())) +
           QLatin1Char('"');
}
QString q(const Column& column) {
    return q(column.name);
}

// Merges the index's segments into one.
QString optimize() {
    return QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize');").arg(q(I::kName));
}

// Words whose rows were taken out of the index in the transaction under
// way, by connection; every word when all is set.
struct Removed {
    QSet<QString> words;
    bool all = false;
};
QHash<const Database*, Removed>& removed() {
    static QHash<const Database*, Removed> all;
    return all;
}

// Whether a word of `removed` is in no row of the index any more.
bool anyGone(Database& db, const Removed& removed) {
    if (removed.all)
        return true;
    db.execScript(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.\"SearchWords\" USING "
                                 "fts5vocab(main, '%1', 'row');")
                      .arg(I::table.text()));
    auto st = db.prepare(QStringLiteral("SELECT \"doc\" FROM temp.\"SearchWords\" WHERE "
                                        "\"term\" = ?"));
    for (const QString& word : removed.words) {
        st.bind(1, word);
        const bool there = st.next() && st.value(0).toLongLong() > 0;
        st.reset();
        if (!there)
            return true;
    }
    return false;
}

// The index as an FTS5 table, tied to its rows by rowid.
class Fts5Engine final : public search::Engine {
public:
    QString indexKey() const override { return QStringLiteral("rowid"); }

    void insert(Database& db, qint64 entry, const QString& title,
                const QString& body) const override {
        auto index = db.prepare(QStringLiteral("INSERT INTO %1 (rowid, %2, %3) VALUES (?, ?, ?)")
                                    .arg(q(I::kName), q(I::Title), q(I::Body)));
        index.bindAll({entry, title, body});
        index.run();
    }

    QStringList wordsKept(Database& db, qint64 entry) const override {
        auto old = db.prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE rowid = ?")
                                  .arg(q(I::Title), q(I::Body), q(I::kName)));
        old.bind(1, entry);
        if (!old.next())
            return {};
        return wordsOf(old.value(0).toString()) + wordsOf(old.value(1).toString());
    }

    // A removed row's words stay in the index's pages (its old segments and
    // the marks that delete from them) until every segment is merged into
    // one. Merged before the write commits when a word of the removed rows
    // is in no other row (else nothing of them is left to read but what the
    // file holds anyway; a merge costs a rewrite of the whole index), the
    // log emptied after it (the old pages of the rows and the index sit in
    // it), so the words leave the file with the row.
    void forgetAtCommit(Database& db, const QStringList& words, bool all) const override {
        Removed& pending = removed()[&db];
        pending.all = pending.all || all;
        for (const QString& word : words)
            pending.words.insert(folded(word));
        db.atCommit(
            QStringLiteral("search: merge"),
            [&db] {
                const Removed taken = removed().take(&db);
                if (anyGone(db, taken))
                    db.execScript(optimize());
            },
            [&db] { db.checkpoint(); });
    }

    void mergeNow(Database& db) const override {
        // What the merge frees is zeroed, on any connection.
        db.execScript(QStringLiteral("PRAGMA secure_delete = ON;"));
        Transaction tx(db);
        forgetAtCommit(db, {}, true);
        tx.commit();
    }

    // Merged into one structure, the index answers fastest.
    void filled(Database& db) const override {
        db.execScript(optimize());
    }

    QString query(const QString& typed) const override { return search::matchExpression(typed); }

    Statement finder(Database& db, const QString& query, qint64 user, const QString& shared,
                     const QVariantList& sharedValues, int limit) const override {
        QVariantList values{query, user};
        values << sharedValues;
        values << limit << QString(search::kMatchStart) << QString(search::kMatchEnd) << query;
        // The best rows are picked first; only they pay for their title and
        // snippet.
        auto st = db.prepare(
            QStringLiteral("WITH best AS (SELECT i.rowid AS id, i.rank AS rank FROM %1 i "
                           "JOIN %2 r ON r.%3 = i.rowid WHERE %1 MATCH ? AND (r.%4 = ?")
                .arg(q(I::kName), q(R::kName), q(R::ID), q(R::UserID)) +
            shared +
            QStringLiteral(") ORDER BY i.rank, r.%1 DESC, r.%2 DESC LIMIT ?) "
                           "SELECT r.%3, r.%4, r.%5, r.%1, i.%6, snippet(%7, 1, ?, ?, '\u2026', 12) "
                           "FROM best b JOIN %7 i ON i.rowid = b.id JOIN %8 r ON r.%2 = b.id "
                           "WHERE %7 MATCH ? ORDER BY b.rank, r.%1 DESC, r.%2 DESC")
                .arg(q(R::Date), q(R::ID), q(R::Source), q(R::RowKey), q(R::UserID),
                     q(I::Title), q(I::kName), q(R::kName)));
        st.bindAll(values);
        return st;
    }
};

} // namespace

const search::Engine& SqliteDatabase::searchEngine() const {
    static const Fts5Engine engine;
    return engine;
}

} // namespace nw
