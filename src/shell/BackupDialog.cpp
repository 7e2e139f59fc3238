#include "shell/BackupDialog.h"

#include "core/Backup.h"
#include "core/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QWidget>

namespace nw {

void backupDatabase(QWidget* parent, Database& db) {
    const QString target = Dialogs::saveFileName(
        parent, QStringLiteral("Backup"), QDir::homePath() + QStringLiteral("/Data.mdb"),
        QStringLiteral("MS Access Files (*.MDB *.mdb);;All Files (*)"));
    if (target.isEmpty())
        return;

    Backup backup(db, target);
    // Only a copy that takes a while shows its progress.
    QProgressDialog progress(QStringLiteral("Copying your database..."), QStringLiteral("Cancel"),
                             0, 100, parent ? parent->window() : nullptr);
    progress.setObjectName(QStringLiteral("backupProgress"));
    progress.setWindowTitle(QStringLiteral("Nookwell"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(700);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    backup.setProgress([&progress](qint64 done, qint64 total) {
        // Pages of a huge database would not fit an int; show per cent.
        progress.setValue(total > 0 ? int(done * 100 / total) : 100);
        return !progress.wasCanceled();
    });
    const bool saved = backup.run();
    progress.close();

    const QString where = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    if (saved)
        Dialogs::information(parent, QStringLiteral("The backup was saved to %1.").arg(where));
    else if (!backup.wasCancelled())
        Dialogs::error(parent, QStringLiteral("The backup could not be saved to %1.\n\n%2")
                                   .arg(where, backup.errorString()));
}

} // namespace nw
