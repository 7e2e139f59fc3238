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

std::optional<ExpenseList> ExpensesStore::day(const QDate& day) const {
    return readDay(day).value;
}

Versioned<std::optional<ExpenseList>> ExpensesStore::readDay(const QDate& day) const {
    const std::optional<Record> row = data_.find(E::table, dayOf(day), {{E::ID}}, {E::ExpenseList});
    if (!row)
        return {};
    return {ExpenseList::fromText(row->text(E::ExpenseList).value_or(QString())), row->version()};
}

void ExpensesStore::makeDay(const QDate& day) const {
    Transaction unit(data_.db());
    data_.holdOwner();
    if (!data_.find(E::table, dayOf(day), {}, {E::Date}))
        data_.add(E::table, dayOf(day) + Fields{{E::ExpenseList, QString()}});
    unit.commit();
}

qint64 ExpensesStore::save(const QDate& day, const ExpenseList& list,
                           std::optional<qint64> seen) const {
    // Found by owner and day rather than by a remembered ID: a row that has
    // gone since the day was shown is made again, with its owner and date.
    return data_.savePage(E::table, dayOf(day),
                          {{E::ExpenseList, list.text()}, {E::Total, list.totalText()}}, seen);
}

} // namespace nw
