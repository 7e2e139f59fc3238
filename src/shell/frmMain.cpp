#include "shell/frmMain.h"

#include "data/Clock.h"
#include "desktop/Dialogs.h"
#include "data/Session.h"
#include "data/Twips.h"
#include "kit/AlarmScheduler.h"
#include "kit/RecordChanges.h"
#include "kit/ToolRegistry.h"
#include "kit/Leavable.h"
#include "shell/RightBar.h"
#include "shell/SideBar.h"
#include "shell/TrayIcon.h"
#include "shell/frmAbout.h"
#include "shell/frmBase.h"
#include "shell/frmSearch.h"
#include "shell/frmTip.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace nw {

frmMain::frmMain(Session& session, const ToolRegistry& tools, QWidget* parent)
    : QMainWindow(parent),
      session_(session), context_{session, this, [this] { LoadAlarms(); }, new RecordChanges(this),
               [this](const RecordRef& record) {
                   return openRecord(tools_.windowShowing(record.table), record);
               }},
      tools_(tools) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Nookwell 1.00"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The search box heads the side bar, on the bar's own grey.
    auto* left = new QWidget(central);
    left->setObjectName(QStringLiteral("fNavigation"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto* searchRow = new QWidget(left);
    searchRow->setAutoFillBackground(true);
    QPalette grey = searchRow->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    searchRow->setPalette(grey);
    auto* searchLayout = new QVBoxLayout(searchRow);
    const int margin = twipsToPixels(45, logicalDpiY());
    searchLayout->setContentsMargins(margin, margin, margin, margin);
    txtSearch = new QLineEdit(searchRow);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setAccessibleName(QStringLiteral("Search"));
    txtSearch->setPlaceholderText(QStringLiteral("Search"));
    txtSearch->setToolTip(QStringLiteral("Find any word you wrote (Ctrl+F)"));
    txtSearch->setClearButtonEnabled(true);
    txtSearch->setMaxLength(256); // words, not pages
    txtSearch->installEventFilter(this);
    searchLayout->addWidget(txtSearch);
    SideBar1 = new SideBar(left);
    SideBar1->setObjectName(QStringLiteral("SideBar1"));
    leftLayout->addWidget(searchRow);
    leftLayout->addWidget(SideBar1, 1);
    // As wide as the bar, whatever the box would like.
    left->setFixedWidth(twipsToPixels(SideBar::kWidthTwips, logicalDpiX()));
    if (auto* firstTab = SideBar1->findChild<QWidget*>(QStringLiteral("cmdTab0")))
        setTabOrder(txtSearch, firstTab);
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setBackground(palette().brush(QPalette::Dark));
    RightBar1 = new RightBar(session.db(), mdi_, central);
    RightBar1->setObjectName(QStringLiteral("RightBar1"));
    RightBar1->setFixedWidth(twipsToPixels(1440, logicalDpiX()));
    layout->addWidget(left);
    layout->addWidget(mdi_, 1);
    layout->addWidget(RightBar1);
    setCentralWidget(central);

    connect(SideBar1, &SideBar::toolChosen, this, [this](const QString& window) {
        search_->hide();
        openTool(window);
    });

    search_ = new frmSearch(session, tools, this);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmMain::searchTyped);
    connect(search_, &frmSearch::openRequested, this, &frmMain::openFound);
    connect(search_, &frmSearch::backToSearchBox, this, &frmMain::focusSearch);
    // The window shows without the keyboard: the box tells what was found.
    connect(search_, &frmSearch::statusChanged, this, [this](const QString& text) {
        txtSearch->setAccessibleDescription(text);
        QAccessibleEvent event(txtSearch, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    });
    // Working in the main window again puts the results away.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != txtSearch && now->window() == this)
            search_->hide();
    });
    // From the main window and every tool window in it.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &frmMain::focusSearch);

    tray_ = std::make_unique<TrayIcon>(this);
    connect(tray_.get(), &TrayIcon::showRequested, this, &frmMain::showFromTray);
    connect(tray_.get(), &TrayIcon::aboutRequested, this, &frmMain::showAbout);
    connect(tray_.get(), &TrayIcon::exitRequested, this, &frmMain::exitProgram);
    connect(tray_.get(), &TrayIcon::lockRequested, this, &frmMain::lock);
    connect(tray_.get(), &TrayIcon::logOutRequested, this, [this] {
        // Locked, the prompt's own "Log Out" is the way.
        if (!locked_)
            logOut();
        else
            showFromTray();
    });
    buildMenus();
    RightBar1->setUserName(session.userName());

    // The desktop session ending is a way out like "Exit Nookwell"; the
    // program's end saves whatever is still open without asking.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        const bool canAsk = manager.allowsInteraction();
        const bool ended = endSession(canAsk);
        if (canAsk)
            manager.release();
        if (!ended)
            manager.cancel();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [this] { leaveOpenWork(Leaving::Quit, activeChild()); });

    Timer1 = new Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &Timer::timeout, this, &frmMain::tick);

    // Without a window manager "maximized" means nothing; start as large
    // as the screen allows all the same.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());

    LoadAlarms();
    ExitRequested = false;
    showChild(new frmBase(session.userName(), context_, tools_));
    FirstActivation = true;
    Timer1->start();
}

frmMain::~frmMain() = default;

QWidget* frmMain::activeChild() const {
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    if (!sub && !mdi_->subWindowList().isEmpty())
        sub = mdi_->subWindowList().last();
    return sub ? sub->widget() : nullptr;
}

bool frmMain::closeActiveChild() {
    QWidget* child = activeChild();
    auto* sub = child ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr;
    return !sub || sub->close();
}

void frmMain::showChild(QWidget* child) {
    QMdiSubWindow* sub = mdi_->addSubWindow(child, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(child->windowTitle());
    sub->setWindowIcon(windowIcon());
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
}

QWidget* frmMain::openTool(const QString& window) {
    if (!closeActiveChild())
        return nullptr; // the open window keeps itself open (unsaved work)
    QWidget* tool = tools_.create(window, context_);
    if (tool)
        showChild(tool);
    return tool;
}

RecordShown frmMain::openRecord(const QString& window, const RecordRef& record) {
    if (!tools_.contains(window))
        return RecordShown::Missing;
    QWidget* child = activeChild();
    if (!child || child->objectName() != window) {
        child = openTool(window);
        if (!child)
            return RecordShown::Stayed; // the open window kept itself open
    }
    auto* target = dynamic_cast<ShowsRecords*>(child);
    return target ? target->showRecord(record) : RecordShown::Missing;
}

void frmMain::focusSearch() {
    if (locked_)
        return;
    showFromTray();
    txtSearch->setFocus(Qt::ShortcutFocusReason);
    txtSearch->selectAll();
}

void frmMain::searchTyped(const QString& text) {
    if (locked_)
        return;
    search_->setQuery(text);
    if (text.trimmed().isEmpty())
        search_->hide();
    else
        showResults();
}

// Beside the side bar, over the open tool's top left, without taking the
// keyboard from the search box.
void frmMain::showResults() {
    if (search_->isVisible() || locked_)
        return;
    const QRect area(mdi_->mapToGlobal(QPoint(0, 0)), mdi_->size());
    search_->resize(std::min(std::max(area.width() * 11 / 20, 420), area.width()),
                    std::min(std::max(area.height() * 7 / 10, 300), area.height()));
    search_->move(area.topLeft()); // its frame's corner, title bar included
    search_->setAttribute(Qt::WA_ShowWithoutActivating);
    search_->show();
    search_->raise();
}

void frmMain::openFound(const SearchResult& result) {
    search_->hide();
    if (locked_)
        return;
    showFromTray();
    const RecordShown shown =
        openRecord(result.window, RecordRef{result.hit.table, result.hit.key, result.hit.date});
    if (shown == RecordShown::Missing)
        Dialogs::information(this, QStringLiteral("That record is no longer there."));
    else if (shown == RecordShown::Shown && activeChild())
        activeChild()->setFocus(Qt::OtherFocusReason);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!txtSearch->text().trimmed().isEmpty())
                search_->openCurrent();
            return true;
        case Qt::Key_Down:
            if (!txtSearch->text().trimmed().isEmpty()) {
                showResults();
                search_->focusResults();
            }
            return true;
        case Qt::Key_Escape:
            search_->hide();
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::LoadAlarms() {
    if (scheduler_)
        scheduler_->LoadAlarms();
    // The welcome page lists the day's alarms too.
    if (auto* welcome = qobject_cast<frmBase*>(activeChild()))
        welcome->Read();
}

void frmMain::showNextAlarm() {
    tray_->showNext(scheduler_ ? scheduler_->next() : std::nullopt, locked_);
}

void frmMain::tick() {
    lockWhenIdle(Clock::now());
    if (!scheduler_) {
        showNextAlarm();
        return;
    }
    try {
        scheduler_->tick(Clock::now());
        showNextAlarm();
        tickFailureShown_ = false;
    } catch (const std::exception& e) {
        // The account removed on another computer: the login comes back.
        if (const auto* db = dynamic_cast<const DbError*>(&e);
            db && db->kind() == DbError::Kind::AccountGone && Dialogs::accountGone(this))
            return;
        if (tickFailureShown_)
            return;
        // Set before the message: its event loop lets the timer tick again.
        tickFailureShown_ = true;
        Dialogs::error(this, QStringLiteral("Your alarms could not be checked. Nookwell keeps "
                                            "trying every second.\n\n") +
                                 QString::fromUtf8(e.what()));
    }
}

void frmMain::setScheduler(std::unique_ptr<AlarmScheduler> scheduler) {
    scheduler_ = std::move(scheduler);
    LoadAlarms();
}

void frmMain::showFromTray() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    show();
    raise();
    activateWindow();
}

bool frmMain::exitProgram() {
    if (locked_) {
        // Nobody may answer for the locked user's work: unlock first.
        showFromTray();
        return false;
    }
    // Typed work first: an open editor, then the open page, each saved or
    // given up as the user says. Cancel keeps the program running.
    if (!leaveOpenWork(Leaving::Exit, activeChild()))
        return false;
    tray_->remove();
    ExitRequested = true;
    close();
    QCoreApplication::quit();
    return true;
}

bool frmMain::endSession(bool canAsk) {
    // Locked, nobody may answer for the user's work: it is saved as it is.
    return leaveOpenWork(canAsk && !locked_ ? Leaving::Exit : Leaving::Quit, activeChild());
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (ExitRequested) {
        // The windows stay as they are until the program ends: an editor
        // may still be returning from its own event loop.
        tray_->remove();
        event->accept();
        return;
    }
    event->ignore();
    search_->hide();
    if (TrayIcon::available()) {
        hide();
        tray_->add();
    } else {
        // No tray to come back from: stay reachable from the task bar.
        showMinimized();
    }
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FirstActivation) {
        FirstActivation = false;
        // Out of the activation handler before a modal window runs its loop.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT firstActivated();
            frmTip::showAtStartup(this);
        });
    }
}

void frmMain::showAbout() {
    frmAbout::showFor(this);
}

} // namespace nw
