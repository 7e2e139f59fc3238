#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPalette;
class QTextCharFormat;

// The ratings of a day (0 below average, 1 average, 2 above average): the
// names the rating list shows and the colours of the rating square, which
// the calendar marks the days with too.
namespace nw::dayRating {

QStringList names();
// Empty for a rating outside the three.
QString name(int rating);
// Red, yellow, green; light yellow for none of the three.
QColor colour(int rating);

// A marked day of the calendar: bold, on a tint of its rating's colour
// over `palette`'s base, in whichever text colour reads best on the tint
// (the palette's own where it reads well), and `tip` as its tooltip.
QTextCharFormat markFormat(int rating, const QPalette& palette, const QString& tip);

} // namespace nw::dayRating
