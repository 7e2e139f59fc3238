// The same work on data.mdb and on a household server over loopback, in
// one run: a 10,000-row list read as the list windows read it, one step of
// Next over ten years of daily pages, and a two-word search.
// Run: build/bench/bench_server. It starts a throwaway PostgreSQL on
// 127.0.0.1 (Debian's postgresql package); NOOKWELL_BENCH_SERVER names an
// existing database instead, which the bench empties first.
#include "data/DataFile.h"
#include "data/StoredText.h"
#include "data/SearchIndex.h"
#include "data/Session.h"
#include "diaries/store/DiaryDays.h"
#include "diaries/Registration.h"
#include "kit/ToolRegistry.h"
#include "tools/Registration.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace nw;

namespace D = tbl::DailyDiary;
namespace W = tbl::WWW;

namespace {

// The word pool for wordsFor; its twelve entries make the modulus there 12.
const char* const kWords[] = {"morning", "walked", "garden", "plans", "rain", "letter",
                              "market",  "train",  "window", "cafe",  "dog",  "evening"};

// Picks word (n*7 + w*5) mod 12 for w = 0 .. count-1, so the text depends only on n and both
// backends get the same rows. For example, n = 0 with count 3 gives indices 0, 5, 10, "morning
// letter dog"; n = 1 gives 7, 0, 5, "train morning letter".
QString wordsFor(int n, int count) {
    QStringList words;
    for (int w = 0; w < count; ++w)
        words << QLatin1String(kWords[(n * 7 + w * 5) % std::size(kWords)]);
    return words.join(QLatin1Char(' '));
}

// Writes 10,000 link rows and one RTF page per day from 2016-12-13 to 2026-12-12, all under a
// single transaction that is committed after the last row.
void fill(Session& session) {
    const UserData rows = session.data();
    Transaction tx(session.db());
    for (int i = 0; i < 10000; ++i)
        rows.add(W::table, {{W::Name, QString(QStringLiteral("Link %1 ").arg(i) + wordsFor(i, 3))},
                            {W::URL, QStringLiteral("https://example.org/%1").arg(i)},
                            {W::Details, wordsFor(i + 1, 20)}});
    int n = 0;
    // n counts the days, so each page's 60 words start at a different place in the pool.
    for (QDate day(2016, 12, 13); day <= QDate(2026, 12, 12); day = day.addDays(1), ++n)
        rows.add(D::table, {{D::Date, forms::dateText(day)},
                            {D::Entry, QString(QStringLiteral("{\\rtf1\\ansi ") + wordsFor(n, 60) +
                                               QStringLiteral("\\par}"))}});
    tx.commit();
}

} // namespace

class bench_server : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without NOOKWELL_BENCH_SERVER, it starts a server through the test script and creates the
    // nwbench database on it. With the variable set, it drops and recreates the public schema of
    // the named database, emptying it. Both sessions then get the same user and the same rows.
    void initTestCase() {
        ToolRegistry registry;
        registerDiaryTools(registry);
        registerOtherToolTools(registry);
        QString server = qEnvironmentVariable("NOOKWELL_BENCH_SERVER");
        if (server.isEmpty()) {
            // Derives the port from the process id so that parallel runs differ, giving a range of
            // 20000 to 39999. For example, pid 45123 gives port 25123.
            const int port = 20000 + int(QCoreApplication::applicationPid() % 20000);
            QVERIFY(QProcess::execute(QStringLiteral("bash"),
                                      {QStringLiteral(NOOKWELL_TEST_SERVER_SCRIPT),
                                       QStringLiteral("start"), state_.path(),
                                       QString::number(port)}) == 0);
            // Set only once the script has succeeded, so cleanup stops only a server that this run
            // started.
            started_ = true;
            QFile info(state_.filePath(QStringLiteral("conninfo")));
            QVERIFY(info.open(QIODevice::ReadOnly));
            const QString base = QString::fromUtf8(info.readAll()).trimmed();
            Database::connect(base)->execScript(QStringLiteral("CREATE DATABASE nwbench"));
            server = base + QStringLiteral(" dbname=nwbench");
        } else {
            Database::connect(server)->execScript(
                QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
        }
        // Session 0 is the data file and session 1 is the server; backends() uses these same
        // numbers to index sessions_.
        sessions_.push_back(
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb")))));
        sessions_.push_back(std::make_unique<Session>(openServer(server)));
        for (auto& session : sessions_) {
            const qint64 user =
                UserAccounts(session->db()).add(QStringLiteral("Bench"), QStringLiteral("x"));
            session->logIn(user, QStringLiteral("Bench"));
            fill(*session);
        }
    }
    // The sessions are closed before the server is stopped, so their connections end first.
    void cleanupTestCase() {
        sessions_.clear();
        if (started_)
            QProcess::execute(QStringLiteral("bash"), {QStringLiteral(NOOKWELL_TEST_SERVER_SCRIPT),
                                                       QStringLiteral("stop"), state_.path()});
    }

    void list10000Rows_data() { backends(); }
    // Reads only the two columns the list shows; the count inside the benchmark checks that every
    // row is delivered on each pass.
    void list10000Rows() {
        QFETCH(int, backend);
        const UserData rows = sessions_.at(size_t(backend))->data();
        QBENCHMARK {
            int count = 0;
            rows.forEach(W::table, {W::Name, W::URL}, {}, {}, [&count](const Record&) { ++count; });
            QCOMPARE(count, 10000);
        }
    }

    void diaryStepOverTenYears_data() { backends(); }
    // Each pass reads every date, builds the page days and steps once from shown. When there is no
    // next day, shown goes back to 2021-06-15, so shown carries over between passes but always
    // stays within the data.
    void diaryStepOverTenYears() {
        QFETCH(int, backend);
        const UserData rows = sessions_.at(size_t(backend))->data();
        QDate shown(2021, 6, 15);
        QBENCHMARK {
            const auto days = diary::pageDays(rows.values(D::table, D::Date));
            shown = diary::nextDay(days, shown).value_or(QDate(2021, 6, 15));
        }
    }

    void searchTwoWords_data() { backends(); }
    // The second word is a prefix, "pla", and the search must still find at least one row.
    void searchTwoWords() {
        QFETCH(int, backend);
        Session& session = *sessions_.at(size_t(backend));
        QBENCHMARK {
            QVERIFY(!search::find(session.db(), session.userId(), QStringLiteral("garden pla"))
                         .isEmpty());
        }
    }

    // A long paste of the same few words, in several spellings.
    void searchFourHundredWords_data() { backends(); }
    // Uses the first six pool words in turn, with every third word uppercased: MORNING walked
    // garden PLANS rain letter MORNING and so on.
    void searchFourHundredWords() {
        QFETCH(int, backend);
        Session& session = *sessions_.at(size_t(backend));
        QStringList typed;
        for (int w = 0; w < 400; ++w) {
            const QString word = QLatin1String(kWords[w % 6]);
            typed << (w % 3 == 0 ? word.toUpper() : word);
        }
        QBENCHMARK {
            QVERIFY(!search::find(session.db(), session.userId(), typed.join(QLatin1Char(' ')))
                         .isEmpty());
        }
    }

private:
    // The row value is the index into sessions_.
    static void backends() {
        QTest::addColumn<int>("backend");
        QTest::newRow("data.mdb") << 0;
        QTest::newRow("server over loopback") << 1;
    }

    // Holds data.mdb; state_ holds the started server's files and its conninfo.
    QTemporaryDir dir_;
    QTemporaryDir state_;
    bool started_ = false;
    std::vector<std::unique_ptr<Session>> sessions_;
};

QTEST_GUILESS_MAIN(bench_server)
#include "bench_server.moc"
