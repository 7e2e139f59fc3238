/*
 * Runs the backup command. For a shared database it first checks that pg_dump is present and asks
 * before dumping. It then asks for a target file, with a filter that fits the kind of database,
 * and runs Backup under a window-modal progress dialog whose Cancel the progress callback reports
 * back. Finally it tells where the copy went or why it failed.
 */
#include "shell/BackupDialog.h"

#include "data/Backup.h"
#include "data/Database.h"
#include "desktop/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QWidget>

namespace nw {

void backupDatabase(QWidget* parent, Database& db) {
    const bool server = db.isShared();
    if (server) {
        // The server's own backup keeps a household's data; a copy for this
        // person is made by it where it is installed.
        if (Backup::serverDumpProgram().isEmpty()) {
            Dialogs::information(parent,
                                 QStringLiteral("Your data is kept on the household server, whose "
                                                "own backup (pg_dump) keeps it. pg_dump is not "
                                                "installed on this computer."));
            return;
        }
        // Any answer but Yes, closing the box included, gives up.
        if (Dialogs::message(parent, QMessageBox::Question,
                             QStringLiteral("Your data is kept on the household server, whose own "
                                            "backup (pg_dump) keeps it. Make one now into a file "
                                            "of your choice?"),
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    const QString target =
        server
            ? Dialogs::saveFileName(parent, QStringLiteral("Backup"),
                                    QDir::homePath() + QStringLiteral("/Nookwell.dump"),
                                    QStringLiteral("Server Backups (*.dump);;All Files (*)"))
            : Dialogs::saveFileName(parent, QStringLiteral("Backup"),
                                    QDir::homePath() + QStringLiteral("/Data.mdb"),
                                    QStringLiteral("MS Access Files (*.MDB *.mdb);;All Files (*)"));
    // An empty name means the file dialog was cancelled.
    if (target.isEmpty())
        return;

    Backup backup(db, target);
    // Only a copy that takes a while shows its progress.
    QProgressDialog progress(QStringLiteral("Copying your database..."), QStringLiteral("Cancel"),
                             0, 100, parent ? parent->window() : nullptr);
    progress.setObjectName(QStringLiteral("backupProgress"));
    progress.setWindowTitle(QStringLiteral("Nookwell"));
    progress.setWindowModality(Qt::WindowModal);
    // Qt shows the dialog only once the copy looks like lasting over 700 ms. With auto close and
    // reset off, reaching 100 neither hides nor rewinds it before the close below.
    progress.setMinimumDuration(700);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // The callback's result tells Backup whether to go on: false once Cancel was pressed.
    backup.setProgress([&progress](qint64 done, qint64 total) {
        // Pages of a huge database would not fit an int; show per cent. A
        // server's dump has no pages to count: it only goes on.
        if (total == 0 && progress.maximum() != 0)
            progress.setRange(0, 0);
        // The product is taken in 64 bits, so 3 000 of 12 000 pages gives 25. With total 0 the
        // range 0..0 makes Qt show a busy bar, and the value stays 0.
        progress.setValue(total > 0 ? int(done * 100 / total) : 0);
        return !progress.wasCanceled();
    });
    const bool saved = backup.run();
    progress.close();

    const QString where = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    // A cancelled copy says nothing. Any other failure shows Backup's own error text under the
    // full native path.
    if (saved)
        Dialogs::information(parent, QStringLiteral("The backup was saved to %1.").arg(where));
    else if (!backup.wasCancelled())
        Dialogs::error(parent, QStringLiteral("The backup could not be saved to %1.\n\n%2")
                                   .arg(where, backup.errorString()));
}

} // namespace nw
