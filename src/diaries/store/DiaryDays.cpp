/*
 * Turns stored date texts into sorted days and finds a shown day's neighbours among them by binary
 * search, which needs the order pageDays gives.
 */
#include "diaries/store/DiaryDays.h"

#include "data/StoredText.h"

#include <algorithm>

namespace nw::diary {

QList<QDate> pageDays(const QList<QVariant>& stored) {
    QList<QDate> days;
    days.reserve(stored.size());
    for (const QVariant& value : stored) {
        const QDate day = forms::dateFromText(value.toString());
        if (day.isValid())
            days << day;
    }
    std::sort(days.begin(), days.end());
    return days;
}

std::optional<QDate> nextDay(const QList<QDate>& days, const QDate& shown) {
    // upper_bound passes over days equal to `shown`: of 3, 5 and 7 with 5 shown, the result is 7.
    const auto it = std::upper_bound(days.begin(), days.end(), shown);
    if (it == days.end())
        return std::nullopt;
    return *it;
}

std::optional<QDate> previousDay(const QList<QDate>& days, const QDate& shown) {
    // The first day not before `shown`; the one ahead of it is earlier.
    const auto it = std::lower_bound(days.begin(), days.end(), shown);
    if (it == days.begin())
        return std::nullopt;
    return *(it - 1);
}

} // namespace nw::diary
