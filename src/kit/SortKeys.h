#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <optional>

namespace nw {

// How a list column compares when its header is clicked.
enum class SortKind {
    Text,   // as a person reads it: by the locale, case-insensitive, 9 before 10
    Number, // by value
    Date,   // "mm/dd/yyyy", in time order
    Time,   // the stored long time, in time order
};

// The key a cell sorts by. An empty or unreadable value sorts before every
// readable one; readable values compare by their kind.
class SortKey {
public:
    // `collator` only serves text keys; make it with textCollator().
    SortKey(const QString& cell, SortKind kind, const QCollator& collator);

    // Below zero when `this` sorts first, zero when neither does.
    int compare(const SortKey& other) const;
    friend bool operator<(const SortKey& a, const SortKey& b) { return a.compare(b) < 0; }

private:
    bool readable_ = false;
    double value_ = 0;
    std::optional<QCollatorSortKey> text_;
};

// The collator text keys use: the program's locale, case-insensitive,
// numbers in text by value.
QCollator textCollator();

} // namespace nw
