#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace nw::contacts {

// A birthday or anniversary as the address book keeps it: "day/month",
// each the index picked in its list; -1 when nothing was picked, so a
// contact whose lists were never touched reads "-1/-1", and 0 is the
// empty entry picked.
struct DayMonth {
    int day = -1;
    int month = -1; // as stored (see storedMonth)
    friend bool operator==(const DayMonth&, const DayMonth&) = default;
};

// "", "1" … "31": the entry's place is the day.
QStringList dayLabels();
// "", then the months in calendar order.
QStringList monthLabels();

// October came last to the list: it is stored as 12, while 10 and 11 keep
// meaning November and December as in every text stored before it. These
// map a place in monthLabels() to its stored index and back (-1 stays -1;
// anything out of range is -1).
int storedMonth(int place);
int monthPlace(int stored);

// Reads a stored text: blank (or none) is both empty entries; otherwise
// the day from its first two characters and the month from its last two,
// each without "/" and read as a signed whole number (nothing readable is
// 0). A value that is no index of its list is -1.
DayMonth parse(const QString& stored);
// The day `date` falls on in `year`: February 29th on the 28th in a year
// without one; invalid when a day or month is missing or the day is no day
// of that month ("31/April").
QDate dayIn(const DayMonth& date, int year);
QString text(const DayMonth& date);

} // namespace nw::contacts
