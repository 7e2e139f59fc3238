/*
 * Makes the band across the top of a tool window, drawn in fixed colours, with a fixed height. It
 * keeps the bare caption apart from the shown text, so the " - Saved" mark can be added and taken
 * off again.
 */
#include "kit/TitleLabel.h"

#include "data/Twips.h"

namespace nw {

TitleLabel::TitleLabel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent), caption_(caption) {
    setObjectName(QStringLiteral("lblTitle"));
    setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(18);
    font.setBold(true);
    setFont(font);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    // Grey text on the silver band, dark enough to be read (4.5:1).
    colours.setColor(QPalette::WindowText, QColor(0x4a, 0x4a, 0x4a));
    setPalette(colours);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The height is given in twips and turned into pixels at the label's vertical logical DPI.
    setFixedHeight(twipsToPixels(kTitleHeightTwips, logicalDpiY()));
}

void TitleLabel::setCaption(const QString& caption) {
    caption_ = caption;
    // A new caption always shows without the saved mark until setSaved(true) is called.
    setSaved(false);
}

void TitleLabel::setSaved(bool saved) {
    saved_ = saved;
    // With the caption " Daily Diary", a save shows " Daily Diary - Saved".
    setText(saved ? caption_ + QStringLiteral(" - Saved") : caption_);
}

TitleLabel* makeTitleLabel(const QString& caption, QWidget* parent) {
    return new TitleLabel(caption, parent);
}

} // namespace nw
