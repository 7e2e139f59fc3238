// 1,000 reminders of one user, with 1,000 of another user beside them:
// today's list read again (each save and each alarm does it) and one tick
// of the one-second check. Both should take far below the second between
// ticks. Also the login's look at what was missed, over every row.
// Run: build/bench/bench_alarms
#include "data/Clock.h"
#include "data/DataFile.h"
#include "data/StoredText.h"
#include "data/Session.h"
#include "kit/ToolContext.h"
#include "reminders/store/AlarmStore.h"
#include "reminders/Alarms.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace nw;
namespace R = tbl::Reminders;

class bench_alarms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        session_ =
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb"))));
        UserAccounts users(session_->db());
        const qint64 other = users.add(QStringLiteral("Other"), QStringLiteral("x"));
        const qint64 user = users.add(QStringLiteral("Bench"), QStringLiteral("x"));
        Transaction tx(session_->db());
        for (qint64 owner : {other, user}) {
            UserData data(session_->db(), owner);
            // A third on today, the rest spread over the year.
            for (int i = 0; i < 1000; ++i) {
                const QDate day = i % 3 == 0 ? kToday : kToday.addDays(i % 365);
                data.add(R::table, {{R::Type, i % 6},
                                    {R::Period, QStringLiteral("1")},
                                    {R::Date, forms::dateText(day)},
                                    {R::Time, forms::timeText(QTime(0, 0, 1).addSecs(i * 86))},
                                    {R::Reminder, QStringLiteral("Reminder %1").arg(i)}});
            }
        }
        tx.commit();
        session_->logIn(user, QStringLiteral("Bench"));
        clock_ = std::make_unique<ManualClock>(QDateTime(kToday, QTime(0, 0, 2)));
        context_ = std::make_unique<ToolContext>(ToolContext{*session_, nullptr, {}});
        alarms_ = std::make_unique<Alarms>(*context_);
        alarms_->tick(Clock::now()); // the login's look back
    }

    void todaysList() {
        QBENCHMARK {
            alarms_->LoadAlarms();
        }
        QVERIFY(alarms_->AlarmIDs().size() > 300);
    }

    void oneTick() {
        QDateTime now = Clock::now();
        QBENCHMARK {
            // Seconds in which nothing is due: the usual tick.
            now = now.addMSecs(1);
            alarms_->tick(now);
        }
        QVERIFY(!alarms_->window());
    }

    void missedAtLogin() {
        AlarmStore store(session_->db(), session_->userId());
        const QDateTime now(kToday, QTime(23, 59, 0), QTimeZone::utc());
        QBENCHMARK {
            store.dueBetween(now.addDays(-30), now);
        }
    }

private:
    const QDate kToday{2026, 12, 12};
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<ManualClock> clock_;
    std::unique_ptr<ToolContext> context_;
    std::unique_ptr<Alarms> alarms_;
};

QTEST_MAIN(bench_alarms)
#include "bench_alarms.moc"
