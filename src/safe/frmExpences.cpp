#include "safe/frmExpences.h"

#include "controls/Calculator.h"
#include "controls/MonthView.h"
#include "data/Clock.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "data/Session.h"
#include "kit/TitleLabel.h"
#include "kit/WindowNames.h"
#include "safe/ExpensesLayout.h"
#include "safe/store/ExpensesStore.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

namespace nw {

namespace {

QLabel* totalLabel(const QString& caption, const char* name, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(9.75);
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

frmExpences::frmExpences(const ToolContext& context, QWidget* parent)
    : QWidget(parent), context_(context), session_(this, [this] { LoadExpenses(session_.key()); }) {
    setObjectName(QLatin1String(windows::frmExpences));
    setWindowTitle(QStringLiteral("Daily Expenses"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));

    lblTitle = makeTitleLabel(QStringLiteral(" Daily Expenses"), this);
    // The day's title has no leading blank of its own; the indent gives it
    // the same margin as the other windows' titles.
    lblTitle->setIndent(lblTitle->fontMetrics().horizontalAdvance(QLatin1Char(' ')));

    MonthView1 = makeMonthView(this, QStringLiteral("Day"));
    // The calendar marks the day the list shows from the start.
    MonthView1->setSelectedDate(Clock::today());
    // Only picking a day shows it (a click, or Enter on the day reached with
    // the arrow keys): paging through months leaves the list alone.
    connect(MonthView1, &QCalendarWidget::clicked, this, [this](QDate day) { LoadExpenses(day); });
    connect(MonthView1, &QCalendarWidget::activated, this,
            [this](QDate day) { LoadExpenses(day); });

    fAdd = new QGroupBox(QStringLiteral("Add Expense"), this);
    fAdd->setObjectName(QStringLiteral("fAdd"));
    txtName = new QLineEdit(fAdd);
    txtName->setObjectName(QStringLiteral("txtName"));
    QLabel* lblName = captionFor(QStringLiteral("Name :"), txtName, fAdd);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtValue = new QLineEdit(fAdd);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    QLabel* lblValue = captionFor(QStringLiteral("Amount :"), txtValue, fAdd);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    // Enter in the boxes saves: the buttons never press themselves.
    cmdSave = makeButton("cmdSave", QStringLiteral("Save"), fAdd);
    cmdDelete = makeButton("cmdDelete", QStringLiteral("Delete"), fAdd);
    cmdDelete->setEnabled(false); // until an entry is selected

    auto* grid = new QGridLayout(fAdd);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(lblValue, 1, 0);
    grid->addWidget(txtValue, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdSave);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Delete(); });
    // Enter in either box saves, as a click on "Save" would.
    connect(txtName, &QLineEdit::returnPressed, this, [this] { Save(); });
    connect(txtValue, &QLineEdit::returnPressed, this, [this] { Save(); });

    Calculator1 = new Calculator(this);
    Calculator1->setObjectName(QStringLiteral("Calculator1"));

    lstExpense = new QTreeWidget(this);
    lstExpense->setObjectName(QStringLiteral("lstExpense"));
    lstExpense->setAccessibleName(QStringLiteral("Daily Expenses"));
    lstExpense->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Amount Spent")});
    lstExpense->setRootIsDecorated(false);
    lstExpense->setUniformRowHeights(true);
    lstExpense->setAllColumnsShowFocus(true);
    lstExpense->setSelectionMode(QAbstractItemView::SingleSelection);
    lstExpense->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstExpense->header()->setSectionsClickable(false);
    lstExpense->header()->setSectionsMovable(false);
    lstExpense->header()->setStretchLastSection(true);
    connect(lstExpense, &QTreeWidget::itemSelectionChanged, this,
            [this] { cmdDelete->setEnabled(selectedRow() >= 0); });
    lstExpense->installEventFilter(this); // the Delete key

    lblTotal = totalLabel(QStringLiteral("Total :"), "lblTotal", this);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The total shows a value: the bus reads the amount itself.
    lblTotalVal = totalLabel(QStringLiteral("0"), "lblTotalVal", this);
    lblTotalVal->setTextInteractionFlags(Qt::TextSelectableByMouse);

    setHelpText(lstExpense, QStringLiteral("Add your Expenses. Keep track of money spent. To add "
                                           "Items Use Add Expenses Dialog at the left."));
    setHelpText(txtName, QStringLiteral("Type Name of Item you Purchased today."));
    setHelpText(txtValue, QStringLiteral("Type total Amount Spent on that Item."));
    setHelpText(Calculator1,
                QStringLiteral("Use Calculator to do simple Calculations on today's spendings."));

    setTabOrder(MonthView1, txtName);
    setTabOrder(txtName, txtValue);
    setTabOrder(txtValue, cmdSave);
    setTabOrder(cmdSave, cmdDelete);
    setTabOrder(cmdDelete, Calculator1);
    setTabOrder(Calculator1, lstExpense);

    fAdd->setEnabled(false); // until a day is on show
    LoadExpenses(Clock::today());
    layoutParts();
}

void frmExpences::LoadExpenses(const QDate& day) {
    const ExpensesStore store(context_.session.data());
    Versioned<std::optional<ExpenseList>> stored;
    // Read first, show after: a failed read leaves the day on show as it was.
    if (!guarded(this, QStringLiteral("The expenses of that day could not be read."),
                 [&] { stored = store.readDay(day); })) {
        if (session_.key().isValid())
            MonthView1->setSelectedDate(session_.key());
        return;
    }
    if (!stored.value) {
        // The day is shown even when its row cannot be made now: it has no
        // entries to lose, and the first save makes the row.
        if (guarded(this, QStringLiteral("The expenses of that day could not be stored."),
                    [&] { store.makeDay(day); }))
            stored.version = 1;
    }
    session_.open(day, {stored.value.value_or(ExpenseList()), stored.version});
    showList();
    lblTitle->setCaption(QStringLiteral("Expenses on ") +
                         QLocale().toString(day, QLocale::LongFormat));
    if (MonthView1->selectedDate() != day)
        MonthView1->setSelectedDate(day);
    fAdd->setEnabled(true);
}

RecordShown frmExpences::showRecord(const RecordRef& record) {
    if (record.table != tbl::Expenses::table.text() || !record.date.isValid())
        return RecordShown::Missing;
    LoadExpenses(record.date);
    // A day that could not be read was told of; the window stays where it was.
    return session_.key() == record.date ? RecordShown::Shown : RecordShown::Stayed;
}

std::unique_ptr<QTextDocument> frmExpences::printout() const {
    std::unique_ptr<QTextDocument> doc = listPrintout(lblTitle->caption().trimmed(), *lstExpense);
    QTextCursor cursor(doc.get());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setTopMargin(6);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertBlock(right, bold);
    cursor.insertText(lblTotal->text() + QLatin1Char(' ') + lblTotalVal->text(), bold);
    return doc;
}

void frmExpences::refuse(const QString& message, QLineEdit* box) {
    Dialogs::message(this, QMessageBox::NoIcon, message);
    box->setFocus();
}

void frmExpences::Save() {
    const QString name = txtName->text();
    const QString amount = txtValue->text();
    // Either separator would split or merge entries in the stored list.
    const QString noSeparators = QStringLiteral(
        "The characters \"#\" and \"~\" cannot be used in the name or the amount of an expense.");
    if (name.isEmpty()) {
        refuse(QStringLiteral("Please Enter Name of Expense"), txtName);
        return;
    }
    if (amount.isEmpty()) {
        refuse(QStringLiteral("Please Enter Amount Spent."), txtValue);
        return;
    }
    if (!ExpenseList::storable(name) || !ExpenseList::storable(amount)) {
        refuse(noSeparators, ExpenseList::storable(name) ? txtValue : txtName);
        return;
    }

    // The boxes keep their text, so the same entry can be added again.
    ExpenseList added = session_.loaded();
    added.add({name, amount});
    // Take Theirs shows their list; the boxes keep the entry, to add it to theirs.
    const SaveOutcome outcome = storeDay(added, QStringLiteral("The expense could not be saved."));
    if (outcome != SaveOutcome::TakeTheirs)
        showList();
    if (outcome == SaveOutcome::Saved)
        lstExpense->scrollToBottom();
}

void frmExpences::Delete() {
    const int row = selectedRow();
    if (row < 0)
        return;
    ExpenseList rest = session_.loaded();
    rest.removeAt(row);
    const SaveOutcome outcome = storeDay(rest, QStringLiteral("The expense could not be deleted."));
    if (outcome != SaveOutcome::Saved) {
        // Take Theirs shows their list; otherwise the entry stays, selected.
        if (outcome != SaveOutcome::TakeTheirs)
            showList(row);
        return;
    }
    // The next entry is selected, so several can go one after another.
    showList(rest.isEmpty() ? -1 : std::min(row, int(rest.size()) - 1));
}

SaveOutcome frmExpences::storeDay(const ExpenseList& list, const QString& failure) {
    if (!session_.key().isValid())
        return SaveOutcome::Failed;
    return session_.save(failure, list, [&](qint64 seen) {
        return ExpensesStore(context_.session.data()).save(session_.key(), list, seen);
    });
}

void frmExpences::showList(int selectRow) {
    lstExpense->clear();
    QList<QTreeWidgetItem*> items;
    for (const Expense& entry : session_.loaded().entries())
        items << new QTreeWidgetItem(QStringList{entry.name, entry.amount});
    lstExpense->addTopLevelItems(items);
    if (selectRow >= 0 && selectRow < items.size())
        lstExpense->setCurrentItem(items.at(selectRow));
    cmdDelete->setEnabled(selectedRow() >= 0);
    UpdateTotal();
}

void frmExpences::UpdateTotal() {
    lblTotalVal->setText(session_.loaded().totalText());
}

int frmExpences::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = lstExpense->selectedItems();
    return selected.isEmpty() ? -1 : lstExpense->indexOfTopLevelItem(selected.first());
}

void frmExpences::layoutParts() {
    lblTotal->adjustSize();
    const ExpensesLayout layout =
        expensesLayout({size(), lblTitle->height(), MonthView1->minimumSizeHint(),
                        fAdd->minimumSizeHint(), Calculator1->size(), lblTotal->size()},
                       logicalDpiX(), logicalDpiY());
    lblTitle->setGeometry(layout.title);
    MonthView1->setGeometry(layout.calendar);
    fAdd->setGeometry(layout.frame);
    Calculator1->setGeometry(layout.calculator);
    lstExpense->setGeometry(layout.list);
    lstExpense->setColumnWidth(0, layout.nameWidth);
    lblTotal->setGeometry(layout.total);
    lblTotalVal->setGeometry(layout.totalValue);
}

bool frmExpences::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstExpense && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        Delete();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmExpences::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

} // namespace nw
