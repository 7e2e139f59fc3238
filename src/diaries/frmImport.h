#pragma once

#include "exchange/DiaryImport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace nw {

struct ToolContext;

// File → Import…: days written in another program, into the daily diary.
// The folder of their files; a day that has a page already is asked
// about, and a failed or cancelled import stores nothing and keeps the
// folder for another try.
class frmImport : public QDialog {
    Q_OBJECT
public:
    frmImport(const ToolContext& context, QWidget* parent = nullptr);

    QString folder() const;
    // Imports the folder's days, showing its progress with Cancel, then
    // the report; true when they were stored (the dialog then closes).
    bool Import();

private:
    void browse();
    std::optional<exchange::ClashAnswer> askClash(const QDate& day);

    const ToolContext& context_;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace nw
