#include "data/SearchIndex.h"

#include "data/Database.h"

#include <QHash>
#include <QSet>

namespace nw::search {

namespace {

QList<Kind>& kinds() {
    static QList<Kind> all;
    return all;
}

constexpr std::string_view kOwner = "UserID";
// The owner column as every per-user table spells it.
constexpr Column kOwnerColumn{"", kOwner, ColumnKind::Long};

// The marks a snippet uses are taken out of what is indexed, so a match
// is the only thing they can surround.
QString withoutMarks(QString text) {
    text.remove(kMatchStart);
    text.remove(kMatchEnd);
    return text;
}

bool onServer(Database& db) {
    return db.backend() == Backend::PostgreSQL;
}

// The column that ties an index entry to its row in SearchRows.
QString indexKey(Database& db) {
    return onServer(db) ? QStringLiteral("\"ID\"") : QStringLiteral("rowid");
}

// The server's text search configuration (made by the schema).
constexpr auto kServerWords = "'\"NookwellWords\"'";

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// The words of a text as the program finds them, the same in what is
// indexed and in what is searched for: a server's own parser reads "12.50"
// or an e-mail address as one token, which a part of it would never find.
QStringList wordsOf(QStringView text) {
    QStringList words;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isWordCharacter(text[i]))
            ++i;
        qsizetype end = i;
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        if (end > i)
            words << text.sliced(i, end - i).toString();
        i = end;
    }
    return words;
}

// A word as the index compares it: in any case, a Latin letter without
// its accents (as both backends fold them; other scripts keep their marks,
// which may tell words apart).
QString folded(QStringView word) {
    const QString decomposed = word.toString().normalized(QString::NormalizationForm_D);
    QString kept;
    QChar base;
    for (const QChar c : decomposed) {
        if (c.isMark() && base.script() == QChar::Script_Latin)
            continue;
        kept += c;
        if (!c.isMark())
            base = c;
    }
    return kept.toCaseFolded().normalized(QString::NormalizationForm_C);
}

QString firstLine(const QString& body) {
    constexpr qsizetype kLongest = 120;
    for (const QStringView line : QStringView(body).split(u'\n')) {
        const QStringView t = line.trimmed();
        if (!t.isEmpty())
            return t.size() > kLongest ? t.left(kLongest).toString() + QChar(0x2026) : t.toString();
    }
    return {};
}

QString keyText(const Kind& kind, const Record& row) {
    if (!kind.key)
        return {};
    const QVariant value = row.value(*kind.key);
    return kind.key->kind == ColumnKind::AutoNumber ? QString::number(value.toLongLong())
                                                    : value.toString();
}

// The owner, the key and, with `withText`, the kind's columns of the rows.
QList<Record> rowsOf(Database& db, const Kind& kind, const Fields& where,
                     std::optional<qint64> owner, bool withText) {
    Columns columns;
    for (const Column& c : kind.table->columns)
        if (c.name == kOwner)
            columns << c;
    if (kind.key)
        columns << *kind.key;
    if (withText)
        columns << kind.columns;
    return selectRows(db, *kind.table, columns, where, owner);
}

std::optional<qint64> entryOf(Database& db, const QString& source, const QString& key,
                              qint64 owner) {
    auto st = db.prepare(QStringLiteral("SELECT \"ID\" FROM \"SearchRows\" WHERE \"Source\" = ? "
                                        "AND \"RowKey\" = ? AND \"UserID\" = ?"));
    st.bindAll({source, key, owner});
    if (!st.next())
        return std::nullopt;
    return st.value(0).toLongLong();
}

// Whether the entry already holds this text and date: a save that changed
// nothing the index keeps leaves it alone.
bool holds(Database& db, qint64 entry, const Text& text, const QString& date) {
    auto st = db.prepare(QStringLiteral("SELECT i.\"Title\", i.\"Body\", r.\"Date\" FROM "
                                        "\"SearchIndex\" i JOIN \"SearchRows\" r ON r.\"ID\" = i.") +
                         indexKey(db) + QStringLiteral(" WHERE r.\"ID\" = ?"));
    st.bind(1, entry);
    return st.next() && st.value(0).toString() == text.title &&
           st.value(1).toString() == text.body && st.value(2).toString() == date;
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
                                 "fts5vocab(main, 'SearchIndex', 'row');"));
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

// A removed row's words stay in the index's pages (its old segments and
// the marks that delete from them) until every segment is merged into
// one. Merged before the write commits when a word of the removed rows is
// in no other row (else nothing of them is left to read but what the file
// holds anyway; a merge costs a rewrite of the whole index), the log
// emptied after it (the old pages of the rows and the index sit in it), so
// the words leave the file with the row. A server's rows leave with its
// own vacuum.
void mergeAtCommit(Database& db, const QStringList& words, bool all = false) {
    if (onServer(db))
        return;
    Removed& pending = removed()[&db];
    pending.all = pending.all || all;
    for (const QString& word : words)
        pending.words.insert(folded(word));
    db.atCommit(
        QStringLiteral("search: merge"),
        [&db] {
            const Removed taken = removed().take(&db);
            if (anyGone(db, taken))
                db.execScript(QStringLiteral(
                    "INSERT INTO \"SearchIndex\" (\"SearchIndex\") VALUES ('optimize');"));
        },
        [&db] { db.checkpoint(); });
}

void drop(Database& db, qint64 entry) {
    QStringList words;
    if (!onServer(db)) {
        auto old = db.prepare(
            QStringLiteral("SELECT \"Title\", \"Body\" FROM \"SearchIndex\" WHERE rowid = ?"));
        old.bind(1, entry);
        if (old.next())
            words = wordsOf(old.value(0).toString()) + wordsOf(old.value(1).toString());
    }
    auto text = db.prepare(QStringLiteral("DELETE FROM \"SearchIndex\" WHERE ") + indexKey(db) +
                           QStringLiteral(" = ?"));
    text.bind(1, entry);
    text.run();
    auto row = db.prepare(QStringLiteral("DELETE FROM \"SearchRows\" WHERE \"ID\" = ?"));
    row.bind(1, entry);
    row.run();
    mergeAtCommit(db, words);
}

void put(Database& db, const Kind& kind, const Record& row, bool fresh) {
    const QString source = kind.table->text();
    const QString key = keyText(kind, row);
    const qint64 owner = row.value(kOwnerColumn).toLongLong();
    Text text = kind.text(row);
    text.body = withoutMarks(text.body);
    text.title = withoutMarks(text.title.trimmed().isEmpty() ? firstLine(text.body) : text.title);
    const QString date = text.date.isValid() ? text.date.toString(Qt::ISODate) : QString();
    if (!fresh)
        if (const auto old = entryOf(db, source, key, owner)) {
            if (holds(db, *old, text, date))
                return;
            drop(db, *old);
        }
    auto add = db.prepare(QStringLiteral("INSERT INTO \"SearchRows\" (\"UserID\", \"Source\", "
                                         "\"RowKey\", \"Date\") VALUES (?, ?, ?, ?)"));
    add.bindAll({owner, source, key, date});
    add.run();
    const qint64 entry = db.lastInsertId();
    if (onServer(db)) {
        auto index = db.prepare(
            QStringLiteral("INSERT INTO \"SearchIndex\" (\"ID\", \"Title\", \"Body\", \"Words\") "
                           "VALUES (?, ?, ?, setweight(to_tsvector(%1, ?), 'A') || "
                           "to_tsvector(%1, ?))")
                .arg(QLatin1String(kServerWords)));
        index.bindAll({entry, text.title, text.body, wordsOf(text.title).join(QLatin1Char(' ')),
                       wordsOf(text.body).join(QLatin1Char(' '))});
        index.run();
        return;
    }
    auto index = db.prepare(QStringLiteral(
        "INSERT INTO \"SearchIndex\" (rowid, \"Title\", \"Body\") VALUES (?, ?, ?)"));
    index.bindAll({entry, text.title, text.body});
    index.run();
}

} // namespace

QString linesOf(const Record& row, const Columns& columns) {
    QStringList lines;
    for (const Column& c : columns) {
        const QString text = row.text(c).value_or(QString()).trimmed();
        if (!text.isEmpty())
            lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

void addTitled(const Table& table, const Column& id, const Column& title, const Columns& lines) {
    addKind({&table, id, Columns{title} + lines, [title, lines](const Record& row) {
                 return Text{row.text(title).value_or(QString()), linesOf(row, lines), {}};
             }});
}

void addKind(Kind kind) {
    for (Kind& k : kinds())
        if (k.table->name == kind.table->name) {
            k = std::move(kind);
            return;
        }
    kinds().append(std::move(kind));
}

const Kind* kindOf(const Table& table) {
    return kindOf(table.text());
}

const Kind* kindOf(const QString& table) {
    for (const Kind& k : std::as_const(kinds()))
        if (k.table->text() == table)
            return &k;
    return nullptr;
}

void rowsWritten(Database& db, const Table& table, const Fields& where,
                 std::optional<qint64> owner) {
    const Kind* kind = kindOf(table);
    if (!kind)
        return;
    Transaction tx(db);
    for (const Record& row : rowsOf(db, *kind, where, owner, true))
        put(db, *kind, row, false);
    tx.commit();
}

void rowAdded(Database& db, const Table& table, const Fields& byId, const Fields& fields,
              qint64 owner) {
    const Kind* kind = kindOf(table);
    if (!kind)
        return;
    Fields row = byId;
    if (row.isEmpty() && kind->key)
        for (const Field& f : fields)
            if (f.column == *kind->key)
                row = {f};
    rowsWritten(db, table, row, owner);
}

void rowsRemoving(Database& db, const Table& table, const Fields& where,
                  std::optional<qint64> owner) {
    const Kind* kind = kindOf(table);
    if (!kind)
        return;
    Transaction tx(db);
    for (const Record& row : rowsOf(db, *kind, where, owner, false))
        if (const auto entry = entryOf(db, table.text(), keyText(*kind, row),
                                       row.value(kOwnerColumn).toLongLong()))
            drop(db, *entry);
    tx.commit();
}

void forgetOwner(Database& db, qint64 owner) {
    // The public diary is shared whether or not its kind has been taught.
    QStringList shared{tbl::PublicDiary::table.text()};
    for (const Kind& kind : std::as_const(kinds()))
        if (kind.shared && !shared.contains(kind.table->text()))
            shared << kind.table->text();
    QStringList marks;
    QVariantList values{owner};
    for (const QString& source : std::as_const(shared)) {
        marks << QStringLiteral("?");
        values << source;
    }
    const QString theirs = QStringLiteral(" WHERE \"UserID\" = ? AND \"Source\" NOT IN (") +
                           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    Transaction tx(db);
    auto text = db.prepare(QStringLiteral("DELETE FROM \"SearchIndex\" WHERE ") + indexKey(db) +
                           QStringLiteral(" IN (SELECT \"ID\" FROM \"SearchRows\"") + theirs +
                           QLatin1Char(')'));
    text.bindAll(values).run();
    auto entries = db.prepare(QStringLiteral("DELETE FROM \"SearchRows\"") + theirs);
    entries.bindAll(values).run();
    mergeAtCommit(db, {}, true);
    tx.commit();
}

void mergeNow(Database& db) {
    if (onServer(db))
        return;
    // What the merge frees is zeroed, on any connection.
    db.execScript(QStringLiteral("PRAGMA secure_delete = ON;"));
    Transaction tx(db);
    mergeAtCommit(db, {}, true);
    tx.commit();
}

bool isBuilt(Database& db) {
    auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"SearchState\""));
    return st.next() && st.value(0).toLongLong() > 0;
}

void rebuild(Database& db, const std::function<void(int, int)>& progress) {
    const LongWork longWork(db);
    Transaction tx(db);
    db.execScript(QStringLiteral("DELETE FROM \"SearchIndex\"; DELETE FROM \"SearchRows\"; "
                                 "DELETE FROM \"SearchState\";"));
    int total = 0;
    for (const Kind& kind : std::as_const(kinds())) {
        auto count =
            db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(kind.table->text()));
        total += count.next() ? count.value(0).toInt() : 0;
    }
    int done = 0;
    if (progress)
        progress(0, total);
    for (const Kind& kind : std::as_const(kinds())) {
        for (const Record& row : rowsOf(db, kind, {}, std::nullopt, true)) {
            put(db, kind, row, true);
            if (progress && ++done % 100 == 0)
                progress(done, total);
        }
    }
    // Merged into one structure, the index answers fastest.
    if (!onServer(db))
        db.execScript(
            QStringLiteral("INSERT INTO \"SearchIndex\" (\"SearchIndex\") VALUES ('optimize');"));
    db.execScript(QStringLiteral("INSERT INTO \"SearchState\" (\"Built\") VALUES (1);"));
    tx.commit();
    if (progress)
        progress(total, total);
}

namespace {

struct QueryPart {
    QString text;
    bool phrase = false;
};

// What a part looks for, the same for every spelling of it.
QString partKey(const QString& text, bool phrase) {
    QStringList words;
    for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts))
        words << folded(word);
    // Words between punctuation are read as the index reads them.
    QString key = words.join(QLatin1Char(' '));
    for (QChar& c : key)
        if (c.isPunct())
            c = QLatin1Char(' ');
    return (phrase ? QStringLiteral("\"") : QString()) + key.simplified();
}

struct QueryParts {
    QList<QueryPart> parts;
    int wordsLeftOut = 0;
};

// What was typed, as words and "quoted phrases", each once however often
// and however spelled it was typed, and no more than kMostWords words in
// all; parts without a word in them are left out (nothing the index could
// hold).
QueryParts queryParts(const QString& typed) {
    QueryParts query;
    QSet<QString> seen;
    int words = 0;
    const auto addPart = [&](QStringView part, bool phrase) {
        QString text = withoutMarks(part.toString()).remove(QChar(0));
        if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            return;
        const QString key = partKey(text, phrase);
        if (seen.contains(key))
            return;
        seen.insert(key);
        QStringList partWords = wordsOf(text);
        const int room = kMostWords - words;
        if (partWords.size() > room) {
            query.wordsLeftOut += int(partWords.size()) - std::max(room, 0);
            if (room <= 0)
                return;
            partWords.resize(room);
            text = partWords.join(QLatin1Char(' '));
        }
        words += int(partWords.size());
        query.parts << QueryPart{text, phrase};
    };
    qsizetype i = 0;
    while (i < typed.size()) {
        if (typed[i].isSpace()) {
            ++i;
        } else if (typed[i] == u'"') {
            const qsizetype close = typed.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? typed.size() : close;
            addPart(QStringView(typed).sliced(i + 1, end - i - 1), true);
            i = end + 1;
        } else {
            qsizetype end = i;
            while (end < typed.size() && !typed[end].isSpace() && typed[end] != u'"')
                ++end;
            addPart(QStringView(typed).sliced(i, end - i), false);
            i = end;
        }
    }
    return query;
}

// The same parts as a server's query: each part's words in a row, the
// last found by its beginning unless the part was quoted; every part
// required. Each word is a quoted literal, so nothing typed is an operator.
QString serverQuery(const QString& typed) {
    QStringList parts;
    for (const QueryPart& part : queryParts(typed).parts) {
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

// Shared kinds' rows are found by every user: " OR r."Source" IN (?, ...)".
QString sharedRows(QVariantList& values) {
    QStringList shared;
    for (const Kind& kind : std::as_const(kinds()))
        if (kind.shared) {
            shared << QStringLiteral("?");
            values << kind.table->text();
        }
    return shared.isEmpty() ? QString()
                            : QStringLiteral(" OR r.\"Source\" IN (") +
                                  shared.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QList<Hit> hitsOf(Statement& st) {
    QList<Hit> hits;
    while (st.next()) {
        Hit hit;
        hit.table = st.value(0).toString();
        hit.key = st.value(1).toString();
        hit.owner = st.value(2).toLongLong();
        hit.date = QDate::fromString(st.value(3).toString(), Qt::ISODate);
        hit.title = st.value(4).toString();
        // Without the line breaks around it, which backends keep or not.
        hit.snippet = st.value(5).toString().trimmed();
        hits << hit;
    }
    return hits;
}

QList<Hit> findOnServer(Database& db, qint64 user, const QString& typed, int limit) {
    const QString query = serverQuery(typed);
    if (query.isEmpty())
        return {};
    QVariantList values{query, user};
    const QString shared = sharedRows(values);
    values << limit
           << QStringLiteral("StartSel=\"%1\", StopSel=\"%2\", MaxWords=20, MinWords=8, "
                             "ShortWord=0, MaxFragments=1, FragmentDelimiter=\"\u2026\"")
                  .arg(kMatchStart)
                  .arg(kMatchEnd);
    auto st = db.prepare(
        QStringLiteral("WITH q AS (SELECT to_tsquery(%1, ?) AS query), "
                       "best AS (SELECT i.\"ID\" AS id, ts_rank(i.\"Words\", q.query) AS rank "
                       "FROM \"SearchIndex\" i CROSS JOIN q "
                       "JOIN \"SearchRows\" r ON r.\"ID\" = i.\"ID\" "
                       "WHERE i.\"Words\" @@ q.query AND (r.\"UserID\" = ?")
            .arg(QLatin1String(kServerWords)) +
        shared +
        QStringLiteral(") ORDER BY rank DESC, r.\"Date\" DESC, r.\"ID\" DESC LIMIT ?) "
                       "SELECT r.\"Source\", r.\"RowKey\", r.\"UserID\", r.\"Date\", i.\"Title\", "
                       "ts_headline(%1, i.\"Body\", q.query, ?) "
                       "FROM best b JOIN \"SearchIndex\" i ON i.\"ID\" = b.id "
                       "JOIN \"SearchRows\" r ON r.\"ID\" = b.id CROSS JOIN q "
                       "ORDER BY b.rank DESC, r.\"Date\" DESC, r.\"ID\" DESC")
            .arg(QLatin1String(kServerWords)));
    st.bindAll(values);
    return hitsOf(st);
}

} // namespace

int wordsLeftOut(const QString& typed) {
    return queryParts(typed).wordsLeftOut;
}

QString matchExpression(const QString& typed) {
    QStringList parts;
    for (const QueryPart& part : queryParts(typed).parts) {
        // Inside double quotes every character is text to the index; a
        // quote itself is doubled.
        QString literal = QLatin1Char('"') +
                          QString(part.text).replace(u'"', QStringLiteral("\"\"")) +
                          QLatin1Char('"');
        parts << (part.phrase ? literal : literal + QLatin1Char('*'));
    }
    return parts.join(QLatin1Char(' '));
}

QList<Hit> find(Database& db, qint64 user, const QString& typed, int limit) {
    if (onServer(db))
        return findOnServer(db, user, typed, limit);
    const QString expression = matchExpression(typed);
    if (expression.isEmpty())
        return {};
    QVariantList values{expression, user};
    const QString shared = sharedRows(values);
    values << limit << QString(kMatchStart) << QString(kMatchEnd) << expression;
    // The best rows are picked first; only they pay for their title and
    // snippet.
    auto st = db.prepare(
        QStringLiteral("WITH best AS (SELECT i.rowid AS id, i.rank AS rank FROM \"SearchIndex\" i "
                       "JOIN \"SearchRows\" r ON r.\"ID\" = i.rowid "
                       "WHERE \"SearchIndex\" MATCH ? AND (r.\"UserID\" = ?") +
        shared +
        QStringLiteral(") ORDER BY i.rank, r.\"Date\" DESC, r.\"ID\" DESC LIMIT ?) "
                       "SELECT r.\"Source\", r.\"RowKey\", r.\"UserID\", r.\"Date\", i.\"Title\", "
                       "snippet(\"SearchIndex\", 1, ?, ?, '\u2026', 12) "
                       "FROM best b JOIN \"SearchIndex\" i ON i.rowid = b.id "
                       "JOIN \"SearchRows\" r ON r.\"ID\" = b.id "
                       "WHERE \"SearchIndex\" MATCH ? "
                       "ORDER BY b.rank, r.\"Date\" DESC, r.\"ID\" DESC"));
    st.bindAll(values);
    return hitsOf(st);
}

} // namespace nw::search
