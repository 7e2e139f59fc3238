/*
 * Fills the search index behind an application-modal progress dialog, either once when
 * search::isBuilt reports it missing or whenever the user asks for a rebuild. Both paths go
 * through build(), which turns a DbError into an error box with the path's own failure text
 * followed by the error's message.
 */
#include "shell/SearchBuild.h"

#include "data/Database.h"
#include "desktop/Dialogs.h"
#include "data/SearchIndex.h"

#include <QProgressDialog>

namespace nw {

namespace {

// One transaction: a failure or a kill leaves the index as it was.
bool build(Database& db, QWidget* parent, const QString& failure) {
    try {
        // The 0..0 range shows a busy bar until the first progress callback sets the real maximum.
        QProgressDialog progress(QStringLiteral("Preparing the search of your diaries…"), QString(),
                                 0, 0, parent);
        progress.setWindowTitle(QStringLiteral("Nookwell"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(1000);
        // With no cancel button the dialog offers no way to stop the fill part way.
        progress.setCancelButton(nullptr);
        search::rebuild(db, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
        return true;
    } catch (const DbError& e) {
        Dialogs::error(parent, failure + QStringLiteral("\n\n") + e.message());
        return false;
    }
}

} // namespace

void fillSearchIndexIfNeeded(Database& db, QWidget* parent) {
    const QString failure = QStringLiteral(
        "The search index could not be prepared; Nookwell will try again at its next start.");
    // The check itself can throw; it is caught apart so that no fill is tried after it fails.
    try {
        if (search::isBuilt(db))
            return;
    } catch (const DbError& e) {
        Dialogs::error(parent, failure + QStringLiteral("\n\n") + e.message());
        return;
    }
    build(db, parent, failure);
}

bool rebuildSearchIndex(Database& db, QWidget* parent) {
    return build(db, parent,
                 QStringLiteral("The search index could not be rebuilt; it is left as it was."));
}

} // namespace nw
