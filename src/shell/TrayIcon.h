#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace nw {

// The program's one tray icon and its menu (About, Show, Lock, Log Out, Exit).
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

Q_SIGNALS:
    void showRequested();
    void aboutRequested();
    void exitRequested();
    void lockRequested();
    void logOutRequested();

private:
    QSystemTrayIcon* icon_;
    QMenu* menu_;
};

} // namespace nw
