#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace nw {

class frmMain;

// Every tool window the side bar can open, by its window class name
// ("frmDailyDiary"). Each library adds its own windows at start-up.
class ToolRegistry {
public:
    using Factory = std::function<QWidget*(frmMain& main)>;

    void add(const QString& window, Factory factory) {
        factories_.insert(window, std::move(factory));
    }
    bool contains(const QString& window) const { return factories_.contains(window); }
    // nullptr for a window no library provides.
    QWidget* create(const QString& window, frmMain& main) const {
        const auto it = factories_.find(window);
        return it == factories_.end() ? nullptr : (*it)(main);
    }

private:
    QHash<QString, Factory> factories_;
};

} // namespace nw
