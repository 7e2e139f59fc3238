#pragma once

#include "kit/RecordChanges.h"
#include "kit/ToolContext.h"
#include "kit/ToolRegistry.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

namespace nwtest {

// A tool window over a fresh data file: the user "Ann" logged in, the
// program's clock standing still at `now`, the US English locale, an owner
// window for the editors and the context every tool window is given. A
// message box nobody expected fails the test instead of waiting forever.
// Each test registers the windows it needs in `tools`.
struct WindowFixture {
    explicit WindowFixture(const QDateTime& now = QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    virtual ~WindowFixture();

    // Opens the window afresh, as the side bar does.
    QWidget* open(const char* window, const QSize& size = QSize(900, 600));
    template <class W> W* open(const char* name, const QSize& size = QSize(900, 600)) {
        return qobject_cast<W*>(open(name, size));
    }
    // A child of the window by objectName; fails the test if none.
    template <class W> W* get(const char* name) const { return find<W>(window.get(), name); }
    QString title() const { return get<QLabel>("lblTitle")->text(); }
    // Runs `inside` in the editor the open list window shows for Add (id 0)
    // or for Edit of record `id`; fails the test if none is shown.
    void inEditor(qint64 id, const std::function<void(QWidget*)>& inside);

    ClockScope clock;
    LocaleScope locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    mutable TempData data;
    qint64 user = 0;
    QWidget owner;
    // How often the window asked for today's alarms to be read again.
    int alarmLoads = 0;
    // Where a ringing alarm tells the open lists.
    nw::RecordChanges changes;
    nw::ToolContext context{data.session(), &owner, [this] { ++alarmLoads; }, &changes};
    nw::ToolRegistry tools;
    std::unique_ptr<QWidget> window;

private:
    nw::Dialogs::MessageHandler previous_;
};

} // namespace nwtest
