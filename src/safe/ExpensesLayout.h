#pragma once

#include <QRect>
#include <QSize>

namespace nw {

// What the daily expenses window's layout depends on, in pixels.
struct ExpensesLayoutInput {
    QSize inner;      // the window's inner size
    int titleHeight;  // the title label's fixed height
    QSize calendar;   // the smallest size at which each part shows whole
    QSize frame;      // the "Add Expense" frame
    QSize calculator; // the calculator (fixed)
    QSize totalLabel; // "Total :", its own size
};

// Where each part of the daily expenses window goes, in pixels.
struct ExpensesLayout {
    QRect title;
    QRect calendar, frame, calculator; // the column at the left
    QRect list;
    int nameWidth = 0;   // the "Name" column: 70% of the list
    int amountWidth = 0; // the "Amount Spent" column: 30% of the list
    QRect total;         // "Total :", ending where the "Name" column ends
    QRect totalValue;    // the sum, under the "Amount Spent" column
};

// The left column keeps its places (calendar, frame and calculator one
// under the other at fixed spots) unless a part needs more room than its
// place, which then moves what follows down or right. The list takes the
// rest, leaving two label heights under it for the total.
ExpensesLayout expensesLayout(const ExpensesLayoutInput& in, double dpiX, double dpiY);

} // namespace nw
