/*
 * Packs a day's expenses into the single stored text and reads it back, and sums the amounts for
 * the total kept beside it.
 */
#include "safe/store/ExpenseList.h"

#include "data/StoredText.h"

namespace nw {

ExpenseList ExpenseList::fromText(const QString& packed) {
    QList<Expense> entries;
    QStringList pieces = packed.split(QChar(kEntryEnd));
    // Every entry ends with "#", so the split leaves one more piece than there are entries:
    // "Milk~2.5#Bread~1#" gives "Milk~2.5", "Bread~1" and "", and the last is dropped. An empty
    // text gives no entry.
    pieces.removeLast(); // what follows the last "#" (usually nothing)
    for (const QString& piece : std::as_const(pieces)) {
        const QStringList parts = piece.split(QChar(kAmountMark));
        // value(1) gives an empty amount when the piece has no "~", so "Milk" reads as Milk with
        // no amount.
        entries.append({parts.at(0), parts.value(1)});
    }
    return ExpenseList(std::move(entries));
}

QString ExpenseList::text() const {
    QString packed;
    for (const Expense& entry : entries_)
        packed += entry.name + QChar(kAmountMark) + entry.amount + QChar(kEntryEnd);
    return packed;
}

bool ExpenseList::storable(const QString& part) {
    return !part.contains(QChar(kAmountMark)) && !part.contains(QChar(kEntryEnd));
}

double ExpenseList::total(const QLocale& locale) const {
    double sum = 0;
    for (const Expense& entry : entries_)
        sum += forms::moneyFromText(entry.amount, locale).value_or(0.0);
    return sum;
}

QString ExpenseList::totalText(const QLocale& locale) const {
    return forms::moneyText(total(locale));
}

} // namespace nw
