#pragma once

#include "kit/ShowRecord.h"
#include "kit/ToolContext.h"
#include "kit/Leavable.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QLineEdit;
class QMdiArea;

namespace nw {

class AlarmScheduler;
class AwayWatch;
class frmLock;
class LockVeil;
class RightBar;
class Session;
class SideBar;
class Timer;
class ToolRegistry;
class TrayIcon;
class frmSearch;
struct SearchResult;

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
    // Opens `window` (unless it is the active one) and shows the record
    // there; what is on show is left by the kit's one way out first.
    RecordShown openRecord(const QString& window, const RecordRef& record);

    // The search box above the side bar (Ctrl+F) and its results.
    QLineEdit* searchBox() const { return txtSearch; }
    frmSearch* searchResults() const { return search_; }

    // Today's alarms of the current user, rebuilt after every change.
    void LoadAlarms();
    void setScheduler(std::unique_ptr<AlarmScheduler> scheduler);

    // Brings the window back from the tray or from being minimized.
    void showFromTray();
    // The tray menu's "Exit Nookwell": the one way to end the program. An
    // open editor and the open page are left first; false when the user
    // chose to stay.
    bool exitProgram();
    // The desktop session ends: as exitProgram() when the user may be
    // asked, otherwise open work is saved as it is. False: stay.
    bool endSession(bool canAsk);

    // The File menu's account commands. Log out: every tool window is left
    // as `how` says (Cancel keeps the user logged in), alarms stop, the
    // vault key is wiped; loggedOut() follows. False: the user stayed.
    bool logOut(Leaving how = Leaving::Exit);
    void changePassword();
    void removeAccount();
    // The File menu's Print and Print Preview: what the active tool window
    // shows, when it has anything to print.
    void printActive();
    void previewActive();
    // File → Export…: the user's writing as a book.
    void exportWriting();
    // File → Import…: days written in another program, into the daily diary.
    void importDays();
    // File → Options…: how the user's alarms ring.
    void showOptions();
    // The account was removed on another computer: says so, offers what
    // was typed and not saved for the clipboard, and goes back to the
    // login. Runs once, after the failed save's handler has returned.
    void accountGone();
    // Hides every window's contents behind a password prompt for the same
    // user and wipes the vault key; the right password brings all back.
    void lock();
    bool isLocked() const { return locked_; }
    // 0: never locks when idle.
    void setLockAfterMinutes(int minutes);
    int lockAfterMinutes() const { return lockAfterMinutes_; }
    static constexpr int kLockChoices[] = {0, 5, 15, 30, 60};

    // What every tool window is given.
    const ToolContext& toolContext() const { return context_; }
    TrayIcon* tray() const { return tray_.get(); }

Q_SIGNALS:
    void firstActivated();
    // The user logged out: the login comes next.
    void loggedOut();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAbout();
    void tick();
    void focusSearch();
    void searchTyped(const QString& text);
    void showResults();
    void openFound(const SearchResult& result);
    void buildMenus();
    void updatePrintCommands();
    void showLockPrompt();
    void unlocked();
    void lockWhenIdle(const QDateTime& now);
    // The tray's tooltip names the next alarm (only its time while locked).
    void showNextAlarm();
    // The tray menu's checks show the user's alarm switches as stored; a
    // flip of one is stored (`store` says whether it was).
    void showAlarmSwitches();
    void switchStored(bool stored);

    bool ExitRequested = false;
    bool FirstActivation = false;
    // A failing alarm check is reported once, not every second.
    bool tickFailureShown_ = false;
    bool locked_ = false;
    bool loggedOut_ = false;
    bool accountGone_ = false;
    int lockAfterMinutes_ = 0;
    AwayWatch* away_ = nullptr;
    LockVeil* veil_ = nullptr;
    QPointer<frmLock> lockPrompt_;

    QAction* mnuPrint = nullptr;
    QAction* mnuPrintPreview = nullptr;
    QLineEdit* txtSearch = nullptr;
    frmSearch* search_ = nullptr;
    SideBar* SideBar1 = nullptr;
    RightBar* RightBar1 = nullptr;
    Timer* Timer1 = nullptr;

    Session& session_;
    ToolContext context_;
    const ToolRegistry& tools_;
    QMdiArea* mdi_ = nullptr;
    std::unique_ptr<AlarmScheduler> scheduler_;
    std::unique_ptr<TrayIcon> tray_;
};

} // namespace nw
