#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace nw {

class Database;
class Timer;

// Notices at once when the database file is removed or replaced while the
// program runs (its folder deleted, another file copied over it). The open
// connection still holds every row, so the person is told and offered a
// backup, which then saves everything.
class DataFileWatch : public QObject {
    Q_OBJECT
public:
    using Window = std::function<QWidget*()>;
    DataFileWatch(Database& db, Window window, QObject* parent = nullptr);

    // Looks once; true when the file is still the one opened.
    bool check();

private:
    Database& db_;
    Window window_;
    Timer* timer_;
    bool told_ = false;
};

} // namespace nw
