/*
 * Builds the alarm options dialog from the stored settings of the session's user and writes them
 * back on OK. The constructor reads each setting into its widget, lays the widgets out as a form
 * above a right-aligned OK/Cancel row, and wires OK to Save and Cancel to reject. Save writes
 * every widget's value for the same user. On failure it reports the error and leaves the dialog
 * open with the choices intact; otherwise it closes the dialog and asks the context to reload
 * alarms.
 */
#include "reminders/frmOptions.h"

#include "data/Session.h"
#include "data/Settings.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "kit/ToolContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace nw {

namespace {

// Only 60 gets a caption of its own; any other count reads as minutes, so 15 shows "15 minutes"
// and 120 shows "120 minutes".
QString snoozeCaption(int minutes) {
    return minutes == 60 ? frmOptions::tr("1 hour") : frmOptions::tr("%1 minutes").arg(minutes);
}

} // namespace

frmOptions::frmOptions(const ToolContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(tr("Options"));
    const qint64 user = context_.session.userId();

    chkNotifications = new QCheckBox(tr("Show desktop &notifications"), this);
    chkNotifications->setObjectName(QStringLiteral("chkNotifications"));
    chkNotifications->setToolTip(tr("A ringing alarm also appears among the desktop's "
                                    "notifications."));
    chkNotifications->setChecked(Settings::alarmNotifications(user));
    chkChime = new QCheckBox(tr("Play the &chime"), this);
    chkChime->setObjectName(QStringLiteral("chkChime"));
    chkChime->setToolTip(tr("A ringing alarm is heard as well as seen."));
    chkChime->setChecked(Settings::alarmChime(user));

    cboSnooze = new QComboBox(this);
    cboSnooze->setObjectName(QStringLiteral("cboSnooze"));
    for (int minutes : Settings::snoozeChoices())
        cboSnooze->addItem(snoozeCaption(minutes), minutes);
    // findData gives -1 when the stored snooze length is not among the choices; std::max turns
    // that into index 0, so the first choice is shown instead of no selection.
    cboSnooze->setCurrentIndex(std::max(cboSnooze->findData(Settings::snoozeMinutes(user)), 0));

    tmeBirthdays = new QTimeEdit(this);
    tmeBirthdays->setObjectName(QStringLiteral("tmeBirthdays"));
    // The time is displayed in the system locale's short format rather than a fixed pattern.
    tmeBirthdays->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
    tmeBirthdays->setTime(Settings::birthdayTime(user));
    tmeBirthdays->setToolTip(tr("When the alarm of a contact's birthday or anniversary rings "
                                "on the day."));

    cmdOK = makeButton("cmdOK", tr("OK"), this);
    cmdCancel = makeButton("cmdCancel", tr("Cancel"), this);
    cmdOK->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(chkNotifications);
    form->addRow(chkChime);
    form->addRow(captionFor(tr("&Snooze for :"), cboSnooze, this), cboSnooze);
    form->addRow(captionFor(tr("&Birthdays ring at :"), tmeBirthdays, this), tmeBirthdays);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    form->setVerticalSpacing(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addLayout(form);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::Save);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    chkNotifications->setFocus();
}

bool frmOptions::Save() {
    const qint64 user = context_.session.userId();
    // Each is tried, so that one store's failure does not lose the others.
    bool stored = Settings::setAlarmNotifications(user, chkNotifications->isChecked());
    // The call comes before `&& stored`, so it runs even after an earlier write failed; with the
    // operands swapped, short-circuiting would skip every write after the first failure.
    stored = Settings::setAlarmChime(user, chkChime->isChecked()) && stored;
    stored = Settings::setSnoozeMinutes(user, cboSnooze->currentData().toInt()) && stored;
    stored = Settings::setBirthdayTime(user, tmeBirthdays->time()) && stored;
    if (!stored) {
        Dialogs::error(this, tr("The options could not be stored. Please try again."));
        return false;
    }
    // The dialog is accepted only after all four writes succeeded; the alarms are reloaded after
    // it closes, and only when the context supplies a reload callback.
    accept();
    // The birthdays' hour and the rest apply to today's alarms at once.
    if (context_.LoadAlarms)
        context_.LoadAlarms();
    return true;
}

} // namespace nw
