/*
 * Builds the tray icon and its pop-up menu, where each entry only emits a signal of this class, so
 * the owning window decides what Show, Lock, Exit and the rest do. The two alarm switches are
 * checkable entries whose checks come from setAlarmSwitches. menuOpening fires just before the
 * menu shows, so a listener can refresh those checks. Tooltip text is worked out by the static
 * tipFor, and showNext applies it only when it differs.
 */
#include "shell/TrayIcon.h"

#include "desktop/Commands.h"

#include <QLocale>
#include <QTextDocument>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace nw {

namespace {
// One override serves the whole process; left empty, available() asks the platform.
std::optional<bool>& availabilityOverride() {
    static std::optional<bool> value;
    return value;
}
} // namespace

TrayIcon::TrayIcon(QWidget* owner) : QObject(owner) {
    menu_ = new QMenu(owner);
    menu_->setObjectName(QStringLiteral("mnuPop"));
    addCommand(menu_, "mnuPopAbout", QStringLiteral("About Nookwell"), this,
               &TrayIcon::aboutRequested);
    addCommand(menu_, "mnuPopShow", QStringLiteral("Show Nookwell"), this,
               &TrayIcon::showRequested);
    menu_->addSeparator();
    mnuPopNotifications = addCommand(menu_, "mnuPopNotifications",
                                     tr("Show Desktop &Notifications"), this,
                                     &TrayIcon::notificationsToggled);
    mnuPopNotifications->setCheckable(true);
    mnuPopChime = addCommand(menu_, "mnuPopChime", tr("Play the &Chime"), this,
                             &TrayIcon::chimeToggled);
    mnuPopChime->setCheckable(true);
    connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::menuOpening);
    menu_->addSeparator();
    addCommand(menu_, "mnuPopLock", QStringLiteral("Lock"), this, &TrayIcon::lockRequested);
    addCommand(menu_, "mnuPopLogOut", QStringLiteral("Log Out"), this, &TrayIcon::logOutRequested);
    menu_->addSeparator();
    addCommand(menu_, "mnuPopExit", QStringLiteral("Exit Nookwell"), this,
               &TrayIcon::exitRequested);

    icon_ = new QSystemTrayIcon(owner->windowIcon(), this);
    icon_->setObjectName(QStringLiteral("picTray"));
    icon_->setToolTip(kTip);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // A left click brings the window back; the right button opens the menu by itself.
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                    Q_EMIT showRequested();
            });
}

// Hides the icon before QObject deletes it as a child of this object.
TrayIcon::~TrayIcon() {
    icon_->hide();
}

bool TrayIcon::available() {
    if (availabilityOverride())
        return *availabilityOverride();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setAvailableForTests(std::optional<bool> available) {
    availabilityOverride() = available;
}

void TrayIcon::add() {
    icon_->show();
    // Each call shows the balloon again for kBalloonMs milliseconds.
    icon_->showMessage(kBalloonTitle, kBalloonText, QSystemTrayIcon::Information, kBalloonMs);
}

void TrayIcon::remove() {
    icon_->hide();
}

bool TrayIcon::isShown() const {
    return icon_->isVisible();
}

QString TrayIcon::tipFor(const std::optional<AlarmScheduler::Upcoming>& next, bool locked) {
    if (!next)
        return kTip;
    // The time follows the current locale's short format.
    const QString time = QLocale().toString(next->moment.time(), QLocale::ShortFormat);
    // While locked only the time shows, so the reminder's text stays hidden.
    if (locked)
        return tr("Next reminder at %1").arg(time);
    // A tooltip is one short line.
    constexpr int kLongest = 80;
    QString text = next->text.simplified();
    // A 100-character reminder keeps its first 79 characters plus the ellipsis, 80 in all.
    if (text.size() > kLongest)
        text = text.left(kLongest - 1) + QChar(0x2026);
    const QString tip = tr("Next: %1 %2").arg(time, text);
    // A reminder that looks like markup is shown as typed, not drawn.
    return Qt::mightBeRichText(tip) ? QStringLiteral("<qt>%1</qt>").arg(tip.toHtmlEscaped()) : tip;
}

void TrayIcon::showNext(const std::optional<AlarmScheduler::Upcoming>& next, bool locked) {
    const QString tip = tipFor(next, locked);
    // Skips setToolTip when the text is unchanged, so repeated calls cost only a string
    // comparison.
    if (tip != icon_->toolTip())
        icon_->setToolTip(tip);
}

void TrayIcon::setAlarmSwitches(bool notifications, bool chime) {
    mnuPopNotifications->setChecked(notifications);
    mnuPopChime->setChecked(chime);
}

} // namespace nw
