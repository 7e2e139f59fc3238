// The search index over ten years of daily pages (3,650 pages of about
// 7 KB of RTF, words of a large vocabulary among them) and 10,000 list
// records: how fast it is built, how soon a query answers, and what one
// page save adds for the index (it merges the index when it rewrites a
// page, so no old word stays in the file).
// Run: build/bench/bench_search
#include "data/DataFile.h"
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
        qint64 chars = 0;
        const double ms = msFor([&] { search::rebuild(session_->db()); });
        auto st = session_->db().prepare(QStringLiteral(
            "SELECT SUM(LENGTH(\"Title\") + LENGTH(\"Body\")) FROM \"SearchIndex\""));
        if (st.next())
            chars = st.value(0).toLongLong();
        qInfo("built in %.0f ms: %.1f MB of text, %.1f MB/s", ms, chars / 1e6,
              chars / 1e6 / (ms / 1e3));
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
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
    qint64 user_ = 0;
};

QTEST_MAIN(bench_search)
#include "bench_search.moc"
