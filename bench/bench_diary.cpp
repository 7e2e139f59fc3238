// Ten years of daily pages: one step of Next or Previous, as the daily diary
// takes it (the days read, then the nearest one found).
// Run: build/bench/bench_diary
#include "core/DataFile.h"
#include "core/Forms.h"
#include "core/Session.h"
#include "diaries/DiaryDays.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nw;

namespace D = tbl::DailyDiary;

class bench_diary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        session_ =
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb"))));
        const qint64 user =
            UserAccounts(session_->db()).add(QStringLiteral("Bench"), QStringLiteral("x"));
        session_->logIn(user, QStringLiteral("Bench"));
        const QString page = QStringLiteral("{\\rtf1\\ansi ") + QString(2000, QLatin1Char('x')) +
                             QStringLiteral("\\par}");
        Transaction tx(session_->db());
        for (QDate day(2016, 12, 12); day <= QDate(2026, 12, 12); day = day.addDays(1))
            session_->data().add(D::table, {{D::Date, forms::dateText(day)}, {D::Entry, page}});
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

private:
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
};

QTEST_GUILESS_MAIN(bench_diary)
#include "bench_diary.moc"
