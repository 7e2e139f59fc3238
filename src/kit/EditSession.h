#pragma once

#include "data/Versioned.h"

#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace nw {

enum class SaveOutcome {
    Saved,
    TakeTheirs, // nothing saved: the window shows what is stored now
    Cancelled,  // nothing saved: the window keeps what was typed
    Failed,     // nothing saved, and the user was told why
};

enum class ChangedAnswer { KeepMine, TakeTheirs, Cancel };

// "Changed on another computer since you opened it": Keep Mine, Take
// Theirs or Cancel.
ChangedAnswer askChangedElsewhere(QWidget* parent);

// The part of an edit session that does not depend on what is edited: the
// version read, and the save that asks when another computer changed it.
class EditSessionBase {
public:
    // Writes naming `seen`, the version read; returns the version written.
    // Throws RowChanged when the row has moved on.
    using Write = std::function<qint64(qint64 seen)>;
    // Whether a change made elsewhere is one to ask about.
    using Matters = std::function<bool()>;

    // The version of what was read or last saved (0: no row then).
    qint64 version() const { return version_; }

protected:
    EditSessionBase(QWidget* parent, std::function<void()> reread)
        : parent_(parent), reread_(std::move(reread)) {}
    SaveOutcome run(const QString& failure, const Write& write, const Matters& matters);

    qint64 version_ = 0;

private:
    QWidget* parent_;
    std::function<void()> reread_;
};

// What one window edits: the row or page (`Key`), its version when read and
// its values as read or last saved (`Value`).
//
// save() runs the window's write at that version. When another computer
// changed the row since, it asks (askChangedElsewhere): Keep Mine writes
// again over that change, asked anew if it changes once more; Take Theirs
// writes nothing and calls the window's `reread`, which reads and shows
// what is stored now and opens the session again; Cancel writes nothing.
// A write refused at the very version it named is an error, told once as
// `failure`, as is any other failure. `matters`, when given, says whether
// the change is one to ask about: false writes again without asking (it
// touched nothing the save writes). Nothing escapes.
template <typename Key, typename Value>
class EditSession : public EditSessionBase {
public:
    EditSession(QWidget* parent, std::function<void()> reread)
        : EditSessionBase(parent, std::move(reread)) {}

    void open(const Key& key, Versioned<Value> read) {
        key_ = key;
        loaded_ = std::move(read.value);
        version_ = read.version;
    }
    // Nothing open: no key, no values, no version.
    void close() { open(Key{}, {}); }

    const Key& key() const { return key_; }
    const Value& loaded() const { return loaded_; }

    // `value` is what `write` stores: kept as loaded once it is saved.
    SaveOutcome save(const QString& failure, const Value& value, const Write& write,
                     const Matters& matters = {}) {
        const SaveOutcome outcome = run(failure, write, matters);
        if (outcome == SaveOutcome::Saved)
            loaded_ = value;
        return outcome;
    }

private:
    Key key_{};
    Value loaded_{};
};

} // namespace nw
