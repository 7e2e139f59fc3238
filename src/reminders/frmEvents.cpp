/*
 * Provides the events list window and the editor for one reminder. frmEvents shows the reminders
 * table through RecordListWindow and adds coming birthdays and anniversaries from the contacts as
 * extra rows with negative IDs. It sends those rows to the contact for editing and drops a
 * reminder's snoozes before deleting it; import and export go through the calendar exchange.
 * frmAddEvent lays out its fields in the RecordEditor grid, enables the period only for repeating
 * kinds, and keeps a reminder stored without a time as a whole-day one by saving its time empty.
 */
#include "reminders/frmEvents.h"

#include "data/Clock.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "reminders/store/AlarmStore.h"
#include "data/StoredText.h"
#include "desktop/Dialogs.h"
#include "exchange/Calendar.h"
#include "kit/ExchangeCommands.h"
#include "kit/RecordChanges.h"
#include "kit/WindowNames.h"
#include "reminders/store/ReminderRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace nw {

namespace R = tbl::Reminders;

namespace {

// Columns come from Type, Reminder, Date and Time. The last two sort as dates and times rather
// than as text, using the sortCells that rowFor and arrange fill in.
RecordListDesign eventsList() {
    return {
        .name = windows::frmEvents,
        .caption = QStringLiteral("Events"),
        .title = QStringLiteral(" Alarm/Events"),
        .list = "lstAlarms",
        .menu = "mnuEvents",
        .commands = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
        .table = &R::table,
        .reads = {R::Type, R::Reminder, R::Date, R::Time},
        .columns = {{QStringLiteral("Alarm Type"), 20},
                    {QStringLiteral("Reminder"), 40},
                    {QStringLiteral("Date"), 20, {}, SortKind::Date},
                    {QStringLiteral("Time"), 20, {}, SortKind::Time}},
        .sortable = true,
        .sortColumn = -1, // as the database gives them until a header is clicked
        .help = QStringLiteral("Add Birthdays, Holidays, Aniversary etc Events. To Add/Edit Event "
                               "Right Click on Event List and Select the respective option."),
        .changesAlarms = true,
    };
}

// The caption the editor made for the field in `row` of `grid`.
QLabel* captionIn(QGridLayout* grid, int row, const char* name) {
    // The caption is taken from column 0 of that row. The result is null when the row holds no
    // QLabel, and kindChosen and wholeDayChosen check for that.
    QLayoutItem* item = grid->itemAtPosition(row, 0);
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    if (label)
        label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

frmAddEvent::frmAddEvent(const ToolContext& context)
    : RecordEditor({"frmAddEvent", QStringLiteral("Alarms/Events"), QSize(6600, 4800),
                    EditorDesign::Buttons::SaveClose, true, true},
                   R::table, context),
      AlarmID(idText()) {
    cboAlarmType = addCombo("cboAlarmType", QStringLiteral("Alarm Type :"), R::Type,
                            reminders::kindLabels(), ComboStores::Index);

    // "After Every : [ 1 ] Day(s)": the period box and its unit on one line.
    const int periodRow = fields()->rowCount();
    txtPeriod = addShortLine("txtPeriod", QStringLiteral("After Every :"), R::Period, 6,
                             [this](QLineEdit*, QWidget* line) {
                                 lblPeriodType = new QLabel(QStringLiteral("Year(s)"), line);
                                 lblPeriodType->setObjectName(QStringLiteral("lblPeriodType"));
                                 return lblPeriodType;
                             });
    // A new reminder starts with a period of 0.
    txtPeriod->setText(QStringLiteral("0"));
    lblPeriod = captionIn(fields(), periodRow, "lblPeriod");

    addDate("dtpDate", QStringLiteral("Date : "), R::Date);
    const int timeRow = fields()->rowCount();
    txtTime = addTime("txtTime", QStringLiteral("Time :"), R::Time);
    lblTime = captionIn(fields(), timeRow, "lblTime");
    // A new reminder starts at the current time.
    txtTime->setText(forms::shownTime(Clock::now().time()));

    // Kept for stored whole-day reminders; nothing offers it for new ones.
    chkWholeDay = new QCheckBox(QStringLiteral("Whole Day"), this);
    chkWholeDay->setObjectName(QStringLiteral("chkWholeDay"));
    chkWholeDay->setVisible(false);
    // Ticking or unticking whole day enables or disables the time field through wholeDayChosen.
    connect(chkWholeDay, &QCheckBox::toggled, this, [this] { wholeDayChosen(); });

    addText("txtReminder", QStringLiteral("Reminder :"), R::Reminder);

    connect(cboAlarmType, &QComboBox::currentIndexChanged, this,
            [this](int index) { kindChosen(index); });
    cboAlarmType->setCurrentIndex(reminders::Daily);
    // Called directly as well, because setCurrentIndex emits nothing when the combo already shows
    // that index.
    kindChosen(reminders::Daily);
}

void frmAddEvent::kindChosen(int index) {
    // Only kinds strictly between Once and kKinds repeat; Once, or no choice at all (index -1),
    // disables the period.
    const bool repeats = index > reminders::Once && index < reminders::kKinds;
    for (QWidget* w : {static_cast<QWidget*>(lblPeriod), static_cast<QWidget*>(txtPeriod),
                       static_cast<QWidget*>(lblPeriodType)})
        if (w)
            w->setEnabled(repeats);
    if (repeats)
        lblPeriodType->setText(reminders::unitCaption(index));
}

void frmAddEvent::wholeDayChosen() {
    const bool timed = !chkWholeDay->isChecked();
    txtTime->setEnabled(timed);
    if (lblTime)
        lblTime->setEnabled(timed);
}

void frmAddEvent::loadRecord(const Record& row) {
    RecordEditor::loadRecord(row);
    // A stored reminder without a time is a whole-day one, and stays so.
    const bool wholeDay = row.text(R::Time).value_or(QString()).isEmpty();
    if (wholeDay)
        txtTime->setText(forms::shownTime(Clock::now().time()));
    chkWholeDay->setChecked(wholeDay);
    // Called directly because setChecked emits nothing when the box is already in that state.
    wholeDayChosen();
    // Redone because loading the record may have set the combo without the editor's state
    // following.
    kindChosen(cboAlarmType->currentIndex());
}

Fields frmAddEvent::fieldsToSave() const {
    Fields fields = RecordEditor::fieldsToSave();
    // A whole-day reminder saves Time as an empty string, which loadRecord and rowFor read back as
    // whole day.
    if (chkWholeDay->isChecked())
        for (Field& field : fields)
            if (field.column == R::Time)
                field.value = QString();
    return fields;
}

bool frmAddEvent::validate() {
    // The time is checked only for reminders that are not whole-day.
    if (!chkWholeDay->isChecked() && !forms::timeFromTyped(txtTime->text()).isValid()) {
        Dialogs::error(this, QStringLiteral("Type the time the alarm rings, such as %1 or %2.")
                                 .arg(forms::shownTime(QTime(10, 30)), QStringLiteral("22:30")));
        txtTime->setFocus();
        return false;
    }
    const int kind = cboAlarmType->currentIndex();
    // The period is checked only for repeating kinds. The unit in the message is built from the
    // caption: a caption such as "Year(s)" becomes "years".
    if (kind > reminders::Once && !reminders::wholePeriod(txtPeriod->text())) {
        Dialogs::error(
            this, QStringLiteral("\"After Every\" takes a whole number of %1 from 0 "
                                 "up, such as 1 or 2.")
                      .arg(reminders::unitCaption(kind).remove(QStringLiteral("(s)")).toLower() +
                           QLatin1Char('s')));
        txtPeriod->setFocus();
        txtPeriod->selectAll();
        return false;
    }
    return true;
}

frmEvents::frmEvents(const ToolContext& context) : RecordListWindow(eventsList(), context) {
    // Import and Export are added to the list's popup menu.
    exchanging::addCommands(
        popupMenu(), this, [this] { Import(); }, [this] { Export(); });
    LoadEvents();
}

void frmEvents::Import() {
    exchanging::importFile(
        this, {tr("Import Events"), QString(), exchange::calendarFilter()},
        tr("The calendar could not be imported; nothing of it was stored."),
        [this](const QString& path) {
            return exchange::importCalendar(context().session.data(), exchange::readFile(path),
                                            exchange::asking([this](int count) {
                                                return exchanging::askAddDuplicates(this, count);
                                            }));
        },
        [this] {
            // After an import the list is reloaded, the alarms are reloaded so that new events can
            // ring today, and the to-do table is told of its new rows.
            Load();
            if (context().LoadAlarms)
                context().LoadAlarms();
            // The file's to-dos became tasks.
            if (context().changes)
                context().changes->tell(tbl::ToDo::table);
        });
}

void frmEvents::Export() {
    exchanging::exportFile(
        this, {tr("Export Events"), QStringLiteral("events.ics"), exchange::calendarFilter()},
        tr("The events could not be exported."),
        [this](const QString& path) { exchange::exportEvents(context().session.data(), path); });
}

namespace {

// A contact's day as a row of its own: below 0, so it never meets a
// reminder's ID; the contact's ID and which day it is come back from it.
qint64 dateRowId(qint64 contact, AlarmStore::Source source) {
    // For example, contact 5 gives -10 for a birthday and -11 for an anniversary.
    return -(contact * 2 + (source == AlarmStore::Source::Anniversary ? 1 : 0));
}

qint64 contactOf(qint64 rowId) {
    // Integer division drops the anniversary's extra 1: -(-11) / 2 = 5, the same as -(-10) / 2.
    return -rowId / 2;
}

} // namespace

void frmEvents::arrange(QList<RecordRow>& rows) const {
    AlarmStore store(context().session.db(), context().session.userId());
    // The user's birthday time is set so these rows show the hour at which they ring.
    store.setBirthdayTime(Settings::birthdayTime(context().session.userId()));
    QList<AlarmStore::Entry> dates;
    try {
        dates = store.comingDates(Clock::now().date());
    } catch (const std::exception&) {
        return; // the reminders show all the same
    }
    for (const AlarmStore::Entry& entry : dates) {
        const QString kind =
            entry.source == AlarmStore::Source::Birthday ? tr("Birthday") : tr("Anniversary");
        const QString date = forms::dateText(entry.moment.date());
        // The time column sorts by entry.time, as rowFor sorts reminders by their stored time.
        rows << RecordRow{.id = dateRowId(entry.id, entry.source),
                          .cells = {kind, entry.text, date, forms::shownTime(entry.moment.time())},
                          .sortCells = {kind, entry.text, date, entry.time}};
    }
}

void frmEvents::showElsewhere(qint64 id) {
    // Kept in the contact: edited there.
    if (!context().showRecord)
        return;
    QWidget* owner = context().owner; // this window may be gone afterwards
    // The contact's ID is recovered from the negative row ID. A Missing answer means the contact
    // was deleted since the list was read.
    if (context().showRecord(RecordRef{tbl::AddressBook::table.text(),
                                       QString::number(contactOf(id)), {}}) ==
        RecordShown::Missing)
        Dialogs::information(owner, tr("That contact is no longer there."));
}

void frmEvents::deleteRow(qint64 id) {
    // A snooze of it would ring what the person has just deleted.
    AlarmStore(context().session.db(), context().session.userId()).forgetSnoozesOf(id);
    // The snoozes go first, then the row itself.
    RecordListWindow::deleteRow(id);
}

RecordRow frmEvents::rowFor(const Record& row) const {
    const QString stored = row.text(R::Time).value_or(QString());
    const QTime time = forms::timeFromText(stored);
    // An empty time shows "Whole Day", a time that parses is shown formatted, and any other stored
    // text is shown as it stands.
    const QString shown = stored.isEmpty() ? QStringLiteral("Whole Day")
                          : time.isValid() ? forms::shownTime(time)
                                           : stored;
    const QString date = row.text(R::Date).value_or(QString());
    const QString kind = reminders::kindLabel(row.value(R::Type));
    const QString text = row.text(R::Reminder).value_or(QString());
    // The time column sorts by the stored time, not by how it is shown.
    return {.id = row.id(),
            .cells = {kind, text, date, shown},
            .sortCells = {kind, text, date, stored}};
}

} // namespace nw
