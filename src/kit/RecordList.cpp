/*
 * Shows one table's rows in a window. The constructor builds an icon view or a report view over a
 * RecordModel, using the RecordListDesign, and adds a popup menu whose three commands call Add,
 * Edit and Delete. Load reads rows through the session, lets the member arrange them, hands them
 * to the model and restores the selected ID. selectionChanged tracks the chosen ID in chosen_ and
 * tells members and listeners only when it changes. Edits run an editor whose saved signal reloads
 * the list, and Delete removes the row inside a transaction before dropping it from the model.
 */
#include "kit/RecordList.h"

#include "controls/ContextMenu.h"
#include "desktop/Commands.h"
#include "data/Database.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "data/Session.h"
#include "kit/RecordChanges.h"
#include "kit/RecordEditor.h"
#include "kit/RecordModel.h"
#include "kit/TitleLabel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace nw {

namespace {

const QString& emptyHint() {
    static const QString text = QStringLiteral("Right-click here or press Insert to add an entry");
    return text;
}

// A list view that tells a new user how to begin while it is empty.
template <class View> class HintedView : public View {
public:
    using View::View;

protected:
    // The hint is drawn over the normal painting only when a model is set and it has no rows. It
    // is wrapped, top-centred and inset 12 pixels on every side.
    void paintEvent(QPaintEvent* event) override {
        View::paintEvent(event);
        if (!this->model() || this->model()->rowCount() > 0)
            return;
        QPainter painter(this->viewport());
        painter.setPen(this->palette().color(QPalette::PlaceholderText));
        const QRect area = this->viewport()->rect().adjusted(12, 12, -12, -12);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, emptyHint());
    }
};

} // namespace

// Each share is a per cent of width, and the product is taken in 64 bits so that it cannot
// overflow int. Negative results clamp to 0. For example, width 400 with shares {50, 30, 20} gives
// {200, 120, 80}. Integer division truncates, so the widths can sum to less than width.
QList<int> columnWidths(int width, const QList<int>& shares) {
    QList<int> widths;
    for (int share : shares)
        widths << qMax(0, int(qint64(width) * share / 100));
    return widths;
}

RecordListWindow::RecordListWindow(const RecordListDesign& design, const ToolContext& context,
                                   QWidget* parent)
    : QWidget(parent), design_(design), context_(context) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(design.caption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));

    lblTitle = makeTitleLabel(design.title, this);
    model_ = new RecordModel(design_, this);

    // No columns means icon view. Every item gets the same grid cell, and the batched layout
    // places items 500 at a time.
    if (design.columns.isEmpty()) {
        auto* icons = new HintedView<QListView>(this);
        icons->setViewMode(QListView::IconMode);
        icons->setIconSize(QSize(32, 32));
        icons->setGridSize(QSize(110, 76));
        icons->setResizeMode(QListView::Adjust);
        icons->setMovement(QListView::Static);
        icons->setWordWrap(true);
        icons->setUniformItemSizes(true);
        icons->setLayoutMode(QListView::Batched);
        icons->setBatchSize(500);
        view_ = icons;
    } else {
        auto* report = new HintedView<QTreeView>(this);
        report->setRootIsDecorated(false);
        report->setUniformRowHeights(true);
        report->setItemsExpandable(false);
        report->setAllColumnsShowFocus(true);
        // Column widths come from fitColumns, so the last section is not stretched. Qt's own sort
        // indicator stays hidden because the model puts its arrow in the header's icon.
        report->header()->setStretchLastSection(false);
        report->header()->setSectionsClickable(design.sortable);
        report->header()->setSortIndicatorShown(false);
        if (design.sortable)
            connect(report->header(), &QHeaderView::sectionClicked, this,
                    [this](int column) { sortBy(column); });
        view_ = report;
    }
    view_->setModel(model_);
    // The first sort is ascending. A sortColumn of -1 leaves the rows in the order they were read,
    // since the model skips sorting for a negative column.
    sortColumn_ = design.sortColumn;
    if (design.sortable)
        model_->sort(sortColumn_, Qt::AscendingOrder);
    view_->setObjectName(QLatin1String(design.list));
    view_->setAccessibleName(design.caption);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter on the view catches Return, Enter and Insert, and the one on the viewport catches
    // its resizes.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    setHelpText(view_, design.help);
    setFocusProxy(view_);
    // This connects only after setModel, because setModel gives the view a new selection model.
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });

    menu_ = new QMenu(this);
    menu_->setObjectName(QLatin1String(design.menu));
    // Captions are taken by position from design.commands. value() gives a default QString when
    // the list is shorter.
    mnuAdd = addCommand(menu_, "mnuAdd", design.commands.value(0), this, [this] { Add(); });
    mnuEdit = addCommand(menu_, "mnuEdit", design.commands.value(1), this, [this] { Edit(); });
    mnuDelete =
        addCommand(menu_, "mnuDelete", design.commands.value(2), this, [this] { Delete(); });
    contextMenu::attach(view_, menu_);

    if (design.doubleClickEdits)
        connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            if (index.isValid())
                Edit();
        });
    // Rows changed behind the window (an alarm rang) are shown at once.
    if (context.changes)
        connect(context.changes, &RecordChanges::changed, this, [this](const QString& table) {
            // Only changes to this window's own table reload it.
            if (table == design_.table->text())
                Load();
        });
    showHint();
}

RecordListWindow::~RecordListWindow() = default;

void RecordListWindow::Load() {
    QList<RecordRow> rows;
    rows.reserve(model_->rowCount()); // as many as last time, most likely
    // The rows are read before the list is touched: a failed read says so
    // and leaves the list as it was.
    if (!guarded(this, QStringLiteral("The list could not be read."), [&] {
            context_.session.data().forEach(*design_.table, design_.reads, {}, design_.order,
                                            [&](const Record& record) { rows << rowFor(record); });
        }))
        return;
    // The selected ID is read before setRows because the model reset clears the selection.
    // selectId then puts the selection on whichever row now holds that ID, or clears it.
    arrange(rows);
    const qint64 selected = selectedId();
    model_->setRows(std::move(rows));
    selectId(selected);
    showHint();
    // The chosen record was read again (or is gone): whatever shows it
    // shows it anew.
    chosen_ = -1;
    selectionChanged();
    Q_EMIT listChanged();
}

qint64 RecordListWindow::selectedId() const {
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return 0;
    // With row selection every cell of the row is selected. Each cell carries the row's ID in
    // UserRole, so the first index is enough.
    return selected.first().data(Qt::UserRole).toLongLong();
}

void RecordListWindow::selectId(qint64 id) {
    // An ID of 0 means none. Both 0 and an ID that is not listed clear the selection, and rowOf is
    // a linear scan.
    const int row = id == 0 ? -1 : model_->rowOf(id);
    if (row < 0) {
        view_->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
}

RecordShown RecordListWindow::showRecord(const RecordRef& record) {
    bool number = false;
    const qint64 id = record.key.toLongLong(&number);
    // The key must parse as a nonzero number and the table must be this window's, or the record is
    // Missing.
    if (!number || id == 0 || record.table != design_.table->text())
        return RecordShown::Missing;
    selectId(id);
    if (selectedId() != id) {
        // Saved since the list was read (an alarm that rang meanwhile).
        Load();
        selectId(id);
        if (selectedId() != id)
            return RecordShown::Missing;
    }
    // The editor runs its own loop: it opens after the caller returns.
    QTimer::singleShot(0, this, [this, id] {
        // The check is repeated when the timer fires, because the selection, the visibility or an
        // open modal dialog may all change before then.
        if (selectedId() == id && isVisible() && !QApplication::activeModalWidget())
            Edit();
    });
    return RecordShown::Shown;
}

std::unique_ptr<QTextDocument> RecordListWindow::printout() const {
    return listPrintout(windowTitle().trimmed(), *view_);
}

void RecordListWindow::Add() {
    openEditor(QString());
}

void RecordListWindow::Edit() {
    const qint64 id = selectedId();
    // With no selection nothing happens. Rows that are not the window's own go to showElsewhere
    // instead of the editor.
    if (id != 0 && !isOwnRow(id))
        showElsewhere(id);
    else if (id != 0)
        openEditor(QString::number(id));
}

void RecordListWindow::openEditor(const QString& id) {
    // The editor is deleted when openEditor returns. Because of that, the lambda's reference to
    // saved never outlives it. An empty id asks the editor for a new record.
    std::unique_ptr<RecordEditor> editor(createEditor());
    bool saved = false;
    connect(editor.get(), &RecordEditor::saved, this, [this, &saved](qint64 savedId) {
        saved = true;
        Load();
        // A new record is the one the user just made: it is the selected one.
        selectId(savedId);
    });
    editor->open(id);
    // With reloadsAfterEditor set, an editor that closed without saving still reloads once. A save
    // has already reloaded through the saved handler.
    if (design_.reloadsAfterEditor && !saved)
        Load();
}

void RecordListWindow::deleteRow(qint64 id) {
    context_.session.data().remove(*design_.table, id);
}

void RecordListWindow::Delete() {
    const qint64 id = selectedId();
    if (id == 0 || !isOwnRow(id))
        return;
    // The commit is reached only when deleteRow returns normally, so an override that removes
    // dependent rows commits them together. When guarded reports a failure, the model is left as
    // it was.
    const bool ok = guarded(this, QStringLiteral("The entry could not be deleted."), [&] {
        Transaction unit(context_.session.db());
        deleteRow(id);
        unit.commit();
    });
    if (!ok)
        return;
    // The model row is removed directly rather than through a full Load. removeRowAt also clears
    // shownAt_, so the next load sorts afresh.
    const int row = model_->rowOf(id);
    if (row >= 0)
        model_->removeRowAt(row);
    view_->clearSelection();
    showHint();
    // Alarms are reloaded only when the design says deletes affect them and a LoadAlarms callback
    // is set.
    if (design_.changesAlarms && context_.LoadAlarms)
        context_.LoadAlarms();
    Q_EMIT listChanged();
}

void RecordListWindow::sortBy(int column) {
    if (!design_.sortable)
        return;
    // One direction for the whole list: every click flips it.
    sortColumn_ = column;
    // descending_ starts false, so the first click on any column sorts descending. Clicking a
    // different column also flips the direction instead of starting ascending.
    descending_ = !descending_;
    model_->showArrow(column, descending_ ? QStringLiteral(":/icons/down.svg")
                                          : QStringLiteral(":/icons/up.svg"));
    model_->sort(sortColumn_, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The model moves persistent indexes with their rows, so the selected row stays selected and
    // only needs scrolling into view.
    const QModelIndex current = view_->currentIndex();
    if (current.isValid() && view_->selectionModel()->isSelected(current))
        view_->scrollTo(current);
}

void RecordListWindow::showHint() {
    // Read on the accessibility bus as well as drawn in the empty list.
    view_->setAccessibleDescription(model_->rowCount() == 0 ? emptyHint() : QString());
}

void RecordListWindow::selectionChanged() {
    const qint64 id = selectedId();
    if (id == chosen_)
        return;
    chosen_ = id;
    // Delete stays enabled with no selection, because Delete itself ignores 0. It is disabled only
    // for rows that are not the window's own.
    mnuDelete->setEnabled(id == 0 || isOwnRow(id));
    recordChosen(id);
    Q_EMIT selectionMoved(id);
}

void RecordListWindow::setPane(QWidget* pane) {
    // The pane must not be null. Reparenting makes the window its owner, and calling resizeEvent
    // with nullptr lays it out at once without the base handler.
    pane_ = pane;
    pane_->setParent(this);
    pane_->show();
    resizeEvent(nullptr);
}

bool RecordListWindow::eventFilter(QObject* watched, QEvent* event) {
    // The shares follow the list's own width, which settles only once the
    // list (and its scroll bar) has its size.
    if (watched == view_->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter edit only when double-click editing is on, while Insert always adds.
        // Returning true keeps the view from handling the key too.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && design_.doubleClickEdits) {
            Edit();
            return true;
        }
        if (key == Qt::Key_Insert) {
            Add();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordListWindow::resizeEvent(QResizeEvent* event) {
    if (event)
        QWidget::resizeEvent(event);
    const int top = lblTitle->height();
    lblTitle->setGeometry(0, 0, width(), top);
    const int height = qMax(0, this->height() - top);
    // The list takes listShare per cent of the width when a pane is set, and the pane takes the
    // rest. For example, width 800 with listShare 60 gives a 480-wide list and a 320-wide pane.
    const int listWidth = pane_ ? int(qint64(width()) * design_.listShare / 100) : width();
    view_->setGeometry(0, top, listWidth, height);
    if (pane_)
        pane_->setGeometry(listWidth, top, qMax(0, width() - listWidth), height);
}

void RecordListWindow::fitColumns() {
    // Only report views have columns. Shares are taken against the viewport width, which leaves
    // out the vertical scroll bar.
    auto* report = qobject_cast<QTreeView*>(view_);
    if (!report)
        return;
    QList<int> shares;
    for (const ListColumnDesign& column : std::as_const(design_.columns))
        shares << column.share;
    const QList<int> widths = columnWidths(report->viewport()->width(), shares);
    for (qsizetype i = 0; i < widths.size(); ++i)
        report->setColumnWidth(int(i), widths.at(i));
}

} // namespace nw
