#pragma once

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class QTextCursor;

namespace nw {

// Paragraph alignment, numbered as the toolbar's buttons know it.
enum class Alignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

// What a selection looks like. Each value is std::nullopt when the
// selection spans different values (mixed).
struct SelectionFormat {
    std::optional<bool> bold, italic, underline, strike, bullet;
    std::optional<Alignment> alignment;
    std::optional<double> size; // points
    std::optional<QString> family;
    std::optional<QColor> colour;
};

// What the formatting toolbar does to a rich-text document, on a cursor and
// its selection. A cursor without a selection reads and sets the format of
// what is typed next and the alignment of its paragraph.
class TextFormatting {
public:
    enum class Style { Bold, Italic, Underline, Strike };

    // `textColour` is the colour of text that names none (the box's own).
    static SelectionFormat read(const QTextCursor& cursor, const QColor& textColour);

    // Sets the style to the negation of its current value; a mixed
    // selection gets the style throughout.
    static void toggle(QTextCursor& cursor, Style style);
    static void setAlignment(QTextCursor& cursor, Alignment alignment);
    static void setFamily(QTextCursor& cursor, const QString& family);
    static void setSize(QTextCursor& cursor, double points);
    static void setColour(QTextCursor& cursor, const QColor& colour);
    // Bullets on every paragraph of the selection, or off when they all
    // have them already.
    static void toggleBullets(QTextCursor& cursor);

    // Sizes the page can store: 1 to 1638 points, in half points.
    static constexpr double kMinSize = 1;
    static constexpr double kMaxSize = 1638;
    // A typed size, in `locale`'s or C's notation; std::nullopt for text
    // that is not a size the page can store.
    static std::optional<double> sizeFromText(const QString& text,
                                              const QLocale& locale = QLocale());
    static QString sizeText(double points, const QLocale& locale = QLocale());

    // The font list: each family once, by the name a person knows (the
    // system's "Family [foundry]" as "Family"), sorted as `locale` sorts
    // words, whatever their case.
    static QStringList familyList(const QStringList& systemFamilies,
                                  const QLocale& locale = QLocale());

    // The selection as plain text: paragraphs end in "\n", pictures are left
    // out.
    static QString plainText(const QTextCursor& cursor);

    // The seven entries of the date list for the moment `at`: general date
    // and time, long date, short date, "dd/mm/yy", "dd/mm/yyyy", short time
    // (24-hour) and long time.
    static QStringList dateTexts(const QDateTime& at, const QLocale& locale = QLocale());
    // The locale's short time with 24-hour hours and minutes only.
    static QString shortTime24(const QTime& time, const QLocale& locale = QLocale());
};

} // namespace nw
