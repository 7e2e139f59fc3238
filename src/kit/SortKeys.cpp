/*
 * Builds the keys that list columns sort by, so that each cell is read once, not at every
 * comparison. textCollator sets up the one collator the text keys share. A SortKey reads its cell
 * by the column's kind into either a collator key or a number, and compare orders two keys of the
 * same kind.
 */
#include "kit/SortKeys.h"

#include "data/StoredText.h"

#include <QLocale>

namespace nw {

QCollator textCollator() {
    // The collator follows the program's default locale; numeric mode makes "9" sort before "10"
    // instead of after it.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

SortKey::SortKey(const QString& cell, SortKind kind, const QCollator& collator) {
    const QStringView trimmed = QStringView(cell).trimmed();
    // A blank cell stays unreadable, so it sorts before every readable one.
    if (trimmed.isEmpty())
        return;
    // Most cells have no blanks around them: no copy for those.
    const QString text = kind == SortKind::Text || trimmed.size() == cell.size()
                             ? cell
                             : trimmed.toString();
    switch (kind) {
    case SortKind::Text:
        text_ = collator.sortKey(cell);
        readable_ = true;
        break;
    case SortKind::Number:
        if (const std::optional<double> number = forms::numberFromText(text)) {
            value_ = *number;
            readable_ = true;
        }
        break;
    case SortKind::Date:
        if (const QDate day = forms::dateFromText(text); day.isValid()) {
            // Days compare as Julian day numbers, so later dates give larger values.
            value_ = double(day.toJulianDay());
            readable_ = true;
        }
        break;
    case SortKind::Time:
        if (const QTime time = forms::timeFromText(text); time.isValid()) {
            // A time becomes milliseconds since midnight: 01:00 gives 3600000.
            value_ = time.msecsSinceStartOfDay();
            readable_ = true;
        }
        break;
    }
}

int SortKey::compare(const SortKey& other) const {
    // Readable against unreadable: the readable key sorts after, whatever its value.
    if (readable_ != other.readable_)
        return readable_ ? 1 : -1;
    if (!readable_)
        return 0;
    if (text_ && other.text_)
        return text_->compare(*other.text_);
    // Number, date and time keys compare by value; two equal values return zero.
    return value_ < other.value_ ? -1 : other.value_ < value_ ? 1 : 0;
}

} // namespace nw
