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
    // `version` gets the row's version (0: none), for the save.
    std::optional<ExpenseList> day(const QDate& day, qint64* version = nullptr) const;
    // Makes the day's empty row.
    void makeDay(const QDate& day) const;
    // Writes the day's list and total, making the row again if it has gone.
    // `seen` as UserData::savePage takes it.
    void save(const QDate& day, const ExpenseList& list, qint64* seen = nullptr) const;

private:
    UserData data_;
};

} // namespace nw
