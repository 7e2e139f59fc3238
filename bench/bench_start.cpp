// Opening the data file at the start, before the login window shows: after
// a clean exit, and after a crash that left the write-ahead log behind
// (with its shared-memory index, as a kill or a power cut leaves it, and
// without, as a copy to another computer does). 10 and 50 years of daily
// pages (about 62 MB and 277 MB). The clean start is the floor.
// Run: build/bench/bench_start
#include "data/DataFile.h"
#include "data/Session.h"
#include "data/StoredText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace nw;

namespace D = tbl::DailyDiary;

namespace {

// The data file, its write-ahead log and the log's shared-memory index, as suffixes of one path.
const char* const kSuffixes[] = {"", "-wal", "-shm"};

// Removes each target file before copying, so no leftover from an earlier copy survives. Without
// withIndex, -shm is removed and not copied, and a source file that does not exist is skipped.
void copyFiles(const QString& from, const QString& to, bool withIndex) {
    for (const char* suffix : kSuffixes) {
        QFile::remove(to + QLatin1String(suffix));
        if (!withIndex && QLatin1String(suffix) == QLatin1String("-shm"))
            continue;
        if (QFile::exists(from + QLatin1String(suffix)))
            QFile::copy(from + QLatin1String(suffix), to + QLatin1String(suffix));
    }
}

// A page of about `bytes` of words, as RTF.
QString pageOf(int bytes) {
    // Adds random words, about one in twelve followed by a paragraph break, until the text reaches
    // bytes. The page can therefore run past bytes by one word and its separator, plus the closing
    // brace.
    static const char* const kWords[] = {"morning", "walked", "the",   "dog",     "rain",
                                         "letter",  "from",   "Anna",  "weekend", "plans",
                                         "garden",  "train",  "market", "evening", "kitchen"};
    QString page = QStringLiteral("{\\rtf1\\ansi ");
    auto* random = QRandomGenerator::global();
    while (page.size() < bytes) {
        page += QLatin1String(kWords[random->bounded(15)]);
        page += random->bounded(12) == 0 ? QStringLiteral("\\par ") : QStringLiteral(" ");
    }
    return page + QLatin1Char('}');
}

// Each value is the time of one open in milliseconds. text gives min / median / max, and the
// median is the element at size/2, which is index 3 of 7.
struct Figures {
    QList<double> ms;
    QString text() const {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return QStringLiteral("%1 / %2 / %3 ms")
            .arg(sorted.first(), 0, 'f', 1)
            .arg(sorted.at(sorted.size() / 2), 0, 'f', 1)
            .arg(sorted.last(), 0, 'f', 1);
    }
    // Uses the same middle element as text, so the printed ratios match the printed medians.
    double median() const {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
};

} // namespace

class bench_start : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void start_data() {
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("pageBytes");
        QTest::newRow("10 years") << 10 << 16800;
        QTest::newRow("50 years") << 50 << 15000;
    }

    void start() {
        QFETCH(int, years);
        QFETCH(int, pageBytes);
        QTemporaryDir dir;
        const QString clean = dir.filePath(QStringLiteral("clean.mdb"));
        const QString crashed = dir.filePath(QStringLiteral("crashed.mdb"));
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        {
            // The scoped session closes clean.mdb before the crash copy is made.
            Session session(openDataFile(clean));
            const qint64 user =
                UserAccounts(session.db()).add(QStringLiteral("Bench"), QStringLiteral("x"));
            session.logIn(user, QStringLiteral("Bench"));
            Transaction tx(session.db());
            const QDate last(2026, 12, 12);
            // One page per day from `years` before 2026-12-12 through that day.
            for (QDate day = last.addYears(-years); day <= last; day = day.addDays(1))
                session.data().add(D::table,
                                   {{D::Date, forms::dateText(day)}, {D::Entry, pageOf(pageBytes)}});
            tx.commit();
        }
        {
            // A writer killed after saving some days: its files are copied
            // while its connection is still open.
            auto live = Database::open(clean, false);
            // Turns off automatic checkpoints, so the 30 updates stay in the -wal file instead of
            // being folded into the main file.
            live->execScript(QStringLiteral("PRAGMA wal_autocheckpoint = 0;"));
            auto st = live->prepare(
                QStringLiteral("UPDATE \"DailyDiary\" SET \"Entry\" = ? WHERE \"Date\" = ?"));
            // Rewrites the pages for 2026-11-01 through 2026-11-30.
            for (int d = 0; d < 30; ++d) {
                st.bindAll({pageOf(pageBytes), forms::dateText(QDate(2026, 11, 1).addDays(d))});
                st.run();
                st.reset();
            }
            // Copied while live is still open, so crashed.mdb gets the log and its index as they
            // were at that moment.
            copyFiles(clean, crashed, true);
        }
        const double size = QFileInfo(clean).size() / 1e6;

        Figures cleanStart, afterCrash, copiedLog;
        // Interleaves the three kinds on each run. Each open gets a fresh copy at path, so work
        // one open does on the files never carries into the next.
        for (int run = 0; run < 7; ++run) {
            for (int kind = 0; kind < 3; ++kind) {
                // Kind 0 is the clean file; kind 1 is the crash with its -shm; kind 2 is the crash
                // without its -shm.
                copyFiles(kind == 0 ? clean : crashed, path, kind != 2);
                QElapsedTimer timer;
                timer.start();
                auto db = openDataFile(path);
                // Only openDataFile is timed; db closes at the end of the loop body, after the
                // time is taken.
                const double ms = timer.nsecsElapsed() / 1e6;
                (kind == 0 ? cleanStart : kind == 1 ? afterCrash : copiedLog).ms << ms;
            }
        }
        qInfo().noquote() << QStringLiteral("%1 MB; min / median / max of 7").arg(size, 0, 'f', 0);
        qInfo().noquote() << QStringLiteral("  clean start (the floor)          %1")
                                 .arg(cleanStart.text());
        // The factor compares medians. For example, 90 ms over a 30 ms floor prints 3.00x.
        qInfo().noquote() << QStringLiteral("  log left by a crash              %1  %2x the floor")
                                 .arg(afterCrash.text())
                                 .arg(afterCrash.median() / cleanStart.median(), 0, 'f', 2);
        qInfo().noquote() << QStringLiteral("  log copied without its index     %1  %2x the floor")
                                 .arg(copiedLog.text())
                                 .arg(copiedLog.median() / cleanStart.median(), 0, 'f', 2);
    }
};

QTEST_GUILESS_MAIN(bench_start)
#include "bench_start.moc"
