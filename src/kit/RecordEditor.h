#pragma once

#include "core/Records.h"
#include "kit/ToolContext.h"

#include <QDialog>
#include <QList>
#include <QSize>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace nw {

// What sets one record editor apart from the others.
struct EditorDesign {
    const char* name; // class and object name, "frmAddBusiness"
    QString caption;  // window title
    QSize twips;      // fixed size

    enum class Buttons {
        SaveClose,      // "Save" then "Close" along the bottom right
        CloseSave,      // "Close" left of "Save"
        SaveOnly,       // no "Close": the window's own close button
        SaveAboveClose, // a column at the right: "Save" over "Close"
        None,           // saves when it is closed
    };
    Buttons buttons = Buttons::SaveClose;
    bool centred = true;
};

// The modal editor of one row: a fixed dialog owned by the main window, a
// white band at its left with two pictures, the fields, and its buttons.
// It edits the row whose ID the opener puts in idText() (empty: a new row);
// a successful save empties it, tells the list (saved()) and closes.
class RecordEditor : public QDialog {
    Q_OBJECT
public:
    RecordEditor(const EditorDesign& design, const Table& table, const ToolContext& context);

    // The member `<Thing>ID` of each editor: the row's ID as decimal text.
    QString& idText() { return id_; }

    // Fills the fields from the row (nothing for a new one) and shows the
    // editor modally; returns when it has closed.
    void open(const QString& id);

Q_SIGNALS:
    void saved(qint64 id);

protected:
    // A one-line box and a light-yellow multi-line box, each bound to a
    // column: loaded and saved without more code.
    QLineEdit* addLine(const char* name, const QString& label, const Column& column);
    QPlainTextEdit* addText(const char* name, const QString& label, const Column& column);
    // A field of the member's own, loaded and saved by its overrides.
    void addField(const QString& label, QWidget* field, int stretch = 0);
    QGridLayout* fields() const { return grid_; }

    // Member hooks, all with sensible defaults.
    virtual void loadRecord(const Record& row);
    virtual Fields fieldsToSave() const;
    // False (after telling the user) keeps the editor open.
    virtual bool validate() { return true; }
    // Writes the row; returns its ID. Runs inside one transaction, so a
    // member that writes more rows saves them all or none.
    virtual qint64 saveRecord(qint64 id, const Fields& fields);

    const ToolContext& context() const { return context_; }
    const Table& table() const { return table_; }

    // "Save": writes, empties the ID, reloads the list and closes. A failed
    // write keeps the editor open with what was typed.
    bool Save();

    // Escape and the window's close button: "Close".
    void reject() override;

private:
    struct Binding {
        QWidget* widget;
        Column column;
    };

    void buildButtons(QWidget* right);
    void loadRow();

    EditorDesign design_;
    const Table& table_;
    const ToolContext& context_;
    QString id_;
    QGridLayout* grid_ = nullptr;
    QList<Binding> bindings_;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    bool saving_ = false;
};

} // namespace nw
