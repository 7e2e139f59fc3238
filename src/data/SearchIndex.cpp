#include "data/SearchIndex.h"

#include "data/SearchEngine.h"

#include <QHash>
#include <QSet>

namespace nw::search {

namespace {

namespace R = tbl::SearchRows;
namespace I = tbl::SearchIndex;
namespace S = tbl::SearchState;

// A declared name, quoted as statements spell it.
QString q(std::string_view name) {
    return QLatin1Char('"') + QString::fromLatin1(name.data(), qsizetype(name.size())) +
           QLatin1Char('"');
}
QString q(const Column& column) {
    return q(column.name);
}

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

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

} // namespace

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

namespace {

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
    auto st = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %4 = ? AND %5 = ?")
                             .arg(q(R::ID), q(R::kName), q(R::Source), q(R::RowKey),
                                  q(R::UserID)));
    st.bindAll({source, key, owner});
    if (!st.next())
        return std::nullopt;
    return st.value(0).toLongLong();
}

// Whether the entry already holds this text and date: a save that changed
// nothing the index keeps leaves it alone.
bool holds(Database& db, qint64 entry, const Text& text, const QString& date) {
    auto st = db.prepare(
        QStringLiteral("SELECT i.%1, i.%2, r.%3 FROM %4 i JOIN %5 r ON r.%6 = i.%7 WHERE r.%6 = ?")
            .arg(q(I::Title), q(I::Body), q(R::Date), q(I::kName), q(R::kName), q(R::ID),
                 db.searchEngine().indexKey()));
    st.bind(1, entry);
    return st.next() && st.value(0).toString() == text.title &&
           st.value(1).toString() == text.body && st.value(2).toString() == date;
}

void drop(Database& db, qint64 entry) {
    const Engine& engine = db.searchEngine();
    const QStringList words = engine.wordsKept(db, entry);
    auto text = db.prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(I::kName), engine.indexKey()));
    text.bind(1, entry);
    text.run();
    auto row = db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(R::kName), q(R::ID)));
    row.bind(1, entry);
    row.run();
    engine.forgetAtCommit(db, words, false);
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
    auto add = db.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                              .arg(q(R::kName), q(R::UserID), q(R::Source), q(R::RowKey),
                                   q(R::Date)));
    add.bindAll({owner, source, key, date});
    add.run();
    db.searchEngine().insert(db, db.lastInsertId(), text.title, text.body);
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
    const QString theirs = QStringLiteral(" WHERE %1 = ? AND %2 NOT IN (%3)")
                               .arg(q(R::UserID), q(R::Source), marks.join(QStringLiteral(", ")));
    Transaction tx(db);
    auto text = db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %3 FROM %4%5)")
                               .arg(q(I::kName), db.searchEngine().indexKey(), q(R::ID),
                                    q(R::kName), theirs));
    text.bindAll(values).run();
    auto entries = db.prepare(QStringLiteral("DELETE FROM ") + q(R::kName) + theirs);
    entries.bindAll(values).run();
    db.searchEngine().forgetAtCommit(db, {}, true);
    tx.commit();
}

void mergeNow(Database& db) {
    db.searchEngine().mergeNow(db);
}

bool isBuilt(Database& db) {
    auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + q(S::kName));
    return st.next() && st.value(0).toLongLong() > 0;
}

void rebuild(Database& db, const std::function<void(int, int)>& progress) {
    const LongWork longWork(db);
    Transaction tx(db);
    db.execScript(QStringLiteral("DELETE FROM %1; DELETE FROM %2; DELETE FROM %3;")
                      .arg(q(I::kName), q(R::kName), q(S::kName)));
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
    db.searchEngine().filled(db);
    db.execScript(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (1);").arg(q(S::kName), q(S::Built)));
    tx.commit();
    if (progress)
        progress(total, total);
}

namespace {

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

// Shared kinds' rows are found by every user: " OR r."Source" IN (?, ...)".
QString sharedRows(QVariantList& values) {
    QStringList shared;
    for (const Kind& kind : std::as_const(kinds()))
        if (kind.shared) {
            shared << QStringLiteral("?");
            values << kind.table->text();
        }
    return shared.isEmpty() ? QString()
                            : QStringLiteral(" OR r.") + q(R::Source) + QStringLiteral(" IN (") +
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

} // namespace

QList<QueryPart> queryPartsOf(const QString& typed) {
    return queryParts(typed).parts;
}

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
    const Engine& engine = db.searchEngine();
    const QString query = engine.query(typed);
    if (query.isEmpty())
        return {};
    QVariantList sharedValues;
    const QString shared = sharedRows(sharedValues);
    auto st = engine.finder(db, query, user, shared, sharedValues, limit);
    return hitsOf(st);
}

} // namespace nw::search
