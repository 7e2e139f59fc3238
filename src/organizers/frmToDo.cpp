#include "organizers/frmToDo.h"

#include "controls/UpDown.h"
#include "data/Clock.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "data/StoredText.h"
#include "desktop/Dialogs.h"
#include "exchange/Calendar.h"
#include "kit/ExchangeCommands.h"
#include "kit/RecordChanges.h"
#include "kit/WindowNames.h"
#include "organizers/store/ToDoStore.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include <algorithm>

namespace nw {

namespace T = tbl::ToDo;

namespace {

// Percent and date columns compare by value: 50 % before 100 %, dates in
// time order.
RecordListDesign toDoList() {
    // The date and time columns share one icon.
    const QString time = QStringLiteral(":/icons/time.svg");
    // `.reads`, the columns and `rowFor`'s cells share one order. `arrange` reads cells 1 and 3 by
    // position, so a change of column order must reach it too.
    return {
        .name = windows::frmToDo,
        .caption = QStringLiteral("To Do"),
        .title = QStringLiteral(" To Do"),
        .list = "lstToDo",
        .menu = "mnuToDo",
        .commands = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
        .table = &T::table,
        .reads = {T::Name, T::HighPriority, T::PercentCompleted, T::DueDate, T::DueTime},
        .columns = {{QStringLiteral("Title"), 40},
                    {QStringLiteral("High Priority"), 15, QStringLiteral(":/icons/priority.svg")},
                    {QStringLiteral("%"), 15, QStringLiteral(":/icons/completed.svg"),
                     SortKind::Number},
                    {QStringLiteral("Date"), 15, time, SortKind::Date},
                    {QStringLiteral("Time"), 15, time, SortKind::Time}},
        .sortable = true,
        .help = QStringLiteral("Keep track of your Jobs to Do. Reminder/Alarm is set for each "
                               "To-Do Item. See progress of your Job as you do it. Right Click to "
                               "Add/Edit/Delete Item."),
        .changesAlarms = true,
    };
}

// Red marks high priority and blue marks done. A row that is both is blue, since `rowFor` tests
// done first.
const QColor kHighPriority(0xFF, 0x00, 0x00);
const QColor kDone(0x00, 0x00, 0xFF);

} // namespace

// `TaskID` refers to the editor's own id text.
frmAddToDo::frmAddToDo(const ToolContext& context)
    : RecordEditor({"frmAddToDo", QStringLiteral("Add Task"), QSize(6900, 5400),
                    EditorDesign::Buttons::CloseSave, true, true},
                   T::table, context),
      TaskID(idText()) {
    txtTitle = addLine("txtTitle", QStringLiteral("Title :"), T::Name);

    // "% Completed : [ 0 ][^v]": the box keeps what is typed; the arrows
    // and the Up and Down keys step it from 0 to 100.
    txtCent = addShortLine("txtCent", QStringLiteral("% Completed :"), T::PercentCompleted, 5,
                           [this](QLineEdit* box, QWidget* line) {
                               // The arrows step the box within 0 to 100, and the box is their
                               // parent row's child.
                               UDCent = new UpDown(box, 0, 100, line);
                               UDCent->setObjectName(QStringLiteral("UDCent"));
                               return UDCent;
                           });
    // A new task starts at 0 per cent.
    txtCent->setText(QStringLiteral("0"));

    cboState = addCombo("cboState", QStringLiteral("State :"), T::Status, todo::states(),
                        ComboStores::Index);
    addDate("DTPDueDate", QStringLiteral("Due Date :"), T::DueDate);
    QLineEdit* txtDueTime = addTime("txtDueTime", QStringLiteral("Time :"), T::DueTime);
    // A new task's due time starts at the current time, in the shown format.
    txtDueTime->setText(forms::shownTime(Clock::now().time()));
    addCheck("chkPriority", QStringLiteral("High Priority"), T::HighPriority);
    addText("txtDetails", QStringLiteral("Details :"), T::Description);
    // These starting values are set before the connects below, so neither handler runs for them.
    cboState->setCurrentIndex(0);

    // Handlers are connected only after the fields hold their starting values.
    connect(cboState, &QComboBox::currentIndexChanged, this,
            [this](int index) { stateChosen(index); });
    connect(txtCent, &QLineEdit::textChanged, this,
            [this](const QString& text) { percentTyped(text); });
}

// Without the flag, loading a row with state Completed and per cent 50 would run `stateChosen`,
// turning 50 into 100. Loading "100" would likewise force the state.
void frmAddToDo::loadRecord(const Record& row) {
    // A stored pair such as "Completed" at 50 shows as stored.
    loading_ = true;
    RecordEditor::loadRecord(row);
    loading_ = false;
}

void frmAddToDo::stateChosen(int index) {
    if (loading_)
        return;
    // Choosing Completed sets the box to 100. That runs `percentTyped`, which picks Completed
    // again; the index does not change, so no signal follows and the exchange stops.
    if (index == todo::kCompleted)
        txtCent->setText(QStringLiteral("100"));
}

void frmAddToDo::percentTyped(const QString& text) {
    if (loading_)
        return;
    // Only exactly "100" changes the state. Going back from 100 to 50 leaves Completed chosen.
    if (text == QLatin1String("100"))
        cboState->setCurrentIndex(todo::kCompleted);
    // For example, typing "150" gives a leading number above 100, so the box becomes "100". The
    // new text runs this handler once more: it picks Completed, and the cap then returns nothing,
    // so it stops.
    if (const std::optional<QString> capped = todo::cappedPercent(text))
        txtCent->setText(*capped); // "100" again, which completes the task
}

bool frmAddToDo::validate() {
    // A title of only spaces counts as none. The message is shown, focus returns to the title box,
    // and nothing is saved.
    if (txtTitle->text().trimmed().isEmpty()) {
        Dialogs::message(this, QMessageBox::NoIcon, QStringLiteral("You Must Enter Title"),
                         QMessageBox::Ok);
        txtTitle->setFocus();
        return false;
    }
    return true;
}

Versioned<qint64> frmAddToDo::saveRecord(qint64 id, const Fields& fields, qint64 seen) {
    // The task and its reminder are one unit: the editor's transaction.
    const ToDoStore store(context().session.data());
    // The old due moment must be read before the save overwrites it. A new task, with id 0, has
    // none.
    const std::optional<ToDoStore::Due> before = id == 0 ? std::nullopt : store.dueOf(id);
    const Versioned<qint64> task = RecordEditor::saveRecord(id, fields, seen);
    // The reminder uses the id the save returned, which for a new task is its fresh id.
    store.remind(task.value, before);
    return task;
}

frmToDo::frmToDo(const ToolContext& context) : RecordListWindow(toDoList(), context) {
    // The import and export commands are added before the first load.
    exchanging::addCommands(
        popupMenu(), this, [this] { Import(); }, [this] { Export(); });
    LoadToDo();
}

void frmToDo::Import() {
    exchanging::importFile(
        this, {tr("Import Tasks"), QString(), exchange::calendarFilter()},
        tr("The calendar could not be imported; nothing of it was stored."),
        [this](const QString& path) {
            // Calendar items are stored in the current user's data. Duplicates are added only if
            // the user agrees, after being told how many there are.
            return exchange::importCalendar(context().session.data(), exchange::readFile(path),
                                            exchange::asking([this](int count) {
                                                return exchanging::askAddDuplicates(this, count);
                                            }));
        },
        [this] {
            // Reloads the list, then the alarms, then tells any open reminder list to read itself
            // again.
            Load();
            if (context().LoadAlarms)
                context().LoadAlarms();
            // The tasks' reminders, and the file's events.
            if (context().changes)
                context().changes->tell(tbl::Reminders::table);
        });
}

void frmToDo::Export() {
    exchanging::exportFile(
        this, {tr("Export Tasks"), QStringLiteral("tasks.ics"), exchange::calendarFilter()},
        tr("The tasks could not be exported."),
        [this](const QString& path) { exchange::exportTodos(context().session.data(), path); });
}

RecordRow frmToDo::rowFor(const Record& row) const {
    // A null priority counts as not high.
    const bool high =
        !row.isNull(T::HighPriority) && schema::isYes(row.value(T::HighPriority).toLongLong());
    const QString percent = row.text(T::PercentCompleted).value_or(QString());
    const QString title = row.text(T::Name).value_or(QString());
    const QString date = row.text(T::DueDate).value_or(QString());
    const QString stored = row.text(T::DueTime).value_or(QString());
    // A stored time that parses is shown in the display format; otherwise the stored text is shown
    // as it is.
    const QTime time = forms::timeFromText(stored);
    const bool done = percent == QLatin1String("100");
    const QString flag = high ? QStringLiteral("Y") : QStringLiteral("N");
    // The sort cells drop " %" so the per cent column sorts as a number. They keep the stored time
    // text.
    return {.id = row.id(),
            .cells = {title, flag, percent + QStringLiteral(" %"), date,
                      time.isValid() ? forms::shownTime(time) : stored},
            .bold = high || done,
            .colour = done   ? kDone
                      : high ? kHighPriority
                             : QColor(),
            .sortCells = {title, flag, percent, date, stored}};
}

void frmToDo::arrange(QList<RecordRow>& rows) const {
    // As read: high priority first, then by due date in time order.
    const QCollator collator = textCollator();
    std::stable_sort(rows.begin(), rows.end(), [&](const RecordRow& a, const RecordRow& b) {
        // Cell 1 is the "Y" or "N" priority flag from `rowFor`.
        const bool highA = a.cells.at(1) == QLatin1String("Y");
        const bool highB = b.cells.at(1) == QLatin1String("Y");
        if (highA != highB)
            return highA;
        // Cell 3 is the due date, compared as a date. The stable sort keeps the order as read
        // among rows of the same priority and date.
        return SortKey(a.cells.at(3), SortKind::Date, collator) <
               SortKey(b.cells.at(3), SortKind::Date, collator);
    });
}

void frmToDo::deleteRow(qint64 id) {
    // Removes the task's reminders and their snoozes with it, not just the task row.
    ToDoStore(context().session.data()).remove(id);
}

} // namespace nw
