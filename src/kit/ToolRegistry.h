#pragma once

#include "data/Tables.h"
#include "kit/Agenda.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace nw {

struct ToolContext;

// Every tool window the side bar can open, by its window class name
// (see WindowNames.h). Each library adds its own windows at start-up.
class ToolRegistry {
public:
    using Factory = std::function<QWidget*(const ToolContext& context)>;

    void add(const char* window, Factory factory) {
        factories_.insert(QLatin1String(window), std::move(factory));
    }
    bool contains(const QString& window) const { return factories_.contains(window); }
    QStringList windows() const { return factories_.keys(); }
    // nullptr for a window no library provides.
    QWidget* create(const QString& window, const ToolContext& context) const {
        const auto it = factories_.find(window);
        return it == factories_.end() ? nullptr : (*it)(context);
    }

    // A dialog of a library that the frame opens from its menu (the
    // export), by its class name; it is not a tool window of the side bar.
    using DialogFactory = std::function<QDialog*(const ToolContext& context, QWidget* parent)>;
    void addDialog(const char* dialog, DialogFactory factory) {
        dialogs_.insert(QLatin1String(dialog), std::move(factory));
    }
    QStringList dialogs() const { return dialogs_.keys(); }
    // nullptr for a dialog no library provides.
    QDialog* createDialog(const QString& dialog, const ToolContext& context,
                          QWidget* parent) const {
        const auto it = dialogs_.find(dialog);
        return it == dialogs_.end() ? nullptr : (*it)(context, parent);
    }

    // The window that shows the rows of a table (see ShowRecord.h).
    void showsRowsOf(const Table& table, const char* window) {
        showing_.insert(table.text(), QLatin1String(window));
    }
    // Empty for a table no window shows.
    QString windowShowing(const QString& table) const { return showing_.value(table); }

    // What a feature has planned for the user's day (the welcome page).
    void addAgenda(AgendaSource source) { agenda_ << std::move(source); }
    const QList<AgendaSource>& agendaSources() const { return agenda_; }

private:
    QHash<QString, Factory> factories_;
    QHash<QString, QString> showing_;
    QHash<QString, DialogFactory> dialogs_;
    QList<AgendaSource> agenda_;
};

} // namespace nw
