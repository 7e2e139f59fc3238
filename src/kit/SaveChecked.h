#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace nw {

enum class SaveOutcome {
    Saved,
    TakeTheirs, // nothing saved: the window shows what is stored now
    Cancelled,  // nothing saved: the window keeps what was typed
    Failed,     // nothing saved, and the user was told why
};

// Runs `save`, which writes a row or page naming `seen`, the version its
// window read. When another computer changed it since, asks "Changed on
// another computer since you opened it": Keep Mine writes again over that
// change, Take Theirs and Cancel write nothing. Any other failure is
// reported as `failure` and the reason. Nothing escapes. `matters`, when
// given, says whether the change is one to ask about: false writes again
// without asking (it touched nothing the save writes).
SaveOutcome saveChecked(QWidget* parent, const QString& failure, qint64& seen,
                        const std::function<void()>& save,
                        const std::function<bool()>& matters = {});

enum class ChangedAnswer { KeepMine, TakeTheirs, Cancel };

// The question itself, for a window that weighs the change first.
ChangedAnswer askChangedElsewhere(QWidget* parent);

} // namespace nw
