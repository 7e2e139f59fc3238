#include "kit/SaveChecked.h"

#include "desktop/Dialogs.h"
#include "data/Records.h"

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

SaveOutcome saveChecked(QWidget* parent, const QString& failure, qint64& seen,
                        const std::function<void()>& save, const std::function<bool()>& matters) {
    for (;;) {
        std::optional<qint64> now;
        const bool saved = guarded(parent, failure, [&] {
            try {
                save();
            } catch (const RowChanged& changed) {
                now = changed.now();
            }
        });
        if (!saved)
            return SaveOutcome::Failed;
        if (!now)
            return SaveOutcome::Saved;
        if (*now == seen) {
            // Refused at the very version it was written for: not a change
            // elsewhere, so asking again would go round for ever.
            Dialogs::error(parent, failure);
            return SaveOutcome::Failed;
        }
        if (matters && !matters()) {
            seen = *now;
            continue;
        }
        switch (askChangedElsewhere(parent)) {
        case ChangedAnswer::KeepMine:
            seen = *now; // and again: asked anew if it changed once more
            break;
        case ChangedAnswer::TakeTheirs:
            return SaveOutcome::TakeTheirs;
        case ChangedAnswer::Cancel:
            return SaveOutcome::Cancelled;
        }
    }
}

} // namespace nw
