/*
 * A Tip of the Day dialog: the constructor builds a white panel of icon, heading and tip text
 * beside OK and Next Tip buttons, loads tips from a file into a TipBook, and shows its current tip
 * or a missing-file text. Next Tip has the book pick a random tip, then displays it. Each toggle
 * of the "Show Tips at Startup" box is written to Settings, and both static entry points show the
 * dialog only while that setting is on: showAtStartup modally, showQuickTips as one modeless
 * window reused while it exists.
 */
#include "shell/frmTip.h"

#include "controls/PictureBox.h"
#include "data/AppPaths.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "data/Settings.h"
#include "desktop/WindowPlacement.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

namespace nw {

namespace {

constexpr auto kTipsFileName = "TIPOFDAY.TXT";

// An empty path falls back to the tips file among the application's assets.
QString tipsPath(const QString& requested) {
    return requested.isEmpty() ? AppPaths::asset(QLatin1String(kTipsFileName)) : requested;
}

} // namespace

// The random source is moved into the book, which uses it to pick tips for Next Tip.
frmTip::frmTip(QWidget* owner, const QString& tipsFile, TipBook::Random random)
    : QDialog(owner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      book_(std::move(random)) {
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tip of the Day"));

    // The white box keeps dark text whatever the desktop's theme.
    auto* picTip = new QFrame;
    picTip->setObjectName(QStringLiteral("picTip"));
    picTip->setFrameShape(QFrame::StyledPanel);
    picTip->setFrameShadow(QFrame::Sunken);
    QPalette white = picTip->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    picTip->setPalette(white);
    picTip->setAutoFillBackground(true);

    auto* icon = new PictureBox(QStringLiteral(":/icons/tip.svg"));
    icon->setObjectName(QStringLiteral("imgTip"));
    icon->setFixedSize(40, 40);

    auto* lblDidYouKnow = new QLabel(QStringLiteral("Did you know..."));
    lblDidYouKnow->setObjectName(QStringLiteral("lblDidYouKnow"));
    QFont heading = lblDidYouKnow->font();
    heading.setBold(true);
    // The heading is 1.35 times the label's font, e.g. 9 points becomes 12.15.
    heading.setPointSizeF(heading.pointSizeF() * 1.35);
    lblDidYouKnow->setFont(heading);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    QPalette grey = rule->palette();
    grey.setColor(QPalette::WindowText, QColor(192, 192, 192));
    rule->setPalette(grey);

    lblTipText = new QLabel;
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setAccessibleDescription(QStringLiteral("Tip")); // read as the tip itself
    lblTipText->setTextFormat(Qt::PlainText);
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTipText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A floor of 110 pixels for the tip text, which also feeds the size hint used by setFixedSize
    // below.
    lblTipText->setMinimumHeight(110);

    {
        auto* layout = new QGridLayout(picTip);
        layout->setContentsMargins(12, 12, 14, 12);
        layout->setHorizontalSpacing(12);
        // The icon spans rows 0 and 1 of column 0; the tip text in row 2 takes the extra height.
        layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
        layout->addWidget(lblDidYouKnow, 0, 1, Qt::AlignVCenter);
        layout->addWidget(rule, 1, 1);
        layout->addWidget(lblTipText, 2, 1);
        layout->setRowStretch(2, 1);
        layout->setColumnStretch(1, 1);
    }

    cmdOK = makeButton("cmdOK", QStringLiteral("OK"), nullptr);
    cmdOK->setDefault(true);
    cmdNextTip = makeButton("cmdNextTip", QStringLiteral("&Next Tip"), nullptr);
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("&Show Tips at Startup"));
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    chkLoadTipsAtStartup->setAccessibleName(QStringLiteral("Show Tips at Startup"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdNextTip);
    buttons->addStretch();

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setHorizontalSpacing(12);
    layout->addWidget(picTip, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(chkLoadTipsAtStartup, 1, 0, 1, 2);
    layout->setColumnStretch(0, 1);

    setTabOrder(cmdOK, cmdNextTip);
    setTabOrder(cmdNextTip, chkLoadTipsAtStartup);

    // Esc rejects the dialog, which closes it like "OK".
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::ShowRandomTip);
    // Connected before the box is ticked below, so that tick reaches saveShowTips and stores true.
    connect(chkLoadTipsAtStartup, &QCheckBox::toggled, this, &frmTip::saveShowTips);

    // Showing the window means tips are on; ticking the box records that.
    chkLoadTipsAtStartup->setChecked(true);

    const QString path = tipsPath(tipsFile);
    // On a failed load the text names only the file name, not the full path searched.
    if (book_.LoadTips(path))
        DisplayCurrentTip();
    else
        lblTipText->setText(TipBook::missingFileText(QLatin1String(kTipsFileName)));

    // At least 460 by 250, larger where the layout needs it: a size hint of 480 by 230 gives 480
    // by 250, fixed from then on.
    setFixedSize(QSize(460, 250).expandedTo(sizeHint()));
    centreOnScreen(this, owner);
    cmdOK->setFocus();
}

void frmTip::showAtStartup(QWidget* owner, const QString& tipsFile) {
    if (!Settings::showTipsAtStartup())
        return;
    // A local dialog run modally; it is gone when exec returns.
    frmTip tip(owner, tipsFile);
    tip.exec();
}

frmTip* frmTip::showQuickTips(const QString& tipsFile) {
    // Returns nullptr when tips are switched off, as well as showing nothing.
    if (!Settings::showTipsAtStartup())
        return nullptr;
    // One tip window at a time: asking again brings the open one forward.
    static QPointer<frmTip> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    // No owner, so the tip stands as its own top-level window.
    auto* tip = new frmTip(nullptr, tipsFile);
    tip->setAttribute(Qt::WA_DeleteOnClose);
    open = tip;
    tip->show();
    tip->raise();
    tip->activateWindow();
    return tip;
}

void frmTip::ShowRandomTip() {
    book_.ShowRandomTip();
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip() {
    // An empty book leaves the label as it is, such as the missing-file text.
    if (!book_.isEmpty())
        lblTipText->setText(book_.currentTip());
}

void frmTip::saveShowTips(bool show) {
    // A failed write names the settings file in the error.
    if (!Settings::setShowTipsAtStartup(show))
        Dialogs::error(this, QStringLiteral("The choice \"Show Tips at Startup\" could not be "
                                            "saved to %1.")
                                 .arg(Settings::store()->fileName()));
}

} // namespace nw
