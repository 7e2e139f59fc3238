#pragma once

#include <QMainWindow>

#include <memory>

class QMdiArea;
class QTimer;

namespace nw {

class AlarmScheduler;
class RightBar;
class Session;
class SideBar;
class ToolRegistry;
class TrayIcon;

// The frame of the program after login: every tool opens as a maximized
// child of its MDI area, one at a time. Closing it hides it in the tray.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    frmMain(Session& session, const ToolRegistry& tools, QWidget* parent = nullptr);
    ~frmMain() override;

    Session& session() const { return session_; }
    QMdiArea* mdiArea() const { return mdi_; }

    // The content widget of the active child window, or nullptr.
    QWidget* activeChild() const;
    // False when the child refuses to close.
    bool closeActiveChild();
    // Shows `child` as the one maximized child window.
    void showChild(QWidget* child);
    // Closes the active child and opens the tool window `window` (its class
    // name). A window no library provides opens nothing; returns it or nullptr.
    QWidget* openTool(const QString& window);

    // Today's alarms of the current user, rebuilt after every change.
    void LoadAlarms();
    void setScheduler(std::unique_ptr<AlarmScheduler> scheduler);

    // Brings the window back from the tray or from being minimized.
    void showFromTray();
    // The tray menu's "Exit Nookwell": the one way to end the program.
    void exitProgram();

    bool ExitRequested = false;
    bool FirstActivation = false;

    SideBar* SideBar1 = nullptr;
    RightBar* RightBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    TrayIcon* tray() const { return tray_.get(); }

Q_SIGNALS:
    void firstActivated();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showAbout();

    Session& session_;
    const ToolRegistry& tools_;
    QMdiArea* mdi_ = nullptr;
    std::unique_ptr<AlarmScheduler> scheduler_;
    std::unique_ptr<TrayIcon> tray_;
};

} // namespace nw
