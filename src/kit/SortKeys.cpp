#include "kit/SortKeys.h"

#include "data/StoredText.h"

#include <QLocale>

namespace nw {

QCollator textCollator() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

SortKey::SortKey(const QString& cell, SortKind kind, const QCollator& collator) {
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return;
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
            value_ = double(day.toJulianDay());
            readable_ = true;
        }
        break;
    case SortKind::Time:
        if (const QTime time = forms::timeFromText(text); time.isValid()) {
            value_ = time.msecsSinceStartOfDay();
            readable_ = true;
        }
        break;
    }
}

bool operator<(const SortKey& a, const SortKey& b) {
    if (a.readable_ != b.readable_)
        return !a.readable_;
    if (!a.readable_)
        return false;
    if (a.text_ && b.text_)
        return a.text_->compare(*b.text_) < 0;
    return a.value_ < b.value_;
}

} // namespace nw
