#pragma once

#include <QString>

class QWidget;

namespace nw {

// How a window is being left. Whatever the way, typed text is saved or the
// user is asked first.
enum class Leaving {
    Own,    // the window's own "Close": the user chose not to save
    Window, // Escape, the title bar's close button, another day or item
    Switch, // the side bar opens another tool
    Exit,   // "Exit Nookwell", or the desktop session ends and may ask
    Quit,   // the program ends and nobody can be asked: save what can be
    Gone,   // the account was removed elsewhere: nothing can be saved or asked
};

// A window that holds typed work: an editor, a page.
class Leavable {
public:
    virtual ~Leavable() = default;
    // Saves, asks or discards as the window's rule says; false when the
    // user chose to stay (or a save failed and the user wants to stay).
    virtual bool leave(Leaving how) = 0;
    // What was typed here and is not saved, as plain text; empty when
    // nothing is (or nothing of it can be shown, a password).
    virtual QString unsavedText() const { return {}; }
};

// Leaves every open editor, the topmost first, then `page`. False as soon
// as one of them stays, or when another modal window (a question, an
// error) is open: it is brought forward to be answered first. Quit leaves
// everything without asking, Gone without saving either.
bool leaveOpenWork(Leaving how, QWidget* page);

// What every open editor and `page` hold unsaved, one after another;
// empty when nothing is.
QString unsavedWork(QWidget* page);

} // namespace nw
