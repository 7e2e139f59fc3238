// Ten years of daily pages: one step of Next or Previous, as the daily diary
// takes it (the days read, then the nearest one found). And the free-form
// diary's tree of 2,000 items in 100 folders, whose pages it never reads
// (it should be built in well under 20 ms).
// Run: build/bench/bench_diary
#include "data/DataFile.h"
#include "data/StoredText.h"
#include "data/Session.h"
#include "diaries/store/DiaryDays.h"
#include "diaries/store/FreeFormStore.h"
#include "diaries/frmFreeForm.h"
#include "kit/ToolContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <QTemporaryDir>
#include <QTest>

using namespace nw;

namespace D = tbl::DailyDiary;

class bench_diary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fills one user with ten years of daily pages and 100 folders of 20 free-form items, all in
    // one transaction.
    void initTestCase() {
        session_ =
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb"))));
        const qint64 user =
            UserAccounts(session_->db()).add(QStringLiteral("Bench"), QStringLiteral("x"));
        session_->logIn(user, QStringLiteral("Bench"));
        // Each daily page is an RTF body of 2,000 characters.
        const QString page = QStringLiteral("{\\rtf1\\ansi ") + QString(2000, QLatin1Char('x')) +
                             QStringLiteral("\\par}");
        Transaction tx(session_->db());
        // Both end dates are included: 3,653 days.
        for (QDate day(2016, 12, 12); day <= QDate(2026, 12, 12); day = day.addDays(1))
            session_->data().add(D::table, {{D::Date, forms::dateText(day)}, {D::Entry, page}});
        // Free-form items with pages of 20 KB each: 40 MB the tree must not read.
        const QString itemPage = QStringLiteral("{\\rtf1\\ansi ") +
                                 QString(20000, QLatin1Char('y')) + QStringLiteral("\\par}");
        for (int f = 0; f < 100; ++f) {
            // The id returned for each folder becomes the FolderID of its 20 items.
            const qint64 folder = session_->data().add(
                tbl::FreeFormFolder::table,
                {{tbl::FreeFormFolder::FolderName, QStringLiteral("Folder %1").arg(f)}});
            for (int i = 0; i < 20; ++i)
                session_->data().add(
                    tbl::FreeFormItems::table,
                    {{tbl::FreeFormItems::FolderID, folder},
                     {tbl::FreeFormItems::ItemName, QStringLiteral("Item %1").arg(i)},
                     {tbl::FreeFormItems::Entry, itemPage}});
        }
        tx.commit();
    }
    void nextStep() {
        QDate shown(2021, 6, 15);
        QBENCHMARK {
            const auto days = diary::pageDays(session_->data().values(D::table, D::Date));
            shown = diary::nextDay(days, shown).value_or(QDate(2021, 6, 15));
        }
    }
    void loadOnePage() {
        QBENCHMARK {
            const auto row =
                session_->data().find(D::table, {{D::Date, QStringLiteral("06/15/2021")}});
            QVERIFY(row);
        }
    }

    void freeFormTree() {
        QWidget owner;
        const ToolContext context{*session_, &owner, {}};
        // Builds the window 15 times and returns the median, the eighth of the sorted times.
        const auto open = [&] {
            QList<double> times;
            for (int run = 0; run < 15; ++run) {
                QElapsedTimer timer;
                timer.start();
                // The window is destroyed after its time is taken, so only construction is
                // measured.
                frmFreeForm window(context);
                times << timer.nsecsElapsed() / 1e6;
            }
            std::sort(times.begin(), times.end());
            return times.at(7);
        };
        const double full = open();
        QList<double> reads;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer timer;
            timer.start();
            // Times FreeFormStore::tree alone, with the same median, as the part the window cannot
            // avoid.
            const FreeFormTree tree = FreeFormStore(session_->data()).tree();
            reads << timer.nsecsElapsed() / 1e6;
            QCOMPARE(tree.items.size(), 2000);
        }
        std::sort(reads.begin(), reads.end());
        qInfo("reading the names: %.2f ms", reads.at(7));
        // The same window for a user without folders: the rest of the page.
        const qint64 user = session_->userId();
        session_->logIn(
            UserAccounts(session_->db()).add(QStringLiteral("Empty"), QStringLiteral("x")),
            QStringLiteral("Empty"));
        const double empty = open();
        session_->logIn(user, QStringLiteral("Bench"));
        // The window's time for the empty user is subtracted, so the second figure is what the
        // 2,000 items add.
        qInfo("free-form diary of 2,000 items opened in %.2f ms, of which the tree %.2f ms", full,
              full - empty);
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
};

int main(int argc, char* argv[]) {
    // The offscreen platform lets the windows be built without a display; a platform already set
    // in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The widgets need a QApplication, so it is made before the test object runs.
    QApplication app(argc, argv);
    bench_diary bench;
    return QTest::qExec(&bench, argc, argv);
}
#include "bench_diary.moc"
