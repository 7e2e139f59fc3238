#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// How values are written as text in the database. Windows use these and
// never format dates, times or amounts by hand.
namespace nw::forms {

// "mm/dd/yyyy": two-digit month, two-digit day, four-digit year.
QString dateText(const QDate& date); // empty for an invalid date
// An invalid date for a text that is not such a date (one-digit month or
// day, as some older rows have, is read too).
QDate dateFromText(const QString& text);
// The texts a day is found by: dateText first, then the forms with a
// one-digit month or day that dateFromText reads as the same day.
QStringList dateTexts(const QDate& date);

// The canonical long time, "HH:mm:ss"; empty for no time (a whole-day event).
QString timeText(const QTime& time);
// Reads the canonical form and the long-time forms older rows may carry
// ("h:mm:ss AM"); an invalid time for anything else.
QTime timeFromText(const QString& text);
// A stored time as the user reads it: the locale's long time format,
// without a time zone (a reminder rings at the wall clock's time).
QString shownTime(const QTime& time, const QLocale& locale = QLocale());
// A time as a person types it: the stored forms ("22:30", "10:30 PM",
// "10:30:00") or the locale's own long or short form; invalid otherwise.
QTime timeFromTyped(const QString& text, const QLocale& locale = QLocale());

// The whole number a text starts with ("42 %" is 42); 0 when it starts
// with no digit. Very long runs of digits stop growing at 2^40.
qint64 leadingNumber(const QString& text);

// An amount of money in its shortest form with up to 15 significant digits
// and "." as the decimal point, so that sums stay exact to the cent.
QString moneyText(double amount);
// A number typed or stored, with "." or the locale's decimal separator and
// no grouping marks; std::nullopt for anything that is not a finite number.
std::optional<double> numberFromText(const QString& text, const QLocale& locale = QLocale());
// An amount of money, read as any number.
inline std::optional<double> moneyFromText(const QString& text, const QLocale& locale = QLocale()) {
    return numberFromText(text, locale);
}

} // namespace nw::forms
