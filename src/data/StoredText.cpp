/*
 * Converts dates, times and numbers between values and the text the database stores. Writers emit
 * one fixed form ("mm/dd/yyyy", "HH:mm:ss", shortest money text), while readers also accept
 * one-digit parts, AM/PM times and locale forms. shownTime reads its own output back and shows the
 * stored form when the locale's form would not give the same time. Numbers are tried in the C
 * locale first, then in the given one, and neither accepts grouping marks.
 */
#include "data/StoredText.h"

#include <QRegularExpression>

#include <cmath>

namespace nw::forms {

QString dateText(const QDate& date) {
    if (!date.isValid())
        return {};
    // The year is zero-padded to four digits, so year 5, January 2 gives "01/02/0005".
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QStringList dateTexts(const QDate& date) {
    if (!date.isValid())
        return {};
    QStringList texts{dateText(date)};
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    // Order is canonical, then widths (2,1), (1,2), (1,1); March 7, 2024 gives "03/07/2024",
    // "03/7/2024", "3/07/2024", "3/7/2024", while November 12 yields only the canonical text
    // because every variant repeats it.
    for (const int monthWidth : {2, 1})
        for (const int dayWidth : {2, 1}) {
            const QString text = QStringLiteral("%1/%2/%3")
                                     .arg(date.month(), monthWidth, 10, QLatin1Char('0'))
                                     .arg(date.day(), dayWidth, 10, QLatin1Char('0'))
                                     .arg(year);
            if (!texts.contains(text))
                texts << text;
        }
    return texts;
}

QDate dateFromText(const QString& text) {
    // Read by hand: the diary reads every day of ten years at each step.
    const QStringView t = QStringView(text).trimmed();
    // Digit counts are checked after the loop, but no valid date can overflow, and a longer run is
    // rejected anyway.
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char('/')) {
            // A third slash rejects the text at once; spaces or any other character inside are
            // rejected too.
            if (++part > 2)
                return {};
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            parts[part] = parts[part] * 10 + (c.unicode() - u'0');
            ++digits[part];
        } else {
            return {};
        }
    }
    // Fewer than two slashes, a month or day of zero or three-plus digits, or a year not of
    // exactly four digits all fail.
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 ||
        digits[2] != 4)
        return {};
    // QDate makes an invalid date for impossible values such as "02/30/2024" or month 13.
    return QDate(parts[2], parts[0], parts[1]);
}

QString timeText(const QTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QTime timeFromText(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(?:([AaPp])\\.?\\s*[Mm]\\.?)?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return {};
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return {};
        // 12 AM maps to 0, 12 PM to 12, and 1 PM to 13; without AM/PM, an hour of 24 or more
        // leaves QTime invalid.
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    return QTime(hour, minute, second); // invalid when out of range
}

namespace {

// The locale's long time format without its time-zone part.
QString longTimeFormat(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Only unquoted 't' letters (the zone) are dropped; quote characters themselves are kept,
        // and simplified() trims the gap left behind.
        if (!quoted && c == QLatin1Char('t'))
            continue;
        kept += c;
    }
    return kept.simplified();
}

// The locale's own reading of a typed time, in its long or short form.
QTime localeTime(const QString& text, const QLocale& locale) {
    const QString typed = text.trimmed();
    for (const QString& format : {longTimeFormat(locale), locale.timeFormat(QLocale::ShortFormat)})
        if (const QTime time = locale.toTime(typed, format); time.isValid())
            return time;
    return {};
}

} // namespace

QString shownTime(const QTime& time, const QLocale& locale) {
    if (!time.isValid())
        return {};
    // A locale whose long form does not read back without its time zone
    // shows the stored form instead: what is shown must be typed back.
    const QString shown = locale.toString(time, longTimeFormat(locale));
    // The stored forms are tried before the locale's own reading.
    const QTime back =
        timeFromText(shown).isValid() ? timeFromText(shown) : localeTime(shown, locale);
    // If the locale's long form loses seconds, 10:30:15 reads back as 10:30:00, so "10:30:15" is
    // shown instead.
    return back == time ? shown : timeText(time);
}

QTime timeFromTyped(const QString& text, const QLocale& locale) {
    if (const QTime stored = timeFromText(text); stored.isValid())
        return stored;
    return localeTime(text, locale);
}

QString moneyText(double amount) {
    if (!std::isfinite(amount))
        return {};
    // Negative zero compares equal to zero, so it lands here too.
    if (amount == 0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(amount, 'g', 15);
}

std::optional<double> numberFromText(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Grouping marks are refused in both readings, so that "1,500" typed
    // with a comma as the decimal separator is never read as fifteen hundred.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // In a comma-decimal locale, "1,5" fails the C reading and then reads as 1.5; "1.5" reads the
    // same in every locale.
    double value = c.toDouble(t, &ok);
    if (!ok) {
        QLocale own = locale;
        own.setNumberOptions(QLocale::RejectGroupSeparator);
        value = own.toDouble(t, &ok);
    }
    // A text read as infinity or NaN is refused as well.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

qint64 leadingNumber(const QString& text) {
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The clamp at 2^40 keeps value*10 far inside qint64; a leading sign stops at once, so
        // "-5" gives 0.
        value = qMin<qint64>(value * 10 + (c.unicode() - '0'), Q_INT64_C(1) << 40);
    }
    return value;
}

} // namespace nw::forms
