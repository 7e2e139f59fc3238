#pragma once

#include <QDate>
#include <QSizeF>
#include <QString>

#include <functional>

class QTextDocument;
class QTextImageFormat;

// One day or item of the user's writing as it goes on paper or into a
// file: the same framing for File → Print and for every export format.
namespace nw::book {

// What a page says of itself around its text.
struct Section {
    QString heading; // the day in the user's locale, the item's name
    int level = 2;   // heading level: 1 a part, 2 a day or item, 3 an item in a folder
    QString detail;  // one line under the heading ("Day's Rating: Average Day"); empty: none
    QString notes;   // the day's notes, after the text; empty: none
};

// Puts the section's heading and detail before what `doc` holds and its
// notes after it. The page's own first paragraph keeps its format (a
// bullet stays a bullet); the heading is never part of a list. Pictures
// larger than a page's text are shrunk to fit it.
void frame(QTextDocument& doc, const Section& section);

// A heading alone, for a part of a book ("Daily Diary") or a folder.
void heading(QTextDocument& doc, const QString& text, int level);
// The same heading put above what `doc` holds.
void headingAbove(QTextDocument& doc, const QString& text, int level);

// Lets `change` change each picture's format (its name, its size); true
// when it did. The changes are made after all are asked.
void changePictures(QTextDocument& doc, const std::function<bool(QTextImageFormat&)>& change);

// Shrinks pictures larger than `size` (pixels at 96 dpi) to fit it, their
// shape kept: paper cuts off what a window would let one scroll to.
void fitPictures(QTextDocument& doc, const QSizeF& size);

// A day as a heading shows it: the user's locale's long date.
QString dayHeading(const QDate& day);
// "Day's Rating: Above Average"; empty for no rating stored.
QString ratingLine(int rating);

} // namespace nw::book
