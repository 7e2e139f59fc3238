#include "kit/TitleLabel.h"

#include "core/Twips.h"

#include <QLabel>

namespace nw {

QLabel* makeTitleLabel(const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("lblTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(caption.trimmed());
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(18);
    font.setBold(true);
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    colours.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    label->setPalette(colours);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFixedHeight(twipsToPixels(kTitleHeightTwips, label->logicalDpiY()));
    return label;
}

} // namespace nw
