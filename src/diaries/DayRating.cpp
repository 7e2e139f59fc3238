#include "diaries/DayRating.h"

#include <QCoreApplication>
#include <QPalette>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace nw::dayRating {

namespace {

const char* const kNames[] = {QT_TRANSLATE_NOOP("nw::dayRating", "Below Average"),
                              QT_TRANSLATE_NOOP("nw::dayRating", "Average Day"),
                              QT_TRANSLATE_NOOP("nw::dayRating", "Above Average")};

// Relative luminance and contrast ratio as the accessibility guidelines
// define them.
double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor& over, const QColor& under, double share) {
    const auto mix = [share](int a, int b) {
        return int(std::lround(a * share + b * (1 - share)));
    };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()),
                  mix(over.blue(), under.blue()));
}

} // namespace

QStringList names() {
    QStringList all;
    for (const char* name : kNames)
        all << QCoreApplication::translate("nw::dayRating", name);
    return all;
}

QString name(int rating) {
    if (rating < 0 || rating >= int(std::size(kNames)))
        return {};
    return QCoreApplication::translate("nw::dayRating", kNames[rating]);
}

QColor colour(int rating) {
    switch (rating) {
    case 0:
        return QColor(255, 0, 0);
    case 1:
        return QColor(255, 255, 0);
    case 2:
        return QColor(0, 255, 0);
    default:
        return QColor(255, 255, 128);
    }
}

QTextCharFormat markFormat(int rating, const QPalette& palette, const QString& tip) {
    // The pure colours are too loud for a whole month of days, and too
    // light for a dark palette's text: a tint over the base keeps the hue
    // and lets the text be read, lighter on a dark base than on a light one.
    const QColor base = palette.color(QPalette::Base);
    const bool dark = base.lightnessF() < 0.5;
    const QColor tint = blend(colour(rating), base, dark ? 0.35 : 0.5);
    QColor text = palette.color(QPalette::Text);
    if (contrast(text, tint) < 4.5)
        text = contrast(Qt::black, tint) >= contrast(Qt::white, tint) ? QColor(Qt::black)
                                                                      : QColor(Qt::white);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setBackground(tint);
    format.setForeground(text);
    format.setToolTip(tip);
    return format;
}

} // namespace nw::dayRating
