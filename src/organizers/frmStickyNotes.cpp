#include "organizers/frmStickyNotes.h"

#include "data/Session.h"
#include "kit/WindowNames.h"

#include <QPlainTextEdit>

namespace nw {

namespace N = tbl::Notes;

namespace {

RecordListDesign notesList() {
    return {
        .name = windows::frmStickyNotes,
        .caption = QStringLiteral("Sticky Notes"),
        .title = QStringLiteral(" Sticky Notes"),
        .list = "lstNotes",
        .menu = "mnuNotes",
        .commands = {QStringLiteral("&New Note"), QStringLiteral("&Edit Note"),
                     QStringLiteral("&Delete")},
        .table = &N::table,
        .reads = {N::Note},
        .icon = QStringLiteral(":/icons/note.svg"),
        .help = QStringLiteral("Keep Fast Notes. Right Click to Add/Edit/Delete Notes."),
    };
}

// Only the space counts as blank: a note of line breaks or tabs is text.
bool blank(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

frmAddNote::frmAddNote(const ToolContext& context)
    : RecordEditor({"frmAddNote", QStringLiteral("Sticky Notes"), QSize(6870, 3780),
                    EditorDesign::Buttons::None},
                   N::table, context),
      NoteID(idText()) {
    QPlainTextEdit* txtNote = addText("txtNote", QString(), N::Note);
    txtNote->setAccessibleName(QStringLiteral("Note"));
}

QString frmAddNote::typed() const {
    return findChild<QPlainTextEdit*>(QStringLiteral("txtNote"))->toPlainText();
}

Versioned<qint64> frmAddNote::saveRecord(qint64 id, const Fields& fields, qint64 seen) {
    if (!blank(typed())) {
        // Deleted elsewhere while open: the pad's text becomes a new note
        // rather than nowhere to go.
        if (id != 0 && !context().session.data().load(N::table, id, {N::ID}))
            id = 0;
        return RecordEditor::saveRecord(id, fields, seen);
    }
    // Emptied: the note goes. Blank and new: nothing is made.
    if (id != 0)
        context().session.data().remove(N::table, id);
    return {id, seen};
}

frmStickyNotes::frmStickyNotes(const ToolContext& context)
    : RecordListWindow(notesList(), context) {
    LoadNotes();
}

RecordRow frmStickyNotes::rowFor(const Record& row) const {
    return {row.id(), {row.text(N::Note).value_or(QString())}};
}

} // namespace nw
