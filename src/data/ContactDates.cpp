/*
 * Converts between the address book's "day/month" text and picker indexes and dates. Month indexes
 * go through storedMonth and monthPlace because October is stored out of calendar order.
 */
#include "data/ContactDates.h"

#include "data/StoredText.h"

namespace nw::contacts {

namespace {

constexpr int kOctober = 12;
constexpr int kLastStoredMonth = 12;

// The signed whole number a text starts with; 0 when there is none.
int signedNumber(QString text) {
    // The "/" is dropped so that halves such as "5/" or "/3" still read as 5 and 3.
    text.remove(QLatin1Char('/'));
    text = text.trimmed();
    int sign = 1;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        sign = text.startsWith(QLatin1Char('-')) ? -1 : 1;
        text.remove(0, 1);
    }
    // Capped at 1000 so that a long digit run cannot overflow int; parse then turns any such value
    // into -1.
    return sign * int(qMin<qint64>(forms::leadingNumber(text), 1000));
}

} // namespace

QStringList dayLabels() {
    QStringList days{QString()};
    for (int day = 1; day <= 31; ++day)
        days << QString::number(day);
    return days;
}

QStringList monthLabels() {
    return {QString(),
            QStringLiteral("Jan"),
            QStringLiteral("Feb"),
            QStringLiteral("March"),
            QStringLiteral("April"),
            QStringLiteral("May"),
            QStringLiteral("June"),
            QStringLiteral("July"),
            QStringLiteral("August"),
            QStringLiteral("Sept"),
            QStringLiteral("Oct"),
            QStringLiteral("Nov"),
            QStringLiteral("Dec")};
}

int storedMonth(int place) {
    if (place < 0 || place > 12)
        return -1;
    if (place <= 9)
        return place;
    // Place 10 (October) is stored as 12, place 11 (November) as 10, and place 12 (December) as
    // 11.
    return place == 10 ? kOctober : place - 1; // Nov 10, Dec 11
}

int monthPlace(int stored) {
    if (stored < 0 || stored > kLastStoredMonth)
        return -1;
    if (stored <= 9)
        return stored;
    return stored == kOctober ? 10 : stored + 1;
}

DayMonth parse(const QString& stored) {
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return {0, 0};
    // Example: "5/10" gives "5/", read as day 5, and "10", read as stored month 10, which is
    // November. The untouched text "-1/-1" gives -1 for both.
    const int day = signedNumber(text.left(2));
    const int month = signedNumber(text.right(2));
    return {day >= -1 && day <= 31 ? day : -1,
            month >= -1 && month <= kLastStoredMonth ? month : -1};
}

QDate dayIn(const DayMonth& date, int year) {
    const int month = monthPlace(date.month);
    if (date.day < 1 || month < 1)
        return {};
    // A birthday of February 29 falls on February 28 in a year such as 2023.
    if (month == 2 && date.day == 29 && !QDate::isLeapYear(year))
        return {year, 2, 28};
    return {year, month, date.day}; // invalid for a day the month lacks
}

QString text(const DayMonth& date) {
    return QStringLiteral("%1/%2").arg(date.day).arg(date.month);
}

} // namespace nw::contacts
