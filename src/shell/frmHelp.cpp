/*
 * Builds the quick help note: a frameless popup with a navy title strip over a read-only text
 * area, both on fixed yellow and sized in twips. A caller constructs it, fills it through setHelp
 * and moves it to a corner from place. Escape or the loss of activation closes it, and closing
 * also frees it.
 */
#include "shell/frmHelp.h"

#include "data/Twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace nw {

namespace {

const QColor kYellow(255, 255, 192);
const QColor kNavy(0, 0, 128);

// The title uses the bold 8.25-point Arial and the text the plain one.
QFont arial(bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

} // namespace

frmHelp::frmHelp(QWidget* owner) : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmHelp"));
    // Every close path below (Escape, deactivation) therefore also deletes the note.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("Quick Help"));

    // The note has its own colours whatever the desktop's theme.
    QPalette yellow = palette();
    yellow.setColor(QPalette::Window, kYellow);
    yellow.setColor(QPalette::Base, kYellow);
    yellow.setColor(QPalette::WindowText, Qt::black);
    yellow.setColor(QPalette::Text, Qt::black);
    setPalette(yellow);
    setAutoFillBackground(true);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(arial(true));
    QPalette title = lblTitle->palette();
    title.setColor(QPalette::Window, kNavy);
    title.setColor(QPalette::WindowText, Qt::white);
    lblTitle->setPalette(title);
    lblTitle->setAutoFillBackground(true);
    lblTitle->setContentsMargins(4, 2, 4, 2);
    // Plain text, so a caption is never read as markup.
    lblTitle->setTextFormat(Qt::PlainText);

    txtHelp = new QPlainTextEdit(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setAccessibleName(QStringLiteral("Help text"));
    txtHelp->setReadOnly(true);
    txtHelp->setFrameShape(QFrame::NoFrame);
    txtHelp->setFont(arial(false));
    txtHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The text area's viewport stays unfilled, so the note's yellow shows behind the text.
    txtHelp->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 4);
    layout->setSpacing(3);
    layout->addWidget(lblTitle);
    layout->addWidget(txtHelp, 1);

    // A twip is 1/1440 inch, so at 96 dpi this is about 286 by 123 pixels.
    setFixedSize(twipsToPixels(4290, logicalDpiX()), twipsToPixels(1845, logicalDpiY()));
    // Focusing the note puts the keyboard on the text, for selecting and scrolling.
    setFocusProxy(txtHelp);
}

void frmHelp::setHelp(const QString& caption, const QString& text) {
    lblTitle->setText(QStringLiteral("Quick Help - ") + caption);
    txtHelp->setPlainText(text);
    setWindowTitle(lblTitle->text());
}

QPoint frmHelp::place(const QRect& owner, double r1, double r2) {
    // For an 800x600 owner at (100, 50) with r1 = 0.5 and r2 = 0.25, this gives (100 + 200, 50 +
    // 75) = (300, 125).
    return owner.topLeft() + QPoint(int(r1 * owner.width() / 2), int(r2 * owner.height() / 2));
}

bool frmHelp::event(QEvent* event) {
    // Losing the activation ends the note, as does a click outside it.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}

void frmHelp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nw
