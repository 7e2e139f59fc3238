#pragma once

#include <QString>
#include <QTextDocument>

#include <memory>

class QAbstractItemView;

namespace nw {

// A tool window that File → Print can put on paper. It hands over what it
// shows now (typed, unsaved text included) as a document of its own: the
// printer lays that out on pages while the window stays as it is, and the
// frame needs to know nothing of the window's controls.
class Printable {
public:
    virtual ~Printable() = default;
    // Whether the window ever prints: asked each time the File menu shows,
    // so it must be cheap. The vault says no: passwords stay off paper.
    virtual bool canPrint() const { return true; }
    // The window as shown, ready for QTextDocument::print; nullptr when it
    // shows nothing to print just now (no page open).
    virtual std::unique_ptr<QTextDocument> printout() const = 0;
};

// A list as it is shown: `heading`, then a table of the view's shown
// columns in their shown order (the header row bold, repeated on each
// page) and its rows in the order the view shows them, each cell's text as
// shown. An icon view prints its item texts as one column.
std::unique_ptr<QTextDocument> listPrintout(const QString& heading, const QAbstractItemView& view);

// A printout's heading: its own block, large and bold.
void addPrintHeading(QTextDocument& doc, const QString& text);

} // namespace nw
