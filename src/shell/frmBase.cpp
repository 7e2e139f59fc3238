#include "shell/frmBase.h"

#include "data/Clock.h"
#include "data/Twips.h"
#include "shell/WelcomeLayout.h"

#include <QLabel>
#include <QLocale>
#include <QSvgWidget>

namespace nw {

namespace {
constexpr int kImageWidth = 6000; // twips
constexpr int kImageHeight = 3045;
} // namespace

QString frmBase::greeting(const QString& userName) {
    return QStringLiteral("Welcome, ") + userName + QStringLiteral("! Today is : ") +
           QLocale().toString(Clock::today(), QLocale::LongFormat);
}

frmBase::frmBase(const QString& userName, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Image1 = new QSvgWidget(QStringLiteral(":/pictures/welcome.svg"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Welcome picture"));

    lblWelCome = new QLabel(greeting(userName), this);

    lblWelCome->setTextFormat(Qt::PlainText); // a person's own text, never markup
    lblWelCome->setObjectName(QStringLiteral("lblWelCome"));
    lblWelCome->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(12.75);
    font.setBold(true);
    font.setItalic(true);
    lblWelCome->setFont(font);
    QPalette labelPalette = lblWelCome->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    lblWelCome->setPalette(labelPalette);
    lblWelCome->setAttribute(Qt::WA_TranslucentBackground);
}

void frmBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double dx = logicalDpiX();
    const double dy = logicalDpiY();
    const int labelHeight = pixelsToTwips(lblWelCome->sizeHint().height(), dy);
    const WelcomeLayout layout =
        welcomeLayout(pixelsToTwips(width(), dx), pixelsToTwips(height(), dy), kImageWidth,
                      kImageHeight, labelHeight);
    const auto toPixels = [dx, dy](const QRect& r) {
        return QRect(twipsToPixels(r.x(), dx), twipsToPixels(r.y(), dy),
                     twipsToPixels(r.width(), dx), twipsToPixels(r.height(), dy));
    };
    Image1->setGeometry(toPixels(layout.image));
    lblWelCome->setGeometry(toPixels(layout.greeting));
}

} // namespace nw
