#pragma once

#include "data/Records.h"
#include "kit/Printable.h"
#include "kit/ShowRecord.h"
#include "kit/SortKeys.h"
#include "kit/ToolContext.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QAction;
class QMenu;
class QModelIndex;

namespace nw {

class RecordEditor;
class RecordModel;
class TitleLabel;

// One column of a list in report view.
struct ListColumnDesign {
    QString header;
    int share;               // per cent of the list's width
    QString headerIcon = {}; // the header's own picture (":/icons/<key>.svg"), if any
    SortKind kind = SortKind::Text;
};

// What sets one record list window apart from the others.
struct RecordListDesign {
    const char* name;     // class and object name, "frmBusiness"
    QString caption;      // window caption, "Business Data"
    QString title;        // the title label, " Business Data"
    const char* list;     // "lstBusiness"
    const char* menu;     // "mnuBusiness"
    QStringList commands; // captions of mnuAdd, mnuEdit, mnuDelete
    const Table* table;
    // The columns the list shows (the ID comes with them): nothing else of
    // a row is read to fill it.
    Columns reads = {};
    Order order = {}; // as read; empty: as the database returns them
    // Icon view: the one picture of every item. Report view: the columns.
    QString icon = {};
    QList<ListColumnDesign> columns = {};
    // A header click sorts by that column, flipping the one direction.
    bool sortable = false;
    // The column sorted by when the window opens; -1: as read.
    int sortColumn = 0;
    QString help = {}; // quick help of the list
    bool doubleClickEdits = true;
    // A pane beside the list (a preview): the list's share of the width.
    int listShare = 100;
    // Saving or deleting a row changes today's alarms.
    bool changesAlarms = false;
    // The list is read again whenever the editor closes, saved or not.
    bool reloadsAfterEditor = false;
};

// One row as the list shows it.
struct RecordRow {
    qint64 id = 0;
    QStringList cells;  // the item's text, or one text per column
    bool bold = false;  // the item (its first cell) in bold
    QColor colour = {}; // and in this colour
    QString icon = {};  // the row's own picture, instead of the list's
    // What a column sorts by when it is not what it shows (a stored time
    // shown in the locale's form); empty: the cells.
    QStringList sortCells = {};
};

} // namespace nw

Q_DECLARE_TYPEINFO(nw::RecordRow, Q_RELOCATABLE_TYPE);

namespace nw {

// Column widths for a report view `width` wide: each its share of it.
QList<int> columnWidths(int width, const QList<int>& shares);

// A window that lists the current user's rows of one table, with Add, Edit
// and Delete on a popup menu and a modal editor for one row at a time.
// Members describe themselves (RecordListDesign), say how a row is shown
// (rowFor) and which editor edits it (createEditor). It prints the list as
// it shows it.
class RecordListWindow : public QWidget, public ShowsRecords, public Printable {
    Q_OBJECT
public:
    RecordListWindow(const RecordListDesign& design, const ToolContext& context,
                     QWidget* parent = nullptr);
    ~RecordListWindow() override;

    // Fills the list from the database (each member's `Load…`). The
    // selected record stays selected, wherever it moves.
    void Load();

    // The ID of the selected row; 0 when no row is selected.
    qint64 selectedId() const;
    // Selects the row of record `id` and shows it; nothing when it is not
    // listed.
    void selectId(qint64 id);

    void Add();
    void Edit();
    void Delete();

    // Selects the record and opens its editor once the caller is done.
    RecordShown showRecord(const RecordRef& record) override;

    // The window's title, then the shown columns and rows in their order.
    std::unique_ptr<QTextDocument> printout() const override;

Q_SIGNALS:
    // After every load, and after a delete removed its row.
    void listChanged();
    // The selected record changed; 0: none.
    void selectionMoved(qint64 id);

protected:
    // `row` holds the ID and the design's `reads`.
    virtual RecordRow rowFor(const Record& row) const = 0;
    // A new editor for one showing; the window deletes it afterwards.
    virtual RecordEditor* createEditor() = 0;
    // Deletes the row; a member with dependent rows overrides it (the
    // window runs it inside one transaction).
    virtual void deleteRow(qint64 id);
    // Puts the rows as read in the order the list holds them before any
    // header sorts them (and ties keep); by default as the database gave them.
    virtual void arrange(QList<RecordRow>& rows) const { Q_UNUSED(rows) }
    // The selected record changed (0: none), after the list shows it.
    virtual void recordChosen(qint64 id) { Q_UNUSED(id) }
    // A row arrange() added from elsewhere: shown, never edited or deleted
    // here; Edit shows it where it is kept (showElsewhere).
    virtual bool isOwnRow(qint64 id) const {
        Q_UNUSED(id)
        return true;
    }
    virtual void showElsewhere(qint64 id) { Q_UNUSED(id) }

    // The pane beside the list (design.listShare below 100).
    void setPane(QWidget* pane);

    const ToolContext& context() const { return context_; }
    const RecordListDesign& design() const { return design_; }
    QAbstractItemView* view() const { return view_; }
    QMenu* popupMenu() const { return menu_; }

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void sortBy(int column);
    void openEditor(const QString& id);
    void showHint();
    void selectionChanged();

    RecordListDesign design_;
    const ToolContext& context_;
    TitleLabel* lblTitle = nullptr;
    QAbstractItemView* view_ = nullptr;
    RecordModel* model_ = nullptr;
    QWidget* pane_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    int sortColumn_ = 0;
    bool descending_ = false;
    qint64 chosen_ = 0;
};

} // namespace nw
