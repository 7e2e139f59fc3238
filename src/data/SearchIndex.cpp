#include "data/SearchIndex.h"

#include "data/SearchEngine.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <algorithm>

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

namespace {

// Where each word of a text is: [start, end).
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
};

QList<Span> wordSpans(QStringView text) {
    QList<Span> spans;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && !isWordCharacter(text[i]))
            ++i;
        qsizetype end = i;
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
        if (end > i)
            spans << Span{i, end};
        i = end;
    }
    return spans;
}

} // namespace

// The words of a text as the program finds them, the same in what is
// indexed and in what is searched for: a server's own parser reads "12.50"
// or an e-mail address as one token, which a part of it would never find.
QStringList wordsOf(QStringView text) {
    QStringList words;
    for (const Span& span : wordSpans(text))
        words << text.sliced(span.start, span.end - span.start).toString();
    return words;
}

// A word as the index compares it: in any case, a Latin letter without
// its accents (as both backends fold them; other scripts keep their marks,
// which may tell words apart).
QString folded(QStringView word) {
    // Most words are plain ASCII, folded by their case alone (every snippet
    // folds each word of its text).
    if (std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return word.toString().toLower();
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

// What the index is given for a row: its title (the body's first line when
// it has none) and body, without the snippet's marks.
Text indexedText(const Kind& kind, const Record& row) {
    Text text = kind.text(row);
    text.body = withoutMarks(text.body);
    text.title = withoutMarks(text.title.trimmed().isEmpty() ? firstLine(text.body) : text.title);
    return text;
}

// What an entry keeps of the text it was indexed with, to tell whether a
// save changed it and that a row's text read again is the one indexed.
qint64 digestOf(const Text& text) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(text.title.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(text.body.toUtf8());
    return qFromLittleEndian<qint64>(hash.result().constData());
}

QString dateText(const Text& text) {
    return text.date.isValid() ? text.date.toString(Qt::ISODate) : QString();
}

struct Entry {
    qint64 id = 0;
    QVariant digest; // null for an entry indexed before digests were kept
    QString date;
};

std::optional<Entry> entryOf(Database& db, const QString& source, const QString& key,
                             qint64 owner) {
    auto st =
        db.prepare(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? AND %6 = ? AND %7 = ?")
                       .arg(q(R::ID), q(R::Digest), q(R::Date), q(R::kName), q(R::Source),
                            q(R::RowKey), q(R::UserID)));
    st.bindAll({source, key, owner});
    if (!st.next())
        return std::nullopt;
    return Entry{st.value(0).toLongLong(), st.value(1), st.value(2).toString()};
}

// The text of the row an entry stands for, as it is now; none when the
// row or its kind is gone.
std::optional<Text> textNow(Database& db, const QString& source, const QString& key, qint64 owner) {
    const Kind* kind = kindOf(source);
    if (!kind)
        return std::nullopt;
    Fields where;
    if (kind->key)
        where << Field{*kind->key, kind->key->kind == ColumnKind::AutoNumber
                                       ? QVariant(key.toLongLong())
                                       : QVariant(key)};
    const QList<Record> rows = rowsOf(db, *kind, where, owner, true);
    if (rows.isEmpty())
        return std::nullopt;
    return indexedText(*kind, rows.front());
}

// The index is filled anew before the transaction under way commits: an
// entry had to leave it whose text could not be read again as it was
// indexed (a row changed by an older version of the program, say).
void rebuildAtCommit(Database& db) {
    db.atCommit(QStringLiteral("search: rebuild"), [&db] {
        rebuild(db);
        db.searchEngine().forgetAtCommit(db, {}, true);
    });
}

// Takes an entry out, by `old` (its row's text before the write) where the
// index needs it.
void drop(Database& db, const Entry& entry, const std::optional<Text>& old) {
    const Engine& engine = db.searchEngine();
    const bool known = old && !entry.digest.isNull() && digestOf(*old) == entry.digest.toLongLong();
    if (known) {
        engine.remove(db, entry.id, old->title, old->body);
        engine.forgetAtCommit(db, wordsOf(old->title) + wordsOf(old->body), false);
    } else if (engine.removesByText()) {
        rebuildAtCommit(db);
    } else {
        engine.remove(db, entry.id, {}, {});
    }
    auto row = db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(q(R::kName), q(R::ID)));
    row.bind(1, entry.id);
    row.run();
}

void put(Database& db, const Kind& kind, const Record& row, bool fresh, const Before& before) {
    const QString source = kind.table->text();
    const QString key = keyText(kind, row);
    const qint64 owner = row.value(kOwnerColumn).toLongLong();
    const Text text = indexedText(kind, row);
    const qint64 digest = digestOf(text);
    const QString date = dateText(text);
    if (!fresh)
        if (const auto old = entryOf(db, source, key, owner)) {
            // A save that changed nothing the index keeps leaves it alone.
            if (!old->digest.isNull() && old->digest.toLongLong() == digest && old->date == date)
                return;
            drop(db, *old,
                 before.texts.contains(old->id) ? std::optional<Text>(before.texts.value(old->id))
                                                : std::nullopt);
        }
    auto add = db.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
            .arg(q(R::kName), q(R::UserID), q(R::Source), q(R::RowKey), q(R::Date), q(R::Digest)));
    add.bindAll({owner, source, key, date, digest});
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

Before rowsChanging(Database& db, const Table& table, const Fields& where,
                    std::optional<qint64> owner) {
    Before before;
    const Kind* kind = kindOf(table);
    if (!kind || !db.searchEngine().removesByText())
        return before;
    for (const Record& row : rowsOf(db, *kind, where, owner, true))
        if (const auto entry = entryOf(db, table.text(), keyText(*kind, row),
                                       row.value(kOwnerColumn).toLongLong()))
            before.texts.insert(entry->id, indexedText(*kind, row));
    return before;
}

void rowsWritten(Database& db, const Table& table, const Fields& where, std::optional<qint64> owner,
                 const Before& before) {
    const Kind* kind = kindOf(table);
    if (!kind)
        return;
    Transaction tx(db);
    for (const Record& row : rowsOf(db, *kind, where, owner, true))
        put(db, *kind, row, false, before);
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
    const bool byText = db.searchEngine().removesByText();
    Transaction tx(db);
    for (const Record& row : rowsOf(db, *kind, where, owner, byText))
        if (const auto entry = entryOf(db, table.text(), keyText(*kind, row),
                                       row.value(kOwnerColumn).toLongLong()))
            drop(db, *entry, byText ? std::optional<Text>(indexedText(*kind, row)) : std::nullopt);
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
    Transaction tx(db);
    auto theirs = db.prepare(
        QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 WHERE %7 = ? AND %4 NOT IN (%8)")
            .arg(q(R::ID), q(R::Digest), q(R::Date), q(R::Source), q(R::RowKey), q(R::kName),
                 q(R::UserID), marks.join(QStringLiteral(", "))));
    theirs.bindAll(values);
    // Entries whose rows are gone (the rows' own removal took out the rest).
    QList<std::pair<Entry, std::pair<QString, QString>>> entries;
    while (theirs.next())
        entries.append(
            {Entry{theirs.value(0).toLongLong(), theirs.value(1), theirs.value(2).toString()},
             {theirs.value(3).toString(), theirs.value(4).toString()}});
    theirs.reset();
    for (const auto& [entry, row] : std::as_const(entries))
        drop(db, entry, textNow(db, row.first, row.second, owner));
    db.searchEngine().forgetAtCommit(db, {}, true);
    tx.commit();
}

void mergeNow(Database& db) {
    db.searchEngine().mergeNow(db);
}

QStringList indexedWords(Database& db) {
    return db.searchEngine().words(db);
}

bool isBuilt(Database& db) {
    auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + q(S::kName));
    return st.next() && st.value(0).toLongLong() > 0;
}

void rebuild(Database& db, const std::function<void(int, int)>& progress) {
    const LongWork longWork(db);
    Transaction tx(db);
    db.searchEngine().clear(db);
    db.execScript(QStringLiteral("DELETE FROM %1; DELETE FROM %2;").arg(q(R::kName), q(S::kName)));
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
            put(db, kind, row, true, {});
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

// How many words a snippet shows around the matches.
constexpr int kSnippetWords = 12;

// A few words of `body` around its best matches of `parts`, each match
// between kMatchStart and kMatchEnd, '…' where the text is cut: the
// window of kSnippetWords words that holds the most different parts, the
// matches in its middle; the body's beginning when nothing in it matches.
QString snippetOf(const QString& body, const QList<QueryPart>& parts) {
    const QList<Span> spans = wordSpans(body);
    const int count = int(spans.size());
    if (count == 0)
        return {};
    QList<QStringList> needles;
    QSet<QChar> firsts;
    for (const QueryPart& part : parts) {
        QStringList needle;
        for (const QString& word : wordsOf(part.text))
            needle << folded(word);
        needles << needle;
        for (const QString& word : std::as_const(needle))
            if (!word.isEmpty())
                firsts.insert(word.front());
    }
    // Folded, the words that may match: a word in ASCII is its own
    // letters in lower case, and one beginning unlike every word looked for
    // is left empty.
    QStringList words;
    words.reserve(count);
    for (const Span& span : spans) {
        const QChar c = body[span.start];
        if (c.unicode() < 0x80 && !firsts.contains(c.toLower()))
            words << QString();
        else
            words << folded(QStringView(body).sliced(span.start, span.end - span.start));
    }
    // Each place a part matches: its first and last word. The last word of
    // a part not quoted is found by its beginning, as the index finds it.
    struct Match {
        int first;
        int last;
        int part;
    };
    QList<Match> matches;
    for (int p = 0; p < parts.size(); ++p) {
        const QStringList& needle = needles[p];
        const int n = int(needle.size());
        for (int i = 0; n > 0 && i + n <= count; ++i) {
            bool found = true;
            for (int k = 0; found && k < n; ++k)
                found = k == n - 1 && !parts[p].phrase ? words[i + k].startsWith(needle[k])
                                                       : words[i + k] == needle[k];
            if (found)
                matches << Match{i, i + n - 1, p};
        }
    }
    int start = 0;
    if (count > kSnippetWords && !matches.isEmpty()) {
        int bestScore = -1;
        int bestFirst = 0;
        int bestLast = 0;
        for (const Match& m : std::as_const(matches)) {
            QSet<int> partsIn;
            int inside = 0;
            int last = m.first;
            for (const Match& other : std::as_const(matches))
                if (other.first >= m.first && other.last < m.first + kSnippetWords) {
                    partsIn.insert(other.part);
                    ++inside;
                    last = std::max(last, other.last);
                }
            const int score = int(partsIn.size()) * 1000 + inside;
            if (score > bestScore) {
                bestScore = score;
                bestFirst = m.first;
                bestLast = last;
            }
        }
        const int room = kSnippetWords - (bestLast - bestFirst + 1);
        start = std::clamp(bestFirst - room / 2, 0, count - kSnippetWords);
    }
    const int end = std::min(count, start + kSnippetWords); // past the last word shown
    // The matches inside, joined where they overlap.
    std::sort(matches.begin(), matches.end(),
              [](const Match& a, const Match& b) { return a.first < b.first; });
    QList<std::pair<int, int>> marked;
    for (const Match& m : std::as_const(matches)) {
        const int first = std::max(m.first, start);
        const int last = std::min(m.last, end - 1);
        if (first > last)
            continue;
        if (!marked.isEmpty() && first <= marked.back().second)
            marked.back().second = std::max(marked.back().second, last);
        else
            marked.append({first, last});
    }
    QString snippet;
    qsizetype at = start == 0 ? 0 : spans[start].start;
    if (start > 0)
        snippet += QChar(0x2026);
    for (const auto& [first, last] : std::as_const(marked)) {
        snippet += QStringView(body).sliced(at, spans[first].start - at);
        snippet += kMatchStart;
        snippet +=
            QStringView(body).sliced(spans[first].start, spans[last].end - spans[first].start);
        snippet += kMatchEnd;
        at = spans[last].end;
    }
    const qsizetype to = end == count ? body.size() : spans[end - 1].end;
    snippet += QStringView(body).sliced(at, to - at);
    if (end < count)
        snippet += QChar(0x2026);
    return snippet;
}

// The hits the finder read, their titles and snippets made from their rows.
QList<Hit> hitsOf(Database& db, Statement& st, const QList<QueryPart>& parts) {
    QList<Hit> hits;
    while (st.next()) {
        Hit hit;
        hit.table = st.value(0).toString();
        hit.key = st.value(1).toString();
        hit.owner = st.value(2).toLongLong();
        hit.date = QDate::fromString(st.value(3).toString(), Qt::ISODate);
        hits << hit;
    }
    st.reset();
    for (Hit& hit : hits)
        if (const auto text = textNow(db, hit.table, hit.key, hit.owner)) {
            hit.title = text->title;
            // Without the line breaks around it.
            hit.snippet = snippetOf(text->body, parts).trimmed();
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
    return hitsOf(db, st, queryPartsOf(typed));
}

} // namespace nw::search
