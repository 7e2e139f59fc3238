/*
 * Defines two record list windows and their editors for tests, built on RecordListWindow and
 * RecordEditor from declarative descriptions. PolicyList shows insurance records in three sortable
 * columns with different sort kinds and loads its rows as soon as it is built; NoteList shows
 * sticky notes in one column and leaves loading to the caller. Each list turns a record into a row
 * through rowFor and makes its editor through createEditor.
 */
#pragma once

// Record lists made for the tests: a report list with a column of each
// sort kind, and sticky notes whose editor has no buttons.
#include "data/Tables.h"
#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace nwtest {

using namespace nw;

namespace In = tbl::Insurance;

// A report list with a column of each kind, sorted by a header click.
class PolicyEditor : public RecordEditor {
public:
    explicit PolicyEditor(const ToolContext& context)
        : RecordEditor({"frmAddPolicy", QStringLiteral("Policy"), QSize(6000, 4000),
                        EditorDesign::Buttons::SaveClose, true, true},
                       In::table, context) {
        // The only field edited is the company, so a policy saved here has no amount or maturity
        // date unless set elsewhere.
        addLine("txtCompany", QStringLiteral("Company :"), In::Company);
    }
};

class PolicyList : public RecordListWindow {
public:
    // The reads order, Company, Amount, MaturityDate, matches both the columns and rowFor's cells;
    // the three column widths add up to 100.
    explicit PolicyList(const ToolContext& context, int listShare = 100)
        : RecordListWindow({.name = "frmPolicies",
                            .caption = QStringLiteral("Policies"),
                            .title = QStringLiteral(" Policies"),
                            .list = "lstPolicies",
                            .menu = "mnuPolicies",
                            .commands = {QStringLiteral("&Add"), QStringLiteral("&Edit"),
                                         QStringLiteral("&Delete")},
                            .table = &In::table,
                            .reads = {In::Company, In::Amount, In::MaturityDate},
                            .columns = {{QStringLiteral("Company"), 40},
                                        {QStringLiteral("Amount"), 30, {}, SortKind::Number},
                                        {QStringLiteral("Matures"), 30, {}, SortKind::Date}},
                            .sortable = true,
                            .listShare = listShare,
                            .changesAlarms = true},
                           context) {
        // Loaded here so the list has rows as soon as it exists; NoteList does not do this.
        Load();
    }

protected:
    // A missing value shows as an empty cell rather than dropping the cell, so each row keeps
    // three cells in column order.
    RecordRow rowFor(const Record& row) const override {
        return {row.id(),
                {row.text(In::Company).value_or(QString()),
                 row.text(In::Amount).value_or(QString()),
                 row.text(In::MaturityDate).value_or(QString())}};
    }
    // A new editor for each call, bound to the list's tool context.
    RecordEditor* createEditor() override { return new PolicyEditor(context()); }
};

// A list whose editor has no buttons and saves however it is closed.
class NoteEditor : public RecordEditor {
public:
    // Buttons::None leaves the editor no Save or Close button.
    explicit NoteEditor(const ToolContext& context)
        : RecordEditor({"frmAddNote", QStringLiteral("Sticky Notes"), QSize(4000, 3000),
                        EditorDesign::Buttons::None},
                       tbl::Notes::table, context) {
        // A text field with an empty label for the note's text.
        addText("txtNote", QString(), tbl::Notes::Note);
    }
};

class NoteList : public RecordListWindow {
public:
    // Unlike PolicyList, no columns, sorting or Load call are given here.
    explicit NoteList(const ToolContext& context)
        : RecordListWindow({.name = "frmStickyNotes",
                            .caption = QStringLiteral("Sticky Notes"),
                            .title = QStringLiteral(" Sticky Notes"),
                            .list = "lstNotes",
                            .menu = "mnuNotes",
                            .commands = {QStringLiteral("&New Note"), QStringLiteral("&Edit Note"),
                                         QStringLiteral("&Delete")},
                            .table = &tbl::Notes::table,
                            .reads = {tbl::Notes::Note}},
                           context) {}

protected:
    // One cell per row: the note's text, or empty when it has none.
    RecordRow rowFor(const Record& row) const override {
        return {row.id(), {row.text(tbl::Notes::Note).value_or(QString())}};
    }
    RecordEditor* createEditor() override { return new NoteEditor(context()); }
};

} // namespace nwtest
