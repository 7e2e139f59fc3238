#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

namespace nw {

// A bare yellow pad: closing it, however, keeps the note; a note emptied of
// text is deleted, a new one left blank is not made.
class frmAddNote : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddNote(const ToolContext& context);
    QString& NoteID;

protected:
    Versioned<qint64> saveRecord(qint64 id, const Fields& fields, qint64 seen) override;

private:
    QString typed() const;
};

class frmStickyNotes : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmStickyNotes(const ToolContext& context);
    void LoadNotes() { Load(); }

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddNote(context()); }
};

} // namespace nw
