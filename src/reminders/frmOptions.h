#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTimeEdit;

namespace nw {

struct ToolContext;

// File → Options…: how the current user's alarms ring (the desktop's
// notifications, the chime, how long a snooze lasts, the hour birthdays
// ring at). OK stores them for the user; a failed write says so and keeps
// the dialog open with what was chosen.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    frmOptions(const ToolContext& context, QWidget* parent = nullptr);

    // Stores the choices; true when all were stored (the dialog then closes).
    bool Save();

private:
    const ToolContext& context_;
    QCheckBox* chkNotifications = nullptr;
    QCheckBox* chkChime = nullptr;
    QComboBox* cboSnooze = nullptr;
    QTimeEdit* tmeBirthdays = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace nw
