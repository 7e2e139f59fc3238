#include "safe/store/ExpensesStore.h"

#include "data/Database.h"
#include "data/StoredText.h"

namespace nw {

namespace E = tbl::Expenses;

namespace {
Fields dayOf(const QDate& day) {
    return {{E::Date, forms::dateText(day)}};
}
} // namespace

std::optional<ExpenseList> ExpensesStore::day(const QDate& day, qint64* version) const {
    const std::optional<Record> row = data_.find(E::table, dayOf(day), {{E::ID}}, {E::ExpenseList});
    if (version)
        *version = row ? row->version() : 0;
    if (!row)
        return std::nullopt;
    return ExpenseList::fromText(row->text(E::ExpenseList).value_or(QString()));
}

void ExpensesStore::makeDay(const QDate& day) const {
    Transaction unit(data_.db());
    data_.holdOwner();
    if (!data_.find(E::table, dayOf(day), {}, {E::Date}))
        data_.add(E::table, dayOf(day) + Fields{{E::ExpenseList, QString()}});
    unit.commit();
}

void ExpensesStore::save(const QDate& day, const ExpenseList& list, qint64* seen) const {
    // Found by owner and day rather than by a remembered ID: a row that has
    // gone since the day was shown is made again, with its owner and date.
    data_.savePage(E::table, dayOf(day),
                   {{E::ExpenseList, list.text()}, {E::Total, list.totalText()}}, seen);
}

} // namespace nw
