/*
 * Polls the database once a second through fileIntact. On the first failure it stops the timer and
 * warns once with the file's native path. If the person agrees, it runs the usual backup through
 * guarded with its failure text. Every later call just returns false.
 */
#include "shell/DataFileWatch.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "desktop/Dialogs.h"
#include "shell/BackupDialog.h"

#include <QDir>

namespace nw {

DataFileWatch::DataFileWatch(Database& db, Window window, QObject* parent)
    : QObject(parent), db_(db), window_(std::move(window)), timer_(new Timer(this)) {
    timer_->setInterval(1000);
    connect(timer_, &Timer::timeout, this, [this] { check(); });
    timer_->start();
}

bool DataFileWatch::check() {
    if (db_.fileIntact())
        return true;
    if (told_)
        return false;
    // Once: the program cannot save any more, the person knows what to do.
    told_ = true;
    timer_->stop();
    // The window supplier may be empty, which gives the message no owner.
    QWidget* parent = window_ ? window_() : nullptr;
    const auto answer = Dialogs::message(
        parent, QMessageBox::Warning,
        QStringLiteral("The database file %1 has been removed or replaced while Nookwell was "
                       "running.\n\nNothing you save from now on can be kept. Nookwell still "
                       "holds all your data: save a backup copy now?\n\nAfterwards, put the copy "
                       "back as %1 and start Nookwell again.")
            .arg(QDir::toNativeSeparators(db_.path())),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        guarded(parent, QStringLiteral("The backup failed."), [&] { backupDatabase(parent, db_); });
    return false;
}

} // namespace nw
