#pragma once

#include "diaries/export/Export.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace nw {

struct ToolContext;

// File → Export…: the user's writing as a book. What (a diary, one
// folder, the personal pages, everything), the days, the format and the
// file; a failed export keeps every choice for another try.
class frmExport : public QDialog {
    Q_OBJECT
public:
    frmExport(const ToolContext& context, QWidget* parent = nullptr);

    // The export the choices describe.
    book::Request request() const;
    // Writes it, showing its progress with Cancel; true when the book was
    // written (the dialog then closes).
    bool Export();

private:
    void whatChosen();
    void formatChosen();
    void browse();

    const ToolContext& context_;
    QComboBox* cboWhat = nullptr;
    QComboBox* cboFolder = nullptr;
    QCheckBox* chkAllDays = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QDateEdit* dtpTo = nullptr;
    QComboBox* cboFormat = nullptr;
    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace nw
