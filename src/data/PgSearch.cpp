#include "data/PgDatabase.h"

#include "data/SearchEngine.h"

namespace nw {

namespace {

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

// The server's text search configuration (made by the schema).
constexpr auto kServerWords = "'\"NookwellWords\"'";

// The same parts as matchExpression's, as a server's query: each part's
// words in a row, the last found by its beginning unless the part was
// quoted; every part required. Each word is a quoted literal, so nothing
// typed is an operator.
QString serverQuery(const QString& typed) {
    QStringList parts;
    for (const search::QueryPart& part : search::queryPartsOf(typed)) {
        QStringList words;
        for (QString word : wordsOf(part.text))
            words << QLatin1Char('\'') +
                         word.replace(u'\\', QStringLiteral("\\\\"))
                             .replace(u'\'', QStringLiteral("''")) +
                         QLatin1Char('\'');
        if (words.isEmpty())
            continue;
        if (!part.phrase)
            words.last() += QStringLiteral(":*");
        parts << (words.size() > 1
                      ? QLatin1Char('(') + words.join(QStringLiteral(" <-> ")) + QLatin1Char(')')
                      : words.front());
    }
    return parts.join(QStringLiteral(" & "));
}

// The index as a table of weighted words (the title's above the body's),
// tied to its rows by ID. A server's rows leave with its own vacuum:
// nothing to merge.
class ServerEngine final : public search::Engine {
public:
    void insert(Database& db, qint64 entry, const QString& title,
                const QString& body) const override {
        auto index =
            db.prepare(QStringLiteral("INSERT INTO %2 (%3, %4) VALUES (?, "
                                      "setweight(to_tsvector(%1, ?), 'A') || to_tsvector(%1, ?))")
                           .arg(QLatin1String(kServerWords), q(I::kName), q(I::ID), q(I::Words)));
        index.bindAll(
            {entry, wordsOf(title).join(QLatin1Char(' ')), wordsOf(body).join(QLatin1Char(' '))});
        index.run();
    }

    void remove(Database& db, qint64 entry, const QString& title,
                const QString& body) const override {
        Q_UNUSED(title);
        Q_UNUSED(body);
        auto index =
            db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(I::kName), q(I::ID)));
        index.bind(1, entry);
        index.run();
    }

    void clear(Database& db) const override {
        db.execScript(QStringLiteral("DELETE FROM %1;").arg(q(I::kName)));
    }

    QStringList words(Database& db) const override {
        QStringList all;
        auto st = db.prepare(QStringLiteral("SELECT word FROM ts_stat('SELECT %1 FROM %2')")
                                 .arg(q(I::Words), q(I::kName)));
        while (st.next())
            all << st.value(0).toString();
        return all;
    }

    QString query(const QString& typed) const override { return serverQuery(typed); }

    Statement finder(Database& db, const QString& query, qint64 user, const QString& shared,
                     const QVariantList& sharedValues, int limit) const override {
        QVariantList values{query, user};
        values << sharedValues;
        values << limit;
        auto st = db.prepare(
            QStringLiteral("SELECT r.%1, r.%2, r.%3, r.%4 FROM %5 i "
                           "JOIN %6 r ON r.%7 = i.%8 CROSS JOIN to_tsquery(%9, ?) q "
                           "WHERE i.%10 @@ q AND (r.%3 = ?")
                .arg(q(R::Source), q(R::RowKey), q(R::UserID), q(R::Date), q(I::kName), q(R::kName),
                     q(R::ID), q(I::ID), QLatin1String(kServerWords))
                .arg(q(I::Words)) +
            shared +
            QStringLiteral(") ORDER BY ts_rank(i.%1, q) DESC, r.%2 DESC, r.%3 DESC LIMIT ?")
                .arg(q(I::Words), q(R::Date), q(R::ID)));
        st.bindAll(values);
        return st;
    }
};

} // namespace

const search::Engine& PgDatabase::searchEngine() const {
    static const ServerEngine engine;
    return engine;
}

} // namespace nw
