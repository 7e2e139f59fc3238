#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

class QComboBox;
class QLineEdit;
class QDateEdit;

namespace nw {

class UpDown;

// One task: what, how far along, by when; saving it also sets the one-time
// reminder that announces its due moment.
class frmAddToDo : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddToDo(const ToolContext& context);
    QString& TaskID;

protected:
    void loadRecord(const Record& row) override;
    bool validate() override;
    Versioned<qint64> saveRecord(qint64 id, const Fields& fields, qint64 seen) override;

private:
    void stateChosen(int index);
    void percentTyped(const QString& text);

    QLineEdit* txtTitle = nullptr;
    QLineEdit* txtCent = nullptr;
    UpDown* UDCent = nullptr;
    QComboBox* cboState = nullptr;
    bool loading_ = false;
};

// The user's tasks with priority, progress and due moment.
class frmToDo : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmToDo(const ToolContext& context);
    void LoadToDo() { Load(); }
    // Import… and Export…: calendar files (iCalendar).
    void Import();
    void Export();

protected:
    RecordRow rowFor(const Record& row) const override;
    void arrange(QList<RecordRow>& rows) const override;
    RecordEditor* createEditor() override { return new frmAddToDo(context()); }
    void deleteRow(qint64 id) override;
};

} // namespace nw
