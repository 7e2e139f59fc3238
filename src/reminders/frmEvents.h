#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace nw {

// One reminder: when it rings, how it repeats and what it says.
class frmAddEvent : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddEvent(const ToolContext& context);
    QString& AlarmID;

protected:
    void loadRecord(const Record& row) override;
    Fields fieldsToSave() const override;
    bool validate() override;

private:
    void kindChosen(int index);
    void wholeDayChosen();

    QComboBox* cboAlarmType = nullptr;
    QLabel* lblPeriod = nullptr;
    QLineEdit* txtPeriod = nullptr;
    QLabel* lblPeriodType = nullptr;
    QLabel* lblTime = nullptr;
    QLineEdit* txtTime = nullptr;
    QCheckBox* chkWholeDay = nullptr;
};

// Every reminder of the user: birthdays, holidays, the due dates of tasks.
class frmEvents : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmEvents(const ToolContext& context);
    void LoadEvents() { Load(); }
    // Import… and Export…: calendar files (iCalendar).
    void Import();
    void Export();

protected:
    RecordRow rowFor(const Record& row) const override;
    // The contacts' birthdays and anniversaries after the reminders.
    void arrange(QList<RecordRow>& rows) const override;
    bool isOwnRow(qint64 id) const override { return id > 0; }
    void showElsewhere(qint64 id) override;
    void deleteRow(qint64 id) override;
    RecordEditor* createEditor() override { return new frmAddEvent(context()); }
};

} // namespace nw
