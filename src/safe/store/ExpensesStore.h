#pragma once

#include "data/Records.h"
#include "safe/store/ExpenseList.h"

#include <QDate>

#include <optional>

namespace nw {

// The rules of the daily expenses: one row per user and day, holding the
// day's packed list and its total.
class ExpensesStore {
public:
    explicit ExpensesStore(UserData data) : data_(data) {}

    // The day's list; std::nullopt when the day has no row yet.
    std::optional<ExpenseList> day(const QDate& day) const;
    // The same with the row's version (0: none), for a later save.
    Versioned<std::optional<ExpenseList>> readDay(const QDate& day) const;
    // Makes the day's empty row.
    void makeDay(const QDate& day) const;
    // Writes the day's list and total, making the row again if it has gone.
    // `seen` and the version returned as UserData::savePage has them.
    qint64 save(const QDate& day, const ExpenseList& list,
                std::optional<qint64> seen = std::nullopt) const;

private:
    UserData data_;
};

} // namespace nw
