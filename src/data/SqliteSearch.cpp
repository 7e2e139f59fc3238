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

// The index's words, one row each, as temp."SearchWords".
void vocabulary(Database& db) {
    db.execScript(QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS temp.\"SearchWords\" USING "
                                 "fts5vocab(main, '%1', 'row');")
                      .arg(I::table.text()));
}

// Whether a word of `removed` is in no row of the index any more.
bool anyGone(Database& db, const Removed& removed) {
    if (removed.all)
        return true;
    vocabulary(db);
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

// The index as a contentless FTS5 table (it keeps the words, not a second
// copy of the text), tied to its rows by rowid.
class Fts5Engine final : public search::Engine {
public:
    void insert(Database& db, qint64 entry, const QString& title,
                const QString& body) const override {
        auto index = db.prepare(QStringLiteral("INSERT INTO %1 (rowid, %2, %3) VALUES (?, ?, ?)")
                                    .arg(q(I::kName), q(I::Title), q(I::Body)));
        index.bindAll({entry, title, body});
        index.run();
    }

    bool removesByText() const override { return true; }

    void remove(Database& db, qint64 entry, const QString& title,
                const QString& body) const override {
        auto index = db.prepare(
            QStringLiteral("INSERT INTO %1 (%1, rowid, %2, %3) VALUES ('delete', ?, ?, ?)")
                .arg(q(I::kName), q(I::Title), q(I::Body)));
        index.bindAll({entry, title, body});
        index.run();
    }

    void clear(Database& db) const override {
        db.execScript(
            QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all');").arg(q(I::kName)));
    }

    QStringList words(Database& db) const override {
        vocabulary(db);
        QStringList all;
        auto st = db.prepare(QStringLiteral("SELECT \"term\" FROM temp.\"SearchWords\""));
        while (st.next())
            all << st.value(0).toString();
        return all;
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
        values << limit;
        auto st = db.prepare(
            QStringLiteral("SELECT r.%1, r.%2, r.%3, r.%4 FROM %5 i JOIN %6 r ON r.%7 = i.rowid "
                           "WHERE %5 MATCH ? AND (r.%3 = ?")
                .arg(q(R::Source), q(R::RowKey), q(R::UserID), q(R::Date), q(I::kName), q(R::kName),
                     q(R::ID)) +
            shared +
            QStringLiteral(") ORDER BY i.rank, r.%1 DESC, r.%2 DESC LIMIT ?")
                .arg(q(R::Date), q(R::ID)));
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
