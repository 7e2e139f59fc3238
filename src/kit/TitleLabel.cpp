#include "kit/TitleLabel.h"

#include "core/Twips.h"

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
    colours.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    setPalette(colours);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFixedHeight(twipsToPixels(kTitleHeightTwips, logicalDpiY()));
}

void TitleLabel::setCaption(const QString& caption) {
    caption_ = caption;
    setSaved(false);
}

void TitleLabel::setSaved(bool saved) {
    saved_ = saved;
    setText(saved ? caption_ + QStringLiteral(" - Saved") : caption_);
}

TitleLabel* makeTitleLabel(const QString& caption, QWidget* parent) {
    return new TitleLabel(caption, parent);
}

} // namespace nw
