#pragma once

#include <QList>
#include <QLocale>
#include <QString>

namespace nw {

// One thing bought and what it cost, both exactly as typed.
struct Expense {
    QString name;
    QString amount;
    friend bool operator==(const Expense&, const Expense&) = default;
};

// One day's expenses. They are stored packed into a single text, each entry
// as its name, "~", its amount and "#", in list order: "Milk~2.5#Bread~1#".
// Nothing is escaped, so a name or amount holding either separator cannot
// be stored (see storable()); rows written before keep reading the same.
class ExpenseList {
public:
    static constexpr char16_t kAmountMark = u'~';
    static constexpr char16_t kEntryEnd = u'#';

    ExpenseList() = default;
    explicit ExpenseList(QList<Expense> entries) : entries_(std::move(entries)) {}

    // Reads a stored list. The piece after the last "#" is no entry; a piece
    // without "~" has an empty amount, and parts after a second "~" are lost.
    static ExpenseList fromText(const QString& packed);
    // The stored form.
    QString text() const;

    // False for a name or amount that would break the stored form.
    static bool storable(const QString& part);

    const QList<Expense>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const Expense& at(qsizetype index) const { return entries_.at(index); }
    void add(const Expense& entry) { entries_.append(entry); }
    void insert(qsizetype index, const Expense& entry) { entries_.insert(index, entry); }
    void removeAt(qsizetype index) { entries_.removeAt(index); }

    // The sum of the amounts that read as numbers, with "." or the locale's
    // decimal separator; any other amount adds nothing.
    double total(const QLocale& locale = QLocale()) const;
    // The total as shown and stored: the form the calculator displays, "0"
    // for a day without entries.
    QString totalText(const QLocale& locale = QLocale()) const;

    friend bool operator==(const ExpenseList&, const ExpenseList&) = default;

private:
    QList<Expense> entries_;
};

} // namespace nw
