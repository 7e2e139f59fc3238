/*
 * Computes pixel rectangles for the daily expenses window from design places in twips, converted
 * at the window's DPI. The left column goes top to bottom, each part at its design spot or just
 * below the part above if that part grew. The list starts right of the widest part of that column,
 * and the total row sits under the list.
 */
#include "safe/ExpensesLayout.h"

#include "data/Twips.h"

#include <algorithm>

namespace nw {

namespace {

// Places and sizes at design, in twips.
constexpr int kLeft = 120;
constexpr int kCalendarTop = 600;
constexpr QSize kCalendar(2670, 2310);
constexpr int kFrameTop = 3120;
constexpr QSize kFrame(2655, 1695);
constexpr int kCalculatorTop = 5040;
constexpr int kListLeft = 2880;
constexpr int kListTop = 600;
constexpr int kTotalValueGap = 200; // between the "Name" column's end and the sum
constexpr int kTotalTopGap = 10;    // between the list and the total

} // namespace

ExpensesLayout expensesLayout(const ExpensesLayoutInput& in, double dpiX, double dpiY) {
    // Separate converters because the horizontal and vertical DPI can differ.
    const auto x = [dpiX](int twips) { return twipsToPixels(twips, dpiX); };
    const auto y = [dpiY](int twips) { return twipsToPixels(twips, dpiY); };
    // The gaps between the parts at design, kept when a part grows.
    const int calendarToFrame = y(kFrameTop - kCalendarTop - kCalendar.height());
    // At design these are 210, 225 and 90 twips: 3120-600-2310, 5040-3120-1695 and 2880-120-2670.
    const int frameToCalculator = y(kCalculatorTop - kFrameTop - kFrame.height());
    const int columnToList = x(kListLeft - kLeft - kCalendar.width());

    ExpensesLayout out;
    out.title = QRect(0, 0, std::max(0, in.inner.width()), in.titleHeight);

    const int left = x(kLeft);
    out.calendar = QRect(left, y(kCalendarTop), std::max(x(kCalendar.width()), in.calendar.width()),
                         std::max(y(kCalendar.height()), in.calendar.height()));
    // The frame stays as wide as the calendar above it, as at design.
    const int frameWidth = std::max({x(kFrame.width()), in.frame.width(),
                                     out.calendar.width() - x(kCalendar.width() - kFrame.width())});
    // QRect::bottom() is top + height - 1, hence the + 1 before the gap is added.
    out.frame = QRect(left, std::max(y(kFrameTop), out.calendar.bottom() + 1 + calendarToFrame),
                      frameWidth, std::max(y(kFrame.height()), in.frame.height()));
    out.calculator =
        QRect(QPoint(left, std::max(y(kCalculatorTop), out.frame.bottom() + 1 + frameToCalculator)),
              in.calculator);

    const int columnRight =
        std::max({out.calendar.right(), out.frame.right(), out.calculator.right()}) + 1;
    const int listLeft = std::max(x(kListLeft), columnRight + columnToList);
    const int listTop = y(kListTop);
    const int listWidth = std::max(0, in.inner.width() - listLeft);
    const int listHeight = std::max(0, in.inner.height() - listTop - 2 * in.totalLabel.height());
    out.list = QRect(listLeft, listTop, listWidth, listHeight);

    // Integer division can leave a pixel unused: a 101-pixel list gives 70 and 30.
    out.nameWidth = listWidth * 7 / 10;
    out.amountWidth = listWidth * 3 / 10;

    const int totalTop = listTop + listHeight + y(kTotalTopGap);
    out.totalValue = QRect(listLeft + out.nameWidth + x(kTotalValueGap), totalTop, out.amountWidth,
                           in.totalLabel.height());
    // Right-aligned to the Name column: the label's right edge lands at listLeft + nameWidth - 1.
    out.total =
        QRect(QPoint(listLeft + out.nameWidth - in.totalLabel.width(), totalTop), in.totalLabel);
    return out;
}

} // namespace nw
