// Record list windows with 10,000 and 100,000 rows, each step against a
// plain SQLite read of the columns the list shows, and against that read
// turning each cell into a QString (the floor of any list of texts).
// Run: build/bench/bench_recordlist
#include "data/DataFile.h"
#include "data/Session.h"
#include "safe/frmBusiness.h"
#include "support/TestMembers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

using namespace nw;
using nwtest::PolicyList;

namespace {

namespace In = tbl::Insurance;

constexpr int kRows = 10000;
constexpr int kManyRows = 100000;

// The fastest and the median of `runs` timings of `work`, in milliseconds.
struct Timing {
    double fastest = 0;
    double median = 0;
};
Timing median(const std::function<void()>& work, int runs = 15,
              const std::function<void()>& untimed = {}) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        if (untimed)
            untimed();
        QElapsedTimer timer;
        timer.start();
        work();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return {times.first(), times.at(times.size() / 2)};
}

// The columns a list shows, read with SQLite alone over an open connection:
// the floor any list window stands on.
// With `strings`, each cell also becomes a QString the read keeps, in one
// list made as large as the rows need: the floor of a list of texts.
int plainRead(sqlite3* db, const char* sql, qint64 user, bool strings = false) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, user);
    int rows = 0;
    static qsizetype lastCells = 0;
    QList<QString> kept;
    if (strings)
        kept.reserve(lastCells);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            if (strings)
                kept << QString::fromUtf8(text, sqlite3_column_bytes(st, c));
        }
        ++rows;
    }
    sqlite3_finalize(st);
    lastCells = kept.size();
    return rows;
}

// Each figure as the fastest and the median run, against the same of the
// floor.
void report(const char* what, Timing ms, Timing floor) {
    qInfo("%-38s %7.2f ms %5.2fx   median %7.2f ms %5.2fx", what, ms.fastest,
          ms.fastest / floor.fastest, ms.median, ms.median / floor.median);
}

} // namespace

class bench_recordlist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        path_ = dir_.filePath(QStringLiteral("data.mdb"));
        session_ = std::make_unique<Session>(openDataFile(path_));
        // One user with 10,000 rows of each, one with 100,000.
        for (const int rows : {kRows, kManyRows}) {
            const qint64 user = UserAccounts(session_->db())
                                    .add(QStringLiteral("Bench %1").arg(rows), QStringLiteral("x"));
            users_.insert(rows, user);
            session_->logIn(user, QStringLiteral("Bench"));
            Transaction tx(session_->db());
            for (int i = 0; i < rows; ++i) {
                if (rows == kRows)
                    session_->data().add(
                        tbl::Business::table,
                        {{tbl::Business::Title, QStringLiteral("Client %1").arg(i)},
                         {tbl::Business::Details, QString(200, QLatin1Char('x'))}});
                session_->data().add(
                    In::table, {{In::Company, QStringLiteral("Company %1").arg(i * 7919 % rows)},
                                {In::Amount, QString::number((i * 104729) % 100000)},
                                {In::MaturityDate, QStringLiteral("%1/%2/%3")
                                                       .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                                       .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                                       .arg(1990 + i % 40)},
                                {In::Plan, QString(300, QLatin1Char('p'))}});
            }
            tx.commit();
        }
        session_->logIn(users_.value(kRows), QStringLiteral("Bench"));
        user_ = users_.value(kRows);
        sqlite3_open_v2(path_.toUtf8().constData(), &plain_, SQLITE_OPEN_READONLY, nullptr);
        // The same page cache as the program's own connection.
        sqlite3_exec(plain_, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    }
    void cleanupTestCase() { sqlite3_close(plain_); }

    void iconList() {
        const Timing floor = median([&] {
            plainRead(plain_, R"(SELECT "ID", "Title" FROM "Business" WHERE "UserID" = ?)", user_);
        });
        report("plain read of ID, Title", floor, floor);
        QWidget owner;
        const ToolContext context{*session_, &owner, {}};
        frmBusiness window(context);
        window.resize(1000, 700);
        window.show();
        report("Business window load", median([&] { window.LoadBusiness(); }), floor);
        QCOMPARE(window.findChild<QAbstractItemView*>()->model()->rowCount(), kRows);
        report("Business window open and paint", median([&] {
                   frmBusiness opened(context);
                   opened.resize(1000, 700);
                   opened.show();
                   QCoreApplication::processEvents();
               }),
               floor);
    }

    void reportList_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("10,000 rows") << kRows;
        QTest::newRow("100,000 rows") << kManyRows;
    }

    void reportList() {
        QFETCH(int, rows);
        const qint64 user = users_.value(rows);
        session_->logIn(user, QStringLiteral("Bench"));
        const int runs = rows > kRows ? 7 : 15;
        const char* const sql = R"(SELECT "ID", "Company", "Amount", "MaturityDate" )"
                                R"(FROM "Insurance" WHERE "UserID" = ?)";
        const Timing floor = median([&] { plainRead(plain_, sql, user); }, runs);
        report("plain read of four columns", floor, floor);
        report("plain read, a QString per cell",
               median([&] { plainRead(plain_, sql, user, true); }, runs), floor);
        QWidget owner;
        const ToolContext context{*session_, &owner, {}};
        PolicyList window(context);
        window.resize(1000, 700);
        window.show();
        report("report window load", median([&] { window.Load(); }, runs), floor);
        QCOMPARE(window.findChild<QAbstractItemView*>()->model()->rowCount(), rows);
        auto* view = window.findChild<QTreeView*>();
        const auto click = [view](int column) { Q_EMIT view->header()->sectionClicked(column); };
        // Each sort starts from a fresh load, so the keys are made every time.
        report("load, then sort by a number column", median([&] {
                   window.Load();
                   click(1);
               }, runs),
               floor);
        report("load, then sort by a date column", median([&] {
                   window.Load();
                   click(2);
               }, runs),
               floor);
        report("load, then sort by the text column", median([&] {
                   window.Load();
                   click(0);
               }, runs),
               floor);
        report("reload, sorted by the text column", median([&] { window.Load(); }, runs), floor);
        // The list cannot take its last order again: one company was renamed.
        const qint64 renamed = view->model()->index(0, 0).data(Qt::UserRole).toLongLong();
        int renames = 0;
        report("reload after one record changed", median([&] { window.Load(); }, runs, [&] {
                   session_->data().save(In::table, renamed,
                                         {{In::Company, QStringLiteral("Renamed %1").arg(++renames)}});
               }),
               floor);
        window.selectId(view->model()->index(rows / 2, 0).data(Qt::UserRole).toLongLong());
        const qint64 chosen = window.selectedId();
        report("reload keeping the selection", median([&] { window.Load(); }, runs), floor);
        QCOMPARE(window.selectedId(), chosen);
    }

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Session> session_;
    qint64 user_ = 0;
    QHash<int, qint64> users_;
    sqlite3* plain_ = nullptr;
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_recordlist bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_recordlist.moc"
