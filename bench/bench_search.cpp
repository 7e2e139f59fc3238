// The search index over ten years of daily pages (3,650 pages of about
// 7 KB of RTF, words of a large vocabulary among them) and 10,000 list
// records: its size and how fast it is built, each beside a plain FTS5
// table of the same text (which keeps its own copy of it), how soon a
// query answers (beside the same query on that table, with FTS5's own
// snippets), and what one page save adds for the index (it merges the
// index when it rewrites a page, so no old word stays in the file).
// Run: build/bench/bench_search
#include "data/DataFile.h"
#include "data/Records.h"
#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "data/Session.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/Registration.h"
#include "kit/ToolRegistry.h"
#include "tools/Registration.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace nw;
using namespace Qt::StringLiterals;

namespace {

const char* const kWords[] = {"morning", "walked",  "the",    "dog",    "caf\\'e9", "rain",
                              "letter",  "from",    "Anna",   "garden", "weekend",  "plans",
                              "holiday", "kitchen", "window", "train",  "market",   "evening"};

// One of 40,000 made-up words, the first ones far more often than the
// last, as words of a language are: an index of realistic size.
QString rareWord(quint32& seed) {
    static const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "ta", "shi",
                                             "vo", "pe", "da", "gri", "ost", "an", "el",
                                             "um", "ber", "wen", "tor", "fa", "qu"};
    seed = seed * 1664525u + 1013904223u;
    const int n = int(std::pow(40000.0, (seed >> 8) / double(1 << 24)));
    QString word;
    for (int k = n + 1; k > 0; k /= 20)
        word += QLatin1String(kSyllables[k % 20]);
    return word;
}

QString pageOf(int day) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\\f0\\fs22 ");
    for (int w = 0; rtf.size() < 5000; ++w) {
        rtf += QLatin1String(kWords[(day * 7 + w * 13) % std::size(kWords)]);
        rtf += w % 12 == 11 ? QStringLiteral("\\par ") : QStringLiteral(" ");
    }
    quint32 seed = quint32(day) * 2654435761u;
    while (rtf.size() < 7000)
        rtf += rareWord(seed) + QLatin1Char(' ');
    return rtf + QStringLiteral("\\par}");
}

// The bytes of a full-text table and the tables it keeps its data in.
qint64 bytesOf(Database& db, const char* table) {
    auto st = db.prepare(u"SELECT SUM(\"pgsize\") FROM \"dbstat\" WHERE \"name\" = ? OR "
                         u"\"name\" LIKE ?"_s);
    const QString name = QLatin1String(table);
    st.bindAll({name, QString(name + u"_%"_s)});
    return st.next() ? st.value(0).toLongLong() : 0;
}

double msFor(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

class bench_search : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        ToolRegistry registry;
        registerDiaryTools(registry);
        registerOtherToolTools(registry);
        session_ =
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb"))));
        user_ = UserAccounts(session_->db()).add(QStringLiteral("Bench"), QStringLiteral("x"));
        session_->logIn(user_, QStringLiteral("Bench"));
        // Written straight into the tables, so the build below does all the work.
        Database& db = session_->db();
        Transaction tx(db);
        auto page = db.prepare(QStringLiteral(
            "INSERT INTO \"DailyDiary\" (\"UserID\", \"Date\", \"Entry\") VALUES (?, ?, ?)"));
        QDate day(2016, 12, 13);
        for (int n = 0; n < 3650; ++n, day = day.addDays(1)) {
            page.bindAll({user_, forms::dateText(day), pageOf(n)});
            page.run();
            page.reset();
        }
        auto link = db.prepare(QStringLiteral("INSERT INTO \"WWW\" (\"UserID\", \"Name\", \"URL\", "
                                              "\"Details\") VALUES (?, ?, ?, ?)"));
        for (int n = 0; n < 10000; ++n) {
            link.bindAll({user_,
                          QStringLiteral("Link %1 %2").arg(n).arg(QLatin1String(kWords[n % 18])),
                          QStringLiteral("https://example.com/%1").arg(n),
                          QStringLiteral("%1 %2").arg(QLatin1String(kWords[(n * 5) % 18]),
                                                      QLatin1String(kWords[(n * 3) % 18]))});
            link.run();
            link.reset();
        }
        tx.commit();
    }
    void buildIndex() {
        Database& db = session_->db();
        // Every indexed text, as the index is given it, by source and key:
        // the floor below puts the same into a plain FTS5 table.
        QHash<QString, std::pair<QString, QString>> texts;
        qint64 chars = 0;
        for (const Table* table : {&tbl::DailyDiary::table, &tbl::WWW::table}) {
            const search::Kind* kind = search::kindOf(*table);
            Columns columns = kind->columns;
            columns << *kind->key;
            for (const Record& row : selectRows(db, *table, columns, {}, std::nullopt)) {
                const search::Text text = kind->text(row);
                const QVariant key = row.value(*kind->key);
                texts.insert(table->text() + u'|' +
                                 (kind->key->kind == ColumnKind::AutoNumber
                                      ? QString::number(key.toLongLong())
                                      : key.toString()),
                             {text.title, text.body});
                chars += text.title.size() + text.body.size();
            }
        }
        // Under the same rowids as the index, for today's finder below.
        QList<std::pair<qint64, std::pair<QString, QString>>> entries;
        const auto plainInsert = [&] {
            Transaction tx(db);
            auto insert = db.prepare(
                u"INSERT INTO \"Floor\" (rowid, \"Title\", \"Body\") VALUES (?, ?, ?)"_s);
            for (const auto& [id, text] : std::as_const(entries)) {
                insert.bindAll({id, text.first, text.second});
                insert.run();
                insert.reset();
            }
            db.execScript(u"INSERT INTO \"Floor\" (\"Floor\") VALUES ('optimize');"_s);
            tx.commit();
        };
        // The best of two builds each, taken in turn, as others share the
        // machine.
        double ms = 1e9;
        double floorMs = 1e9;
        for (int run = 0; run < 2; ++run) {
            ms = std::min(ms, msFor([&] { search::rebuild(db); }));
            entries.clear();
            auto rows = db.prepare(u"SELECT \"ID\", \"Source\", \"RowKey\" FROM \"SearchRows\""_s);
            while (rows.next())
                entries.append(
                    {rows.value(0).toLongLong(),
                     texts.value(rows.value(1).toString() + u'|' + rows.value(2).toString())});
            rows.reset();
            db.execScript(u"DROP TABLE IF EXISTS \"Floor\"; "
                          u"CREATE VIRTUAL TABLE \"Floor\" USING fts5(\"Title\", \"Body\", "
                          u"tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3');"_s);
            floorMs = std::min(floorMs, msFor(plainInsert));
        }
        const qint64 size = bytesOf(db, "SearchIndex");
        const qint64 floorSize = bytesOf(db, "Floor");

        qInfo("text: %.1f MB in %lld rows", chars / 1e6, qint64(entries.size()));
        qInfo("index: %.1f MB (%.2fx the text); a plain FTS5 table of it: %.1f MB (%.2fx); "
              "%.2fx of that",
              size / 1e6, double(size) / chars, floorSize / 1e6, double(floorSize) / chars,
              double(size) / floorSize);
        qInfo("built in %.0f ms (%.1f MB/s); a plain FTS5 insert of the same text: %.0f ms; "
              "%.2fx of that",
              ms, chars / 1e6 / (ms / 1e3), floorMs, ms / floorMs);
    }
    void queries_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("two words") << QStringLiteral("holiday garden");
        QTest::newRow("a prefix") << QStringLiteral("kitch");
        QTest::newRow("a phrase") << QStringLiteral("\"morning kitchen\"");
        const QStringList six{u"morning"_s, u"walked"_s, u"dog"_s,
                              u"rain"_s,    u"letter"_s, u"garden"_s};
        QStringList repeated;
        for (int w = 0; w < 400; ++w)
            repeated << (w % 3 == 0 ? six[w % 6].toUpper() : six[w % 6]);
        QTest::newRow("400 words, 6 different") << repeated.join(QLatin1Char(' '));
    }
    void queries() {
        QFETCH(QString, typed);
        QList<search::Hit> hits;
        QBENCHMARK {
            hits = search::find(session_->db(), user_, typed, 50);
        }
        QVERIFY(!hits.isEmpty());
    }
    void queriesBesideAPlainTable_data() { queries_data(); }
    void queriesBesideAPlainTable() {
        // The best of a few runs each, beside the same search on the plain
        // FTS5 table, its titles and snippets read by FTS5 itself.
        QFETCH(QString, typed);
        double ours = 1e9;
        double plain = 1e9;
        for (int run = 0; run < 5; ++run) {
            ours = std::min(ours, msFor([&] { search::find(session_->db(), user_, typed, 50); }));
            plain = std::min(plain, msFor([&] { plainFind(typed); }));
        }
        qInfo("%.1f ms; on a plain FTS5 table with its own snippets: %.1f ms", ours, plain);
        QVERIFY(plainFind(typed) > 0);
    }
    void onePageSave() {
        const DailyDiaryStore store(session_->data());
        const QDate day(2026, 12, 12);
        // Other words each time: the index is rewritten, as a day's page
        // written on is.
        int n = 0;
        QBENCHMARK {
            store.save(day, {pageOf(7 + n++ % 2), QString(), 1});
        }
    }
    void onePageSaveRemovingAWord() {
        // Each save takes out a word no other row has: the index is merged
        // whole before the save commits.
        const DailyDiaryStore store(session_->data());
        const QDate day(2026, 12, 12);
        int n = 0;
        QBENCHMARK {
            QString word = u"zq"_s;
            for (int k = ++n; k > 0; k /= 26)
                word += QChar(u'a' + k % 26);
            store.save(day, {pageOf(7).replace(u"\\par}"_s, word + u"\\par}"_s), QString(), 1});
        }
    }
    void onePageSaveWithoutIndex() {
        // The same write with the index not told, for the difference.
        Database& db = session_->db();
        int n = 0;
        QBENCHMARK {
            Transaction tx(db);
            auto st = db.prepare(QStringLiteral("UPDATE \"DailyDiary\" SET \"Entry\" = ? WHERE "
                                                "\"UserID\" = ? AND \"Date\" = ?"));
            st.bindAll({pageOf(7 + n++ % 2), user_, QStringLiteral("12/12/2026")});
            st.run();
            tx.commit();
        }
    }

private:
    // The search as it was made on a table that keeps its text (the floor
    // for a query): how many hits.
    int plainFind(const QString& typed) {
        const QString query = search::matchExpression(typed);
        auto st = session_->db().prepare(
            u"WITH best AS (SELECT i.rowid AS id, i.rank AS rank FROM \"Floor\" i "
            u"JOIN \"SearchRows\" r ON r.\"ID\" = i.rowid WHERE \"Floor\" MATCH ? AND "
            u"(r.\"UserID\" = ? OR r.\"Source\" IN (?)) ORDER BY i.rank, r.\"Date\" DESC, "
            u"r.\"ID\" DESC LIMIT ?) SELECT r.\"Source\", r.\"RowKey\", r.\"UserID\", "
            u"r.\"Date\", i.\"Title\", snippet(\"Floor\", 1, ?, ?, '\u2026', 12) FROM best b "
            u"JOIN \"Floor\" i ON i.rowid = b.id JOIN \"SearchRows\" r ON r.\"ID\" = b.id "
            u"WHERE \"Floor\" MATCH ? ORDER BY b.rank, r.\"Date\" DESC, r.\"ID\" DESC"_s);
        st.bindAll({query, user_, u"PublicDiary"_s, 50, QString(search::kMatchStart),
                    QString(search::kMatchEnd), query});
        int hits = 0;
        while (st.next()) {
            st.value(4).toString();
            st.value(5).toString();
            ++hits;
        }
        return hits;
    }

    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
    qint64 user_ = 0;
};

QTEST_MAIN(bench_search)
#include "bench_search.moc"
