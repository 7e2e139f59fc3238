#pragma once

#include "core/Records.h"
#include "kit/ToolContext.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractItemView;
class QAction;
class QLabel;
class QMenu;

namespace nw {

class RecordEditor;
class RecordModel;

// One column of a list in report view.
struct ListColumnDesign {
    QString header;
    int share;               // per cent of the list's width
    QString headerIcon = {}; // the header's own picture (":/icons/<key>.svg"), if any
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
    Order order = {}; // as read; empty: as the database returns them
    // Icon view: the one picture of every item. Report view: the columns.
    QString icon = {};
    QList<ListColumnDesign> columns = {};
    // A header click sorts by that column, flipping the one direction.
    bool sortable = false;
    QString help = {}; // quick help of the list
    bool doubleClickEdits = true;
};

// One row as the list shows it.
struct RecordRow {
    qint64 id = 0;
    QStringList cells; // the item's text, or one text per column
    bool bold = false;
    QColor colour = {};
};

// Column widths for a report view `width` wide: each its share of it.
QList<int> columnWidths(int width, const QList<int>& shares);

// A window that lists the current user's rows of one table, with Add, Edit
// and Delete on a popup menu and a modal editor for one row at a time.
// Members describe themselves (RecordListDesign), say how a row is shown
// (rowFor) and which editor edits it (createEditor).
class RecordListWindow : public QWidget {
    Q_OBJECT
public:
    RecordListWindow(const RecordListDesign& design, const ToolContext& context,
                     QWidget* parent = nullptr);
    ~RecordListWindow() override;

    // Fills the list from the database (each member's `Load…`).
    void Load();

    // The ID of the selected row; 0 when no row is selected.
    qint64 selectedId() const;

    void Add();
    void Edit();
    void Delete();

Q_SIGNALS:
    // After every load, and after a delete removed its row.
    void listChanged();

protected:
    virtual RecordRow rowFor(const Record& row) const = 0;
    // A new editor for one showing; the window deletes it afterwards.
    virtual RecordEditor* createEditor() = 0;
    // Reads the rows; a member that reads more than one table overrides it.
    virtual QList<Record> readRows() const;
    // Deletes the row; a member with dependent rows overrides it (the
    // window runs it inside one transaction).
    virtual void deleteRow(qint64 id);

    const ToolContext& context() const { return context_; }
    const RecordListDesign& design() const { return design_; }
    QAbstractItemView* view() const { return view_; }
    QMenu* popupMenu() const { return menu_; }

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenu(const QPoint& global);
    void fitColumns();
    void sortBy(int column);
    void openEditor(const QString& id);

    RecordListDesign design_;
    const ToolContext& context_;
    QLabel* lblTitle = nullptr;
    QAbstractItemView* view_ = nullptr;
    RecordModel* model_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;
    int sortColumn_ = 0;
    bool descending_ = false;
};

} // namespace nw
