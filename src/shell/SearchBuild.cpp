#include "shell/SearchBuild.h"

#include "core/Database.h"
#include "core/Dialogs.h"
#include "core/SearchIndex.h"

#include <QProgressDialog>

namespace nw {

void fillSearchIndexIfNeeded(Database& db, QWidget* parent) {
    try {
        if (search::isBuilt(db))
            return;
        QProgressDialog progress(QStringLiteral("Preparing the search of your diaries…"), QString(),
                                 0, 0, parent);
        progress.setWindowTitle(QStringLiteral("Nookwell"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(1000);
        progress.setCancelButton(nullptr);
        search::rebuild(db, [&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
    } catch (const DbError& e) {
        Dialogs::error(parent, QStringLiteral("The search index could not be prepared; Nookwell "
                                              "will try again at its next start.\n\n") +
                                   e.message());
    }
}

} // namespace nw
