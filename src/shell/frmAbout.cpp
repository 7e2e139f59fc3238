/*
 * Builds a fixed-size modal about box on a forced light palette: a linked product picture, a
 * caption, a linked maker picture, the web address and OK. Both pictures open their address
 * through their clicked signals. The address label has no such signal, so an event filter turns
 * its left clicks and Space, Return or Enter into the same call, and underlines it while focused.
 * showFor runs the box on the stack with exec, so it returns once the box is closed.
 */
#include "shell/frmAbout.h"

#include "controls/PictureBox.h"
#include "desktop/Commands.h"
#include "desktop/Desktop.h"
#include "desktop/WindowPlacement.h"
#include "shell/BuildSettings.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace nw {

namespace {

// The box is white by design, so every part of it gets light colours and
// dark text even under a dark desktop theme.
QPalette lightPalette(const QPalette& base) {
    // Active and Inactive get the same colours, so the box looks the same when another window has
    // the focus.
    QPalette p = base;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, Qt::white);
        p.setColor(group, QPalette::Base, Qt::white);
        p.setColor(group, QPalette::WindowText, Qt::black);
        p.setColor(group, QPalette::Text, Qt::black);
        p.setColor(group, QPalette::Button, QColor(240, 240, 240));
        p.setColor(group, QPalette::ButtonText, Qt::black);
        p.setColor(group, QPalette::Light, Qt::white);
        p.setColor(group, QPalette::Midlight, QColor(227, 227, 227));
        p.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(group, QPalette::Dark, QColor(120, 120, 120));
        p.setColor(group, QPalette::Shadow, QColor(80, 80, 80));
    }
    // Only three disabled roles are set; the rest keep the base palette's disabled colours.
    p.setColor(QPalette::Disabled, QPalette::Window, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return p;
}

} // namespace

// CustomizeWindowHint drops the default title-bar buttons, leaving only the title and the close
// button.
frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About MyApp"));
    setPalette(lightPalette(palette()));
    // Without autofill, the white Window colour would not be painted behind the children.
    setAutoFillBackground(true);

    Image1 = new PictureBox(QStringLiteral(":/pictures/about-product.svg"));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Product page"));
    // The tooltip shows the address a click opens.
    Image1->setToolTip(QLatin1String(NOOKWELL_PRODUCT_PAGE));
    Image1->setLinked(true);
    // The product picture is a plain link: a hand, not the maker's cross-hair.
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setFixedSize(300, 110);

    lblProduct = new QLabel(QStringLiteral("A Product from ...."));
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    QFont italic(QStringLiteral("Arial"));
    italic.setPointSizeF(8.25);
    italic.setBold(true);
    italic.setItalic(true);
    lblProduct->setFont(italic);
    lblProduct->setAlignment(Qt::AlignCenter);

    Image2 = new PictureBox(QStringLiteral(":/pictures/about-maker.svg"));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setAccessibleName(QStringLiteral("Maker's web site"));
    Image2->setToolTip(QLatin1String(NOOKWELL_WEB_SITE));
    Image2->setLinked(true);
    Image2->setFixedSize(220, 64);

    Label2 = new QLabel(QLatin1String(NOOKWELL_WEB_SITE));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAccessibleDescription(QStringLiteral("Web address")); // read as the address itself
    // Plain text: the address is shown as typed, never read as markup.
    Label2->setTextFormat(Qt::PlainText);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSizeF(8.25);
    courier.setBold(true);
    Label2->setFont(courier);
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label2->setPalette(blue);
    Label2->setAlignment(Qt::AlignCenter);
    // The label acts as a link: a strong focus policy lets Tab reach it, and the filter below
    // handles its clicks and keys.
    Label2->setCursor(Qt::CrossCursor);
    Label2->setFocusPolicy(Qt::StrongFocus);
    Label2->installEventFilter(this);

    cmdOK = makeButton("cmdOK", QStringLiteral("OK"), nullptr);
    cmdOK->setDefault(true);
    cmdOK->setMinimumWidth(90);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(lblProduct);
    layout->addWidget(Image2, 0, Qt::AlignHCenter);
    layout->addWidget(Label2);
    layout->addSpacing(6);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);

    // Tab goes from OK to the two pictures and then to the address.
    setTabOrder(cmdOK, Image1);
    setTabOrder(Image1, Image2);
    setTabOrder(Image2, Label2);

    // Esc rejects the dialog, which closes it like "OK".
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Image1, &PictureBox::clicked, this, [this] { openAddress(NOOKWELL_PRODUCT_PAGE); });
    connect(Image2, &PictureBox::clicked, this, [this] { openAddress(NOOKWELL_WEB_SITE); });

    // Fixed after every widget is in the layout, so the size hint covers them all; centring comes
    // after, so it uses the final size.
    setFixedSize(sizeHint());
    centreOnScreen(this, owner);
    cmdOK->setFocus();
}

void frmAbout::showFor(QWidget* owner) {
    // Lives on the stack: exec blocks until the box closes, and then the box is destroyed.
    frmAbout about(owner);
    about.exec();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label2) {
        // A label shows no focus of its own; underline the address instead.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            QFont font = Label2->font();
            // Underlined on focus in and plain again on focus out; the event still goes on to the
            // label.
            font.setUnderline(event->type() == QEvent::FocusIn);
            Label2->setFont(font);
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            openAddress(NOOKWELL_WEB_SITE);
            // Returning true stops the label from handling the click or key any further.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                openAddress(NOOKWELL_WEB_SITE);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Hands the address to Desktop::openAddress with this box as the parent.
void frmAbout::openAddress(const char* address) {
    Desktop::openAddress(this, QLatin1String(address));
}

} // namespace nw
