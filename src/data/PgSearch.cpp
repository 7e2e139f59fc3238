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
    QString indexKey() const override { return q(I::ID); }

    void insert(Database& db, qint64 entry, const QString& title,
                const QString& body) const override {
        auto index = db.prepare(
            QStringLiteral("INSERT INTO %2 (%3, %4, %5, %6) VALUES (?, ?, ?, "
                           "setweight(to_tsvector(%1, ?), 'A') || to_tsvector(%1, ?))")
                .arg(QLatin1String(kServerWords), q(I::kName), q(I::ID), q(I::Title), q(I::Body),
                     q(I::Words)));
        index.bindAll({entry, title, body, wordsOf(title).join(QLatin1Char(' ')),
                       wordsOf(body).join(QLatin1Char(' '))});
        index.run();
    }

    QString query(const QString& typed) const override { return serverQuery(typed); }

    Statement finder(Database& db, const QString& query, qint64 user, const QString& shared,
                     const QVariantList& sharedValues, int limit) const override {
        QVariantList values{query, user};
        values << sharedValues;
        values << limit
               << QStringLiteral("StartSel=\"%1\", StopSel=\"%2\", MaxWords=20, MinWords=8, "
                                 "ShortWord=0, MaxFragments=1, FragmentDelimiter=\"\u2026\"")
                      .arg(search::kMatchStart)
                      .arg(search::kMatchEnd);
        const QString words = QLatin1String(kServerWords);
        auto st = db.prepare(
            QStringLiteral("WITH q AS (SELECT to_tsquery(%1, ?) AS query), "
                           "best AS (SELECT i.%2 AS id, ts_rank(i.%3, q.query) AS rank "
                           "FROM %4 i CROSS JOIN q JOIN %5 r ON r.%6 = i.%2 "
                           "WHERE i.%3 @@ q.query AND (r.%7 = ?")
                .arg(words, q(I::ID), q(I::Words), q(I::kName), q(R::kName), q(R::ID),
                     q(R::UserID)) +
            shared +
            QStringLiteral(") ORDER BY rank DESC, r.%1 DESC, r.%2 DESC LIMIT ?) "
                           "SELECT r.%3, r.%4, r.%5, r.%1, i.%6, ts_headline(%7, i.%8, q.query, ?) "
                           "FROM best b JOIN %9 i ON i.")
                .arg(q(R::Date), q(R::ID), q(R::Source), q(R::RowKey), q(R::UserID),
                     q(I::Title), words, q(I::Body), q(I::kName)) +
            QStringLiteral("%1 = b.id JOIN %2 r ON r.%3 = b.id CROSS JOIN q "
                           "ORDER BY b.rank DESC, r.%4 DESC, r.%3 DESC")
                .arg(q(I::ID), q(R::kName), q(R::ID), q(R::Date)));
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
