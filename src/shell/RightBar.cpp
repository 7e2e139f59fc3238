/*
 * Builds the orange help bar beside the tools: pictures, four buttons, the user's name and a
 * clickable logo. All are placed from twip rectangles that layoutParts converts to pixels at the
 * bar's logical DPI on each resize. Quick Help takes the help text of the control last focused in
 * the current tool window and shows it in a frmHelp. The other buttons open the tips, the backup,
 * a mail to support and the web site.
 */
#include "shell/RightBar.h"

#include "controls/PictureBox.h"
#include "data/AppPaths.h"
#include "desktop/Commands.h"
#include "data/Database.h"
#include "desktop/Desktop.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "data/Twips.h"
#include "shell/BackupDialog.h"
#include "shell/BuildSettings.h"
#include "shell/frmHelp.h"
#include "shell/frmTip.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace nw {

namespace {

constexpr int kLogoMargin = 90; // twips between the logo frame and its picture

// The accessible name drops padding such as the trailing space of "Backup ".
QPushButton* barButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = makeButton(name, caption, parent);
    button->setAccessibleName(caption.trimmed());
    // A click leaves the focus in the tool window (where Quick Help looks);
    // Tab still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// Gives the bar's rectangles in twips for a bar size in twips. Only the background, the logo frame
// and the logo depend on that size; the rest sit at fixed places from the top. For 1440 x 7000 the
// frame is at (0, 5665) and 1440 x 1335, and the logo, relative to the frame, is at (90, 90) and
// 1260 x 1155.
RightBarGeometry rightBarGeometry(const QSize& bar) {
    RightBarGeometry g;
    g.Image3 = QRect(0, 0, bar.width(), bar.height());
    g.Image2 = QRect(435, 30, 570, 900);
    g.Image1 = QRect(375, 645, 630, 2055);
    g.cmdShow = QRect(120, 3120, 1215, 375);
    g.cmdTips = QRect(120, 3840, 1215, 375);
    g.cmdBackup = QRect(120, 4560, 1215, 375);
    g.cmdContact = QRect(120, 5280, 1215, 375);
    g.lblUser = QRect(60, 5880, 1335, 720);
    // logoLeft is the gap kept left, right and below the frame; at 0 the frame spans the full
    // width.
    const int logoLeft = 0;
    const int logoHeight = 1335;
    g.fLogo = QRect(logoLeft, bar.height() - logoHeight - logoLeft, bar.width() - 2 * logoLeft,
                    logoHeight);
    g.Image4 = QRect(QPoint(0, 0), g.fLogo.size())
                   .adjusted(kLogoMargin, kLogoMargin, -kLogoMargin, -kLogoMargin);
    return g;
}

// ---------------------------------------------------------------------------

RightBar::RightBar(Database& db, QMdiArea* area, QWidget* parent)
    : QWidget(parent), db_(db), area_(area),
      tipsFile_(AppPaths::asset(QStringLiteral("TIPOFDAY.TXT"))) {
    setObjectName(QStringLiteral("RightBar"));
    setAccessibleName(QStringLiteral("Help bar"));

    QPalette orange = palette();
    orange.setColor(QPalette::Window, QColor(255, 128, 0));
    setPalette(orange);
    setAutoFillBackground(true);

    Image3 = new PictureBox(QStringLiteral(":/pictures/rightbar-background.svg"), this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setStretched(true);
    Image2 = new PictureBox(QStringLiteral(":/pictures/rightbar-top.svg"), this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image1 = new PictureBox(QStringLiteral(":/pictures/rightbar-figure.svg"), this);
    Image1->setObjectName(QStringLiteral("Image1"));

    cmdShow = barButton(this, "cmdShow", QStringLiteral("Quick Help"));
    cmdTips = barButton(this, "cmdTips", QStringLiteral("Quick Tips"));
    cmdBackup = barButton(this, "cmdBackup", QStringLiteral("Backup "));
    cmdContact = barButton(this, "cmdContact", QStringLiteral("Contact Us"));
    cmdShow->setToolTip(QStringLiteral("Help on the control that has the focus"));
    cmdBackup->setToolTip(QStringLiteral("Save a copy of your diary database"));
    cmdContact->setToolTip(QStringLiteral("Write to %1").arg(QLatin1String(NOOKWELL_SUPPORT_MAIL)));

    fLogo = new QFrame(this);
    fLogo->setObjectName(QStringLiteral("fLogo"));
    fLogo->setFrameShape(QFrame::NoFrame);
    QPalette white = fLogo->palette();
    white.setColor(QPalette::Window, Qt::white);
    fLogo->setPalette(white);
    fLogo->setAutoFillBackground(true);
    Image4 = new PictureBox(QStringLiteral(":/pictures/logo.svg"), fLogo);
    Image4->setObjectName(QStringLiteral("Image4"));
    Image4->setAccessibleName(QStringLiteral("Visit our web site"));
    Image4->setToolTip(QLatin1String(NOOKWELL_WEB_SITE));
    Image4->setLinked(true);

    lblUser = new QLabel(this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblUser->setTextFormat(Qt::PlainText);
    lblUser->setWordWrap(true);
    lblUser->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette dark = lblUser->palette();
    dark.setColor(QPalette::WindowText, Qt::black); // on the bar's orange in any theme
    lblUser->setPalette(dark);

    connect(cmdShow, &QPushButton::clicked, this, [this] {
        guarded(this, QStringLiteral("Quick Help could not be shown."), [this] { QuickHelp(); });
    });
    connect(cmdTips, &QPushButton::clicked, this, [this] {
        guarded(this, QStringLiteral("The tips could not be shown."), [this] { QuickTips(); });
    });
    connect(cmdBackup, &QPushButton::clicked, this, [this] {
        guarded(this, QStringLiteral("The backup failed."), [this] { BackupDatabase(); });
    });
    connect(cmdContact, &QPushButton::clicked, this, &RightBar::ContactUs);
    connect(Image4, &PictureBox::clicked, this, &RightBar::OpenWebSite);

    // Clicking "Quick Help" takes the focus away from the control the user
    // asks about, so remember the last control focused inside the tools.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Only focus that lands inside the MDI area is kept, so clicking the bar's buttons or
        // other windows leaves lastFocus_ on the tool control. Without a QApplication nothing is
        // remembered.
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && area_ && area_->isAncestorOf(now))
                lastFocus_ = now;
        });
    }

    layoutParts();
}

QSize RightBar::sizeHint() const {
    // One inch wide, and tall enough for the buttons, the logo and a 120-twip gap. cmdContact's
    // bottom is 5654, and 5654 + 1 + 1335 + 120 gives 7110 twips, about 474 pixels at 96 dpi.
    const RightBarGeometry g = rightBarGeometry(QSize(1440, 7000));
    return QSize(twipsToPixels(1440, logicalDpiX()),
                 twipsToPixels(g.cmdContact.bottom() + 1 + g.fLogo.height() + 120, logicalDpiY()));
}

void RightBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void RightBar::layoutParts() {
    const double dpiX = logicalDpiX();
    const double dpiY = logicalDpiY();
    const RightBarGeometry g =
        rightBarGeometry(QSize(pixelsToTwips(width(), dpiX), pixelsToTwips(height(), dpiY)));
    Image3->setGeometry(rect());
    Image2->setGeometry(twipsToPixels(g.Image2, dpiX, dpiY));
    Image1->setGeometry(twipsToPixels(g.Image1, dpiX, dpiY));
    cmdShow->setGeometry(twipsToPixels(g.cmdShow, dpiX, dpiY));
    cmdTips->setGeometry(twipsToPixels(g.cmdTips, dpiX, dpiY));
    cmdBackup->setGeometry(twipsToPixels(g.cmdBackup, dpiX, dpiY));
    cmdContact->setGeometry(twipsToPixels(g.cmdContact, dpiX, dpiY));
    lblUser->setGeometry(twipsToPixels(g.lblUser, dpiX, dpiY));
    QRect logo = twipsToPixels(g.fLogo, dpiX, dpiY);
    // logo.left() keeps the same gap below as on the left.
    logo.moveBottom(height() - 1 - (logo.left())); // flush with the bottom despite rounding
    fLogo->setGeometry(logo);
    Image4->setGeometry(twipsToPixels(g.Image4, dpiX, dpiY));
}

// Takes the active subwindow, or else the current one, which Qt keeps while the area's window is
// inactive. It prefers the remembered control if it still lies inside that window, then the
// window's own focus widget, and otherwise gives null.
QWidget* RightBar::focusedControl() const {
    QMdiSubWindow* child = area_ ? area_->activeSubWindow() : nullptr;
    if (!child && area_)
        child = area_->currentSubWindow();
    if (!child || !child->widget())
        return nullptr;
    if (lastFocus_ && child->widget()->isAncestorOf(lastFocus_))
        return lastFocus_;
    QWidget* focus = child->widget()->focusWidget();
    return focus && child->widget()->isAncestorOf(focus) ? focus : nullptr;
}

frmHelp* RightBar::QuickHelp() {
    // Only one Quick Help window stays open: the previous one is closed first.
    if (help_)
        help_->close();
    QWidget* control = focusedControl();
    if (!control)
        return nullptr;
    // The same fallback as in focusedControl, so child is the window the control came from. A
    // non-null control also means area_ is set.
    QMdiSubWindow* child =
        area_->activeSubWindow() ? area_->activeSubWindow() : area_->currentSubWindow();
    // The focus may sit inside a composite control; its owner carries the text.
    QString text;
    // The walk stops below the subwindow frame. Blank text all the way up shows nothing and
    // returns null.
    for (QWidget* w = control; w && w != child; w = w->parentWidget()) {
        text = helpText(w);
        if (!text.trimmed().isEmpty())
            break;
    }
    if (text.trimmed().isEmpty())
        return nullptr;

    // The tool's title, or else the frame's, without Qt's [*] modified-marker placeholder.
    QString caption = child->widget()->windowTitle();
    if (caption.isEmpty())
        caption = child->windowTitle();
    caption.remove(QStringLiteral("[*]"));

    QWidget* main = area_->window();
    help_ = new frmHelp(main);
    help_->setHelp(caption, text);
    // Two random fractions go to frmHelp::place together with the main window's frame geometry.
    auto* random = QRandomGenerator::global();
    const double r1 = random->generateDouble();
    const double r2 = random->generateDouble();
    help_->move(frmHelp::place(main->frameGeometry(), r1, r2));
    help_->show();
    return help_;
}

void RightBar::QuickTips() {
    frmTip::showQuickTips(tipsFile_);
}

void RightBar::BackupDatabase() {
    backupDatabase(this, db_);
}

void RightBar::ContactUs() {
    // The mail and web addresses come from build macros and go to the desktop's address opener.
    Desktop::openAddress(this, QStringLiteral("mailto:") + QLatin1String(NOOKWELL_SUPPORT_MAIL));
}

void RightBar::setUserName(const QString& name) {
    // The label is plain text and wraps, so a long or markup-like name shows as typed.
    lblUser->setText(QStringLiteral("Logged in as ") + name);
}

void RightBar::OpenWebSite() {
    Desktop::openAddress(this, QLatin1String(NOOKWELL_WEB_SITE));
}

} // namespace nw
