#pragma once

#include "kit/RecordEditor.h"
#include "kit/RecordList.h"

class QComboBox;

namespace nw {

// One contact: name and address, three phones, the other ways to reach
// them, a nickname, and a birthday and anniversary as day and month.
class frmAddAddress : public RecordEditor {
    Q_OBJECT
public:
    explicit frmAddAddress(const ToolContext& context);
    QString& AddressID;

private:
    // A day list and a month list under one label, stored as "day/month".
    void addDayMonth(const QString& label, const Column& column, const char* dayName,
                     const char* monthName);
};

// The contacts in a sortable report: name, e-mail and two phones.
class frmAddressBook : public RecordListWindow {
    Q_OBJECT
public:
    explicit frmAddressBook(const ToolContext& context);
    void LoadAdd() { Load(); }

protected:
    RecordRow rowFor(const Record& row) const override;
    RecordEditor* createEditor() override { return new frmAddAddress(context()); }

private:
    // A vCard file's contacts added to the list, with a report of what
    // could not be kept; and the list written as one.
    void importContacts();
    void exportContacts();
};

} // namespace nw
