/*
 * Checks the text forms that dates, times and money amounts take when they are stored, shown and
 * typed. Dates are read and written as month/day/year. Times have a fixed stored form and also
 * each locale's shown form. Money amounts are read per locale and written back in one form. Most
 * cases send a value through both directions, reading text and then writing it again, so a row
 * fails if either half drifts. Rows with an invalid QDate or QTime, an empty list or valid=false
 * describe input that must be refused, and the writing side must then give empty text.
 */
#include "data/StoredText.h"

#include <QTest>

using namespace nw;
using namespace Qt::StringLiterals;

class tst_storedtext : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownAndTypedTimes_data();
    void shownAndTypedTimes();
    void shownTimesReadBackInEveryLocale();
    void dates_data();
    void dates();
    void everyFormOfADay_data();
    void everyFormOfADay();
    void times_data();
    void times();
    void money_data();
    void money();
    void moneyText_data();
    void moneyText();
};

void tst_storedtext::dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("written"); // what dateText gives back

    QTest::newRow("plain") << "12/12/2026" << QDate(2026, 12, 12) << "12/12/2026";
    QTest::newRow("month first") << "01/02/2027" << QDate(2027, 1, 2) << "01/02/2027";
    QTest::newRow("leap day") << "02/29/2024" << QDate(2024, 2, 29) << "02/29/2024";
    // Parts without a leading zero are read, but dateText always writes two digits for the month
    // and the day, so 1/2/2026 comes back as 01/02/2026.
    QTest::newRow("one-digit parts") << "1/2/2026" << QDate(2026, 1, 2) << "01/02/2026";
    QTest::newRow("spaces around") << " 03/04/2026 " << QDate(2026, 3, 4) << "03/04/2026";
    // Every row from here on must be refused, and the second compare then needs dateText of an
    // invalid QDate to be empty.
    QTest::newRow("no such day") << "02/30/2026" << QDate() << "";
    // The month comes first, so 31 can't be a month and a day-first reading is not tried instead.
    QTest::newRow("day first") << "31/12/2026" << QDate() << "";
    QTest::newRow("two-digit year") << "12/12/26" << QDate() << "";
    QTest::newRow("iso") << "2026-12-12" << QDate() << "";
    QTest::newRow("other separator") << "12.12.2026" << QDate() << "";
    QTest::newRow("empty") << "" << QDate() << "";
    QTest::newRow("trailing text") << "12/12/2026x" << QDate() << "";
}

void tst_storedtext::dates() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QString, written);
    QCOMPARE(forms::dateFromText(text), date);
    // Chaining the two calls checks that a date that was read writes back in the padded form, and
    // that a refused one writes nothing.
    QCOMPARE(forms::dateText(forms::dateFromText(text)), written);
}

void tst_storedtext::everyFormOfADay_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("one-digit month and day")
        << QDate(2026, 3, 7)
        << QStringList{u"03/07/2026"_s, u"03/7/2026"_s, u"3/07/2026"_s, u"3/7/2026"_s};
    QTest::newRow("one-digit month")
        << QDate(2026, 3, 17) << QStringList{u"03/17/2026"_s, u"3/17/2026"_s};
    QTest::newRow("one-digit day")
        << QDate(2026, 12, 5) << QStringList{u"12/05/2026"_s, u"12/5/2026"_s};
    QTest::newRow("two digits each") << QDate(2026, 12, 25) << QStringList{u"12/25/2026"_s};
    QTest::newRow("no day") << QDate() << QStringList{};
}

void tst_storedtext::everyFormOfADay() {
    QFETCH(QDate, date);
    QFETCH(QStringList, texts);
    // dateTexts lists the fully padded form first, then the forms with the day, the month and both
    // written without a leading zero. A two-digit part has only one form, so 12/25/2026 yields a
    // single text and an invalid date yields none.
    QCOMPARE(forms::dateTexts(date), texts);
    // Each listed form must read back to the same day, so nothing dateTexts offers is text that
    // dateFromText would refuse.
    for (const QString& text : texts)
        QCOMPARE(forms::dateFromText(text), date);
}

void tst_storedtext::times_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");

    QTest::newRow("canonical") << "10:30:00" << QTime(10, 30);
    QTest::newRow("midnight") << "00:00:00" << QTime(0, 0);
    QTest::newRow("last second") << "23:59:59" << QTime(23, 59, 59);
    QTest::newRow("older AM form") << "9:05:07 AM" << QTime(9, 5, 7);
    QTest::newRow("older PM form") << "12:00:01 PM" << QTime(12, 0, 1);
    // In the AM/PM form, 12 AM is hour 0 and 12 PM is hour 12, so 12:15:00 AM reads as 00:15.
    QTest::newRow("12 AM is midnight") << "12:15:00 AM" << QTime(0, 15);
    QTest::newRow("without seconds") << "07:45" << QTime(7, 45);
    QTest::newRow("hour too large") << "24:00:00" << QTime();
    // An hour past 12 that carries an AM/PM mark is refused rather than read as a 24-hour time.
    QTest::newRow("13 PM") << "13:00:00 PM" << QTime();
    QTest::newRow("empty is no time") << "" << QTime();
    QTest::newRow("words") << "noon" << QTime();
}

void tst_storedtext::times() {
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(forms::timeFromText(text), time);
    // A valid time must read back after timeText, whose output needn't repeat the row's text, so
    // rows in older or shorter forms still test the writer. An invalid time writes as empty text.
    if (time.isValid())
        QCOMPARE(forms::timeFromText(forms::timeText(time)), time);
    else
        QVERIFY(forms::timeText(time).isEmpty());
}

// What the user reads and types: the locale's long time without a zone,
// and any of the usual typed forms back.
void tst_storedtext::shownAndTypedTimes_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed"); // each, split by "|", read as `time`
    QTest::newRow("en_US") << "en_US" << QTime(22, 30) << "10:30:00 PM"
                           << "10:30 PM|22:30|22:30:00|10:30:00 PM";
    QTest::newRow("de_DE") << "de_DE" << QTime(9, 5, 7) << "09:05:07"
                           << "9:05:07|09:05:07|9:05:07 AM";
    QTest::newRow("fi_FI") << "fi_FI" << QTime(21, 30) << "21.30.00"
                           << "21.30.00|21.30|21:30";
    // The fr_CA shown form puts words between the numbers, and forms typed without seconds or
    // words must still read.
    QTest::newRow("fr_CA") << "fr_CA" << QTime(8, 15) << "08 h 15 min 00 s"
                           << "08 h 15 min 00 s|8:15|08 h 15";
}

void tst_storedtext::shownAndTypedTimes() {
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    const QLocale l(locale);
    QCOMPARE(forms::shownTime(time, l), shown);
    // Reading the shown text back unchanged is what lets a box that displays a time save it.
    QCOMPARE(forms::timeFromTyped(forms::shownTime(time, l), l), time);
    for (const QString& text : typed.split(QLatin1Char('|')))
        QCOMPARE(forms::timeFromTyped(text, l), time);
    // Words and an hour of 25 must be refused in each of these locales.
    QVERIFY(!forms::timeFromTyped(QStringLiteral("half past ten"), l).isValid());
    QVERIFY(!forms::timeFromTyped(QStringLiteral("25:00"), l).isValid());
}

// In every locale, a time as shown reads back as that time: a box that
// shows it can always save it.
void tst_storedtext::shownTimesReadBackInEveryLocale() {
    const QList<QLocale> all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    QStringList faults;
    // Failures are gathered rather than compared one by one, so a single run names every locale
    // and text that fails to read back. The four times cover midnight, one-digit parts, half past
    // noon and a late time with seconds.
    for (const QLocale& locale : all)
        for (const QTime& time : {QTime(0, 0), QTime(9, 5, 7), QTime(12, 30), QTime(22, 30, 59)})
            if (forms::timeFromTyped(forms::shownTime(time, locale), locale) != time)
                faults << locale.name() + QLatin1Char(' ') + forms::shownTime(time, locale);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void tst_storedtext::money_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("amount");

    QTest::newRow("point") << "2.5"
                           << "en_US" << true << 2.5;
    QTest::newRow("point in a comma locale") << "2.5"
                                             << "de_DE" << true << 2.5;
    QTest::newRow("comma in a comma locale") << "2,5"
                                             << "de_DE" << true << 2.5;
    // In a locale with a decimal comma, the comma is read as the decimal mark and never as
    // grouping, so 1,500 is 1.5.
    QTest::newRow("comma is not grouping") << "1,500"
                                           << "de_DE" << true << 1.5;
    // Where the comma would be a grouping mark, text containing one is refused rather than
    // guessed.
    QTest::newRow("grouping refused") << "1,500"
                                      << "en_US" << false << 0.0;
    QTest::newRow("whole") << " 12 "
                           << "en_US" << true << 12.0;
    QTest::newRow("negative") << "-3.25"
                              << "en_US" << true << -3.25;
    QTest::newRow("empty") << ""
                           << "en_US" << false << 0.0;
    QTest::newRow("words") << "ten"
                           << "en_US" << false << 0.0;
    // Infinity, NaN and values beyond the range of double are refused, so none of them can become
    // an amount.
    QTest::newRow("infinity") << "inf"
                              << "en_US" << false << 0.0;
    QTest::newRow("not a number") << "nan"
                                  << "en_US" << false << 0.0;
    QTest::newRow("too large") << "1e400"
                               << "en_US" << false << 0.0;
}

void tst_storedtext::money() {
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(bool, valid);
    QFETCH(double, amount);
    const auto read = forms::moneyFromText(text, QLocale(locale));
    // has_value alone decides the case, and the amount is compared only when the text was
    // accepted.
    QCOMPARE(read.has_value(), valid);
    if (valid)
        QCOMPARE(*read, amount);
}

void tst_storedtext::moneyText_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    // 0.1 + 0.2 is not exactly 0.3 in binary, and 19.99 * 3 lands just off 59.97, yet both must be
    // written as the decimal a person expects.
    QTest::newRow("cents add up") << (0.1 + 0.2) << "0.3";
    QTest::newRow("many small sums") << (19.99 * 3) << "59.97";
    // Trailing zeros are dropped, so whole amounts have no decimals and 2.5 is not padded to 2.50.
    QTest::newRow("whole") << 42.0 << "42";
    QTest::newRow("negative") << -2.5 << "-2.5";
    // Negative zero must not show its sign.
    QTest::newRow("zero, never -0") << -0.0 << "0";
    // Twelve digits before the point must keep their two decimals, which a six-significant-digit
    // format would lose.
    QTest::newRow("large") << 123456789012.34 << "123456789012.34";
}

void tst_storedtext::moneyText() {
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(forms::moneyText(amount), text);
}

// No application object is created, since these functions run without one.
QTEST_APPLESS_MAIN(tst_storedtext)
#include "tst_storedtext.moc"
