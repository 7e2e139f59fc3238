#pragma once

#include "kit/AlarmScheduler.h"

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace nw {

// The program's one tray icon and its menu (About, Show, the alarms'
// notifications and chime, Lock, Log Out, Exit). Its tooltip names the next
// alarm of the day.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    static inline const QString kTip = QStringLiteral("Click to Activate.");
    static inline const QString kBalloonTitle = QStringLiteral("Nookwell");
    static inline const QString kBalloonText =
        QStringLiteral("Nookwell is sitting in System Tray. Click to Activate it again.");
    static constexpr int kBalloonMs = 3000;

    explicit TrayIcon(QWidget* owner);
    ~TrayIcon() override;

    // Whether the desktop has a tray; tests may decide instead.
    static bool available();
    static void setAvailableForTests(std::optional<bool> available);

    // Puts the icon in the tray (never a second one) and shows the balloon.
    void add();
    void remove();
    bool isShown() const;

    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* mnuPop() const { return menu_; }

    // The tooltip names the next alarm and its time; while locked only its
    // time; kTip when nothing more rings today. Cheap when nothing changed.
    void showNext(const std::optional<AlarmScheduler::Upcoming>& next, bool locked);
    static QString tipFor(const std::optional<AlarmScheduler::Upcoming>& next, bool locked);
    // The checks of the alarms' two switches, as stored for the user.
    void setAlarmSwitches(bool notifications, bool chime);

Q_SIGNALS:
    void showRequested();
    void aboutRequested();
    void exitRequested();
    void lockRequested();
    void logOutRequested();
    // The user flipped one of the alarms' switches.
    void notificationsToggled(bool on);
    void chimeToggled(bool on);
    // The menu is about to open: its checks want to be up to date.
    void menuOpening();

private:
    QSystemTrayIcon* icon_;
    QMenu* menu_;
    QAction* mnuPopNotifications = nullptr;
    QAction* mnuPopChime = nullptr;
};

} // namespace nw
