#pragma once

#include "data/Records.h"
#include "kit/EditSession.h"
#include "kit/ToolContext.h"
#include "kit/Leavable.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace nw {

class PictureField;
class SecretBox;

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
    // A save changes today's alarms.
    bool changesAlarms = false;
};

// How one column is shown in a control and read back: `load` puts the
// stored value into the control as well as it can, `read` gives the value
// to store. A field the user leaves as loaded is not written: it keeps
// what is stored (NULL, or a value the control cannot show). `problem`
// says why what was typed cannot be stored (empty: it can).
struct Binding {
    Column column;
    QWidget* widget;
    std::function<void(const QVariant& stored)> load;
    std::function<QVariant()> read;
    std::function<QString()> problem = {};
};

// How a combo box over a fixed list stores its choice.
enum class ComboStores { Index, Text };

// The modal editor of one row: a fixed dialog owned by the main window, a
// white band at its left with two pictures, the fields, and its buttons.
// It edits the row whose ID the opener puts in idText() (empty: a new row);
// a successful save empties it, tells the list (saved()) and closes.
//
// Every way out goes through leave(): an editor without buttons saves
// however it is closed; one with "Save" and "Close" asks "Save changes?"
// when something changed and the way out is not its own "Close".
class RecordEditor : public QDialog, public Leavable {
    Q_OBJECT
public:
    RecordEditor(const EditorDesign& design, const Table& table, const ToolContext& context);
    ~RecordEditor() override;

    // The member `<Thing>ID` of each editor: the row's ID as decimal text.
    QString& idText() { return id_; }

    // Fills the fields from the row (nothing for a new one) and shows the
    // editor modally; returns when it has closed.
    void open(const QString& id);

    // Whether anything changed since the fields were loaded or saved.
    bool isModified() const;

    bool leave(Leaving how) override;
    // Each changed field's text under its label (passwords left out).
    QString unsavedText() const override;

Q_SIGNALS:
    // After the save was committed.
    void saved(qint64 id);

protected:
    // The member's own widget beside a field, on its line (a button);
    // `beside` makes it in `line`.
    using Beside = std::function<QWidget*(QWidget* line)>;

    // Fields bound to a column, loaded and saved without more code. Each is
    // named by its label (without the colon) on the accessibility bus.
    QLineEdit* addLine(const char* name, const QString& label, const Column& column,
                       const Beside& beside = {});
    // A short box, `chars` digits wide, with the member's own widget after
    // it on the same line (a unit, arrows), which `after` makes in `line`.
    QLineEdit* addShortLine(const char* name, const QString& label, const Column& column, int chars,
                            const std::function<QWidget*(QLineEdit* box, QWidget* line)>& after);
    // A light-yellow multi-line box.
    QPlainTextEdit* addText(const char* name, const QString& label, const Column& column);
    QComboBox* addCombo(const char* name, const QString& label, const Column& column,
                        const QStringList& items, ComboStores stores);
    // Takes typing as well as the listed entries; stores the text.
    QComboBox* addEditableCombo(const char* name, const QString& label, const Column& column,
                                const QStringList& items);
    // Stores "mm/dd/yyyy"; a new record starts at today.
    QDateEdit* addDate(const char* name, const QString& label, const Column& column);
    // Stores the canonical long time; empty for none. Shows the locale's.
    QLineEdit* addTime(const char* name, const QString& label, const Column& column);
    QSpinBox* addNumber(const char* name, const QString& label, const Column& column, int minimum,
                        int maximum);
    QCheckBox* addCheck(const char* name, const QString& caption, const Column& column);
    // Masked, with a toggle that shows it.
    SecretBox* addSecret(const char* name, const QString& label, const Column& column,
                         const Beside& beside = {});
    // The picture's bytes, kept exactly as they were read or chosen.
    PictureField* addPicture(const char* name, const QString& label, const Column& column);
    // A binding of the member's own control.
    void addBinding(const QString& label, Binding binding, int stretch = 0);
    // A field of the member's own, loaded and saved by its overrides,
    // with the member's widget beside it if `beside` makes one.
    void addField(const QString& label, QWidget* field, int stretch = 0, const Beside& beside = {});

    // Fields added between these two go into a titled frame, in order.
    void beginFrame(const char* name, const QString& title);
    // In a frame: the fields after it stand in a further column, from the
    // frame's top row (several on one line, or two columns side by side).
    void nextColumn();
    void endFrame();
    QGridLayout* fields() const;

    // Member hooks, all with sensible defaults.
    // The columns to read for the row: empty for every declared one.
    virtual Columns columnsToLoad() const { return {}; }
    virtual void loadRecord(const Record& row);
    virtual Fields fieldsToSave() const;
    // False (after telling the user) keeps the editor open.
    virtual bool validate() { return true; }
    // Writes the row naming `seen`, the version read; returns its ID and the
    // version written. Runs inside one transaction, so a member that writes
    // more rows saves them all or none.
    virtual Versioned<qint64> saveRecord(qint64 id, const Fields& fields, qint64 seen);
    // A member with state outside its bindings reports its changes here.
    void setModified(bool modified) { memberModified_ = modified; }

    const ToolContext& context() const { return context_; }
    const Table& table() const { return table_; }

    // "Save": writes, empties the ID, reloads the list and closes. A failed
    // write keeps the editor open with what was typed.
    bool Save();

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildButtons(QWidget* right);
    void putBeside(QWidget* field, const Beside& beside, bool keepWidth);
    void focusInScreenOrder();
    bool loadRow();
    // Whether the stored row differs, in any of `fields`, from what was
    // loaded (or cannot be read).
    bool storedDiffers(qint64 id, const Fields& fields) const;
    void takeSnapshot();
    bool write();
    void finish(bool accepted);

    EditorDesign design_;
    const Table& table_;
    const ToolContext& context_;
    QString id_;
    QGridLayout* grid_ = nullptr;
    QGridLayout* frameGrid_ = nullptr;
    int frameRow_ = 0;
    int frameColumn_ = 0;
    QList<Binding> bindings_;
    QVariantList snapshot_;
    // The row by ID, with the stored value of each binding's column (none
    // for a new record).
    EditSession<qint64, QList<std::optional<QVariant>>> session_;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    bool memberModified_ = false;
    bool finishing_ = false;
    bool focusOrdered_ = false;
};

} // namespace nw
