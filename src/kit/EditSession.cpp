#include "kit/EditSession.h"

#include "data/Records.h"
#include "desktop/Dialogs.h"

#include <optional>

namespace nw {

ChangedAnswer askChangedElsewhere(QWidget* parent) {
    MessageRequest request;
    request.parent = parent;
    request.icon = QMessageBox::Warning;
    request.text = QStringLiteral("Changed on another computer since you opened it\n\n"
                                  "Keep Mine saves what is here over that change; Take Theirs "
                                  "shows what was saved there.");
    // Yes comes first: when nobody can be asked, what was typed is kept.
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    request.buttonTexts = {{QMessageBox::Yes, QStringLiteral("&Keep Mine")},
                           {QMessageBox::No, QStringLiteral("&Take Theirs")}};
    switch (Dialogs::message(request)) {
    case QMessageBox::Yes:
        return ChangedAnswer::KeepMine;
    case QMessageBox::No:
        return ChangedAnswer::TakeTheirs;
    default:
        return ChangedAnswer::Cancel;
    }
}

SaveOutcome EditSessionBase::run(const QString& failure, const Write& write,
                                 const Matters& matters) {
    for (;;) {
        std::optional<qint64> now;
        std::optional<qint64> written;
        const bool saved = guarded(parent_, failure, [&] {
            try {
                written = write(version_);
            } catch (const RowChanged& changed) {
                now = changed.now();
            }
        });
        if (!saved)
            return SaveOutcome::Failed;
        if (written) {
            version_ = *written;
            return SaveOutcome::Saved;
        }
        if (*now == version_) {
            // Refused at the very version it was written for: not a change
            // elsewhere, so asking again would go round for ever.
            Dialogs::error(parent_, failure);
            return SaveOutcome::Failed;
        }
        if (matters && !matters()) {
            version_ = *now;
            continue;
        }
        switch (askChangedElsewhere(parent_)) {
        case ChangedAnswer::KeepMine:
            version_ = *now; // and again: asked anew if it changed once more
            break;
        case ChangedAnswer::TakeTheirs:
            if (reread_)
                reread_();
            return SaveOutcome::TakeTheirs;
        case ChangedAnswer::Cancel:
            return SaveOutcome::Cancelled;
        }
    }
}

} // namespace nw
