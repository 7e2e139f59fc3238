// When a reminder rings and where it moves on to: the rules alone.
#include "reminders/store/ReminderRules.h"

#include <QTest>
#include <QTimeZone>

using namespace nw::reminders;

class tst_reminderrules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movingOn_data();
    void movingOn();
    void periods_data();
    void periods();
    void labels();
};

namespace {

// Parses "MM/dd/yyyy HH:mm:ss" and then sets UTC, which keeps the wall-clock reading and fixes its
// zone, so "now" does not depend on the machine's local zone; text in another shape gives an
// invalid QDateTime.
QDateTime at(const char* text) {
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    t.setTimeZone(QTimeZone::utc());
    return t;
}

} // namespace

void tst_reminderrules::movingOn_data() {
    // Kind and period are QVariants because they are passed as stored: the period is usually a
    // string, may be missing entirely, and the kind may be a number no label covers (9).
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QVariant>("period");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("now");
    // "delete", "keep" or the date and time stored afterwards.
    QTest::addColumn<QString>("expected");

    // row turns the Latin-1 literals into QStrings so each row's values have exactly the types
    // addColumn declared, as QFETCH needs.
    const auto row = [](const char* name, int type, QVariant period, const char* date,
                        const char* time, const char* now, const char* expected) {
        QTest::newRow(name) << QVariant(type) << period << QString::fromLatin1(date)
                            << QString::fromLatin1(time) << QString::fromLatin1(now)
                            << QString::fromLatin1(expected);
    };
    const QVariant one(QStringLiteral("1"));
    // Each kind rung on time.
    row("once", Once, one, "12/12/2026", "10:30:00", "12/12/2026 10:30:00", "delete");
    // Hourly with period 2 moves 10:30 to 12:30 on the same day.
    row("hourly", Hourly, QStringLiteral("2"), "12/12/2026", "10:30:00", "12/12/2026 10:30:00",
        "12/12/2026 12:30:00");
    // Daily with period 3 moves 12/12 to 12/15.
    row("daily", Daily, QStringLiteral("3"), "12/12/2026", "10:30:00", "12/12/2026 10:30:00",
        "12/15/2026 10:30:00");
    // Weekly with period 2 adds 14 days: 12/12 to 12/26.
    row("weekly", Weekly, QStringLiteral("2"), "12/12/2026", "10:30:00", "12/12/2026 10:30:00",
        "12/26/2026 10:30:00");
    // A monthly step from December rolls the year: 12/12/2026 to 01/12/2027.
    row("monthly", Monthly, one, "12/12/2026", "10:30:00", "12/12/2026 10:30:00",
        "01/12/2027 10:30:00");
    row("yearly", Anually, one, "12/12/2026", "10:30:00", "12/12/2026 10:30:00",
        "12/12/2027 10:30:00");
    // Month ends: the last day of a shorter month, and the next step goes
    // on from there.
    row("01/31 monthly, leap year", Monthly, one, "01/31/2028", "08:00:00", "01/31/2028 08:00:00",
        "02/29/2028 08:00:00");
    // Once clamped to the 29th, the next month goes on from the 29th (03/29, not 03/31), since
    // only the stored date is carried forward.
    row("02/29 monthly, leap year", Monthly, one, "02/29/2028", "08:00:00", "02/29/2028 08:00:00",
        "03/29/2028 08:00:00");
    // 2027 has no February 29, so January 31 clamps to February 28.
    row("01/31 monthly, common year", Monthly, one, "01/31/2027", "08:00:00", "01/31/2027 08:00:00",
        "02/28/2027 08:00:00");
    // A yearly step from a leap day lands on 02/28 because 2029 has no 29th.
    row("02/29 yearly", Anually, one, "02/29/2028", "08:00:00", "02/29/2028 08:00:00",
        "02/28/2029 08:00:00");
    // Hourly crosses midnight into the next day.
    row("hourly past midnight", Hourly, QStringLiteral("2"), "12/12/2026", "23:00:00",
        "12/12/2026 23:00:00", "12/13/2026 01:00:00");
    // Older rows may hold the 12-hour form; the move writes the canonical one.
    row("hourly, 12-hour text", Hourly, one, "12/12/2026", "10:30:00 PM", "12/12/2026 22:30:00",
        "12/12/2026 23:30:00");
    // Nothing that can run away: period 0, no number, negative, a kind no
    // editor writes, a step past the year 9999.
    row("period 0", Daily, QStringLiteral("0"), "12/12/2026", "10:30:00", "12/12/2026 10:30:00",
        "keep");
    // A zero step would leave the moment where it is, so the expected result is keep rather than a
    // move to the same time.
    row("hourly period 0", Hourly, QStringLiteral("0"), "12/12/2026", "10:30:00",
        "12/12/2026 10:30:00", "keep");
    row("period no number", Daily, QStringLiteral("two"), "12/12/2026", "10:30:00",
        "12/12/2026 10:30:00", "keep");
    row("period negative", Daily, QStringLiteral("-1"), "12/12/2026", "10:30:00",
        "12/12/2026 10:30:00", "keep");
    // "1.5" is not a whole period (the periods rows give no number for "2.5"), so the reminder is
    // kept rather than moved by a rounded step.
    row("period fraction", Monthly, QStringLiteral("1.5"), "12/12/2026", "10:30:00",
        "12/12/2026 10:30:00", "keep");
    row("period missing", Weekly, QVariant(), "12/12/2026", "10:30:00", "12/12/2026 10:30:00",
        "keep");
    // Kind 9 lies outside the six kinds that kindLabels lists.
    row("kind 9", 9, one, "12/12/2026", "10:30:00", "12/12/2026 10:30:00", "keep");
    // 2026 plus 999999 years is far past 9999, so no move is made.
    row("past 9999", Anually, QStringLiteral("999999"), "12/12/2026", "10:30:00",
        "12/12/2026 10:30:00", "keep");
    // 999999999999999 hours is about 10^11 years, also past 9999.
    row("huge hourly", Hourly, QStringLiteral("999999999999999"), "12/12/2026", "10:30:00",
        "12/12/2026 10:30:00", "keep");
    // Rung late: on to the first moment after now, in one step however
    // many periods were missed.
    row("daily, missed a year", Daily, one, "12/12/2025", "10:30:00", "12/12/2026 09:00:00",
        "12/12/2026 10:30:00");
    // From 12/01 08:00 with now 12/12 09:00, today's 08:00 has already passed, so the first moment
    // after now is 12/13 08:00.
    row("daily, missed, later today passed", Daily, one, "12/01/2026", "08:00:00",
        "12/12/2026 09:00:00", "12/13/2026 08:00:00");
    // Every 3 days from 12/01 gives 12/04, 12/07, 12/10, 12/13; the steps keep the original phase
    // rather than restarting from now.
    row("every 3 days, missed", Daily, QStringLiteral("3"), "12/01/2026", "08:00:00",
        "12/12/2026 09:00:00", "12/13/2026 08:00:00");
    // Six weeks after 11/01 is 12/13, the first weekly moment after 12/12 09:00.
    row("weekly, missed", Weekly, one, "11/01/2026", "08:00:00", "12/12/2026 09:00:00",
        "12/13/2026 08:00:00");
    // Exactly one period late: on to the next moment, never to now.
    row("hourly, one period late", Hourly, QStringLiteral("2"), "12/12/2026", "10:30:00",
        "12/12/2026 12:30:00", "12/12/2026 14:30:00");
    // One daily step from 12/11 10:30 equals now exactly; the expected 12/13 shows a moment equal
    // to now does not count as after it.
    row("daily, one period late", Daily, one, "12/11/2026", "10:30:00", "12/12/2026 10:30:00",
        "12/13/2026 10:30:00");
    // Steps of 5 hours from 12/11 08:00 run 13, 18, 23, then 12/12 04:00 and 09:00; 09:00 equals
    // now, so 14:00 follows.
    row("hourly, missed a day", Hourly, QStringLiteral("5"), "12/11/2026", "08:00:00",
        "12/12/2026 09:00:00", "12/12/2026 14:00:00");
    // The expected 12/31 keeps the 31st, so the missed months are counted from the stored date,
    // not chained through a clamp to February 28.
    row("monthly, missed from 01/31", Monthly, one, "01/31/2026", "08:00:00", "12/12/2026 09:00:00",
        "12/31/2026 08:00:00");
    // Every 2 months from 01/15 gives 03/15 through 11/15, all before now, so the next is
    // 01/15/2027.
    row("monthly every 2, missed", Monthly, QStringLiteral("2"), "01/15/2026", "08:00:00",
        "12/12/2026 09:00:00", "01/15/2027 08:00:00");
    // 03/01/2026 has passed by 12/12/2026, so a reminder several years behind goes straight to
    // 03/01/2027.
    row("yearly, missed", Anually, one, "03/01/2019", "08:00:00", "12/12/2026 09:00:00",
        "03/01/2027 08:00:00");
    // 36500000 days is about 100000 years, past 9999, so the reminder is kept even though the
    // count itself is small enough to read.
    row("daily, period of 100000 years", Daily, QStringLiteral("36500000"), "12/12/2026",
        "10:30:00", "12/12/2026 10:30:00", "keep");
}

void tst_reminderrules::movingOn() {
    QFETCH(QVariant, type);
    QFETCH(QVariant, period);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    // The stored kind, period, date and time go to afterRing unchanged; only now is parsed here,
    // and the returned Next carries an action and, for Move, the new date and time texts.
    const Next next = afterRing(type, period, date, time, at(now.toLatin1().constData()));
    QString got;
    switch (next.action) {
    case Next::Action::Delete:
        got = QStringLiteral("delete");
        break;
    case Next::Action::Keep:
        got = QStringLiteral("keep");
        break;
    case Next::Action::Move:
        // A move is joined as "date time" to match the expected column, which also checks that the
        // time is written in 24-hour form (see the 12-hour row).
        got = next.date + QLatin1Char(' ') + next.time;
        break;
    }
    QCOMPARE(got, expected);
}

void tst_reminderrules::periods_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("expected"); // -1: no number
    // Zero is a valid number here; refusing a zero period is afterRing's job, as the "period 0"
    // rows expect.
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << qint64(0);
    QTest::newRow("12") << QVariant(QStringLiteral("12")) << qint64(12);
    // Spaces around the digits are allowed, but a sign, decimal point, exponent or word gives no
    // number.
    QTest::newRow("spaces") << QVariant(QStringLiteral(" 3 ")) << qint64(3);
    QTest::newRow("stored as a number") << QVariant(7) << qint64(7);
    QTest::newRow("empty") << QVariant(QString()) << qint64(-1);
    QTest::newRow("null") << QVariant() << qint64(-1);
    QTest::newRow("negative") << QVariant(QStringLiteral("-2")) << qint64(-1);
    QTest::newRow("plus sign") << QVariant(QStringLiteral("+2")) << qint64(-1);
    QTest::newRow("fraction") << QVariant(QStringLiteral("2.5")) << qint64(-1);
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << qint64(-1);
    QTest::newRow("word") << QVariant(QStringLiteral("two")) << qint64(-1);
    // Twenty-two digits exceed qint64, and the expected result is no number rather than a wrapped
    // value.
    QTest::newRow("too long") << QVariant(QStringLiteral("9999999999999999999999")) << qint64(-1);
}

void tst_reminderrules::periods() {
    QFETCH(QVariant, stored);
    QFETCH(qint64, expected);
    // value_or(-1) turns an empty optional into the -1 the expected column uses for no number.
    QCOMPARE(wholePeriod(stored).value_or(-1), expected);
}

void tst_reminderrules::labels() {
    QCOMPARE(kindLabels(), QStringList({QStringLiteral("Once"), QStringLiteral("Hourly"),
                                        QStringLiteral("Daily"), QStringLiteral("Weekly"),
                                        QStringLiteral("Monthly"), QStringLiteral("Anually")}));
    // kindLabel(4) gives the fifth entry of kindLabels, "Monthly".
    QCOMPARE(kindLabel(QVariant(4)), QStringLiteral("Monthly"));
    // A kind with no label is shown as its own number.
    QCOMPARE(kindLabel(QVariant(9)), QStringLiteral("9"));
    QCOMPARE(unitCaption(Hourly), QStringLiteral("Hour(s)"));
    QCOMPARE(unitCaption(Anually), QStringLiteral("Year(s)"));
    // Once has no repeat, so it has no unit caption.
    QVERIFY(unitCaption(Once).isEmpty());
    // A whole-day reminder, or one whose time or date cannot be read,
    // never has a moment to ring at.
    QVERIFY(!momentOf(QStringLiteral("12/12/2026"), QString()).isValid());
    // Hour 25 does not exist, so the moment is invalid.
    QVERIFY(!momentOf(QStringLiteral("12/12/2026"), QStringLiteral("25:00:00")).isValid());
    // The date is month first, so "13" is an impossible month.
    QVERIFY(!momentOf(QStringLiteral("13/12/2026"), QStringLiteral("10:00:00")).isValid());
}

QTEST_GUILESS_MAIN(tst_reminderrules)
#include "tst_reminderrules.moc"
