// The search index over ten years of daily pages (3,650 pages of about
// 5 KB of RTF) and 10,000 list records: how fast it is built, how soon a
// query answers, and what one page save adds for the index.
// Run: build/bench/bench_search
#include "core/DataFile.h"
#include "core/Forms.h"
#include "core/SearchIndex.h"
#include "core/Session.h"
#include "diaries/DailyDiaryStore.h"
#include "diaries/Tools.h"
#include "kit/ToolRegistry.h"
#include "tools/Tools.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace nw;

namespace {

const char* const kWords[] = {"morning", "walked",  "the",    "dog",    "caf\\'e9", "rain",
                              "letter",  "from",    "Anna",   "garden", "weekend",  "plans",
                              "holiday", "kitchen", "window", "train",  "market",   "evening"};

QString pageOf(int day) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Calibri;}}\\f0\\fs22 ");
    for (int w = 0; rtf.size() < 5000; ++w) {
        rtf += QLatin1String(kWords[(day * 7 + w * 13) % std::size(kWords)]);
        rtf += w % 12 == 11 ? QStringLiteral("\\par ") : QStringLiteral(" ");
    }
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
        QBENCHMARK {
            store.save(day, {pageOf(7), QString(), 1});
        }
    }
    void onePageSaveWithoutIndex() {
        // The same write with the index not told, for the difference.
        Database& db = session_->db();
        QBENCHMARK {
            Transaction tx(db);
            auto st = db.prepare(QStringLiteral("UPDATE \"DailyDiary\" SET \"Entry\" = ? WHERE "
                                                "\"UserID\" = ? AND \"Date\" = ?"));
            st.bindAll({pageOf(7), user_, QStringLiteral("12/12/2026")});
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
