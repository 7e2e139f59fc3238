#include "kit/RecordList.h"

#include "kit/TitleLabel.h"
#include "core/Database.h"
#include "core/Dialogs.h"
#include "core/HelpText.h"
#include "core/Session.h"
#include "kit/RecordEditor.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QResizeEvent>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace nw {

QList<int> columnWidths(int width, const QList<int>& shares) {
    QList<int> widths;
    for (int share : shares)
        widths << qMax(0, int(qint64(width) * share / 100));
    return widths;
}

// The rows of a list window, kept as plain values: filling ten thousand of
// them is one reset, not ten thousand insertions.
class RecordModel : public QAbstractTableModel {
public:
    RecordModel(const RecordListDesign& design, QObject* parent)
        : QAbstractTableModel(parent), columns_(design.columns),
          icon_(design.icon.isEmpty() ? QIcon() : QIcon(design.icon)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(qMax<qsizetype>(1, columns_.size()));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const RecordRow& row = rows_.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return index.column() < row.cells.size() ? row.cells.at(index.column()) : QString();
        case Qt::DecorationRole:
            return index.column() == 0 && !icon_.isNull() ? QVariant(icon_) : QVariant();
        case Qt::FontRole:
            if (row.bold) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::ForegroundRole:
            return row.colour.isValid() ? QVariant(row.colour) : QVariant();
        case Qt::UserRole:
            return row.id;
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section >= columns_.size())
            return {};
        if (role == Qt::DisplayRole)
            return columns_.at(section).header;
        if (role == Qt::DecorationRole) {
            const QString picture =
                section == arrowColumn_ ? arrow_ : columns_.at(section).headerIcon;
            return picture.isEmpty() ? QVariant() : QVariant(QIcon(picture));
        }
        return {};
    }

    void setRows(QList<RecordRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    void removeRowAt(int row) {
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        endRemoveRows();
    }

    // Orders the rows by one column's text, as a list view does.
    void sortRows(int column, bool descending) {
        Q_EMIT layoutAboutToBeChanged();
        std::stable_sort(rows_.begin(), rows_.end(),
                         [column, descending](const RecordRow& a, const RecordRow& b) {
                             const QString x =
                                 column < a.cells.size() ? a.cells[column] : QString();
                             const QString y =
                                 column < b.cells.size() ? b.cells[column] : QString();
                             const int order = x.compare(y, Qt::CaseInsensitive);
                             return descending ? order > 0 : order < 0;
                         });
        Q_EMIT layoutChanged();
    }

    void showArrow(int column, const QString& picture) {
        arrowColumn_ = column;
        arrow_ = picture;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    int rowOf(qint64 id) const {
        for (qsizetype i = 0; i < rows_.size(); ++i)
            if (rows_.at(i).id == id)
                return int(i);
        return -1;
    }

private:
    QList<ListColumnDesign> columns_;
    QIcon icon_;
    QList<RecordRow> rows_;
    int arrowColumn_ = -1;
    QString arrow_;
};

RecordListWindow::RecordListWindow(const RecordListDesign& design, const ToolContext& context,
                                   QWidget* parent)
    : QWidget(parent), design_(design), context_(context) {
    setObjectName(QLatin1String(design.name));
    setWindowTitle(design.caption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));

    lblTitle = makeTitleLabel(design.title, this);
    model_ = new RecordModel(design_, this);

    if (design.columns.isEmpty()) {
        auto* icons = new QListView(this);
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
        auto* report = new QTreeView(this);
        report->setRootIsDecorated(false);
        report->setUniformRowHeights(true);
        report->setItemsExpandable(false);
        report->setAllColumnsShowFocus(true);
        report->header()->setStretchLastSection(false);
        report->header()->setSectionsClickable(design.sortable);
        report->header()->setSortIndicatorShown(false);
        if (design.sortable)
            connect(report->header(), &QHeaderView::sectionClicked, this,
                    [this](int column) { sortBy(column); });
        view_ = report;
    }
    view_->setModel(model_);
    view_->setObjectName(QLatin1String(design.list));
    view_->setAccessibleName(design.caption);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setContextMenuPolicy(Qt::DefaultContextMenu);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    setHelpText(view_, design.help);
    setFocusProxy(view_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QLatin1String(design.menu));
    const auto command = [this](const char* name, const QString& caption, auto slot) {
        QAction* action = menu_->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    mnuAdd = command("mnuAdd", design.commands.value(0), [this] { Add(); });
    mnuEdit = command("mnuEdit", design.commands.value(1), [this] { Edit(); });
    mnuDelete = command("mnuDelete", design.commands.value(2), [this] { Delete(); });

    if (design.doubleClickEdits)
        connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            if (index.isValid())
                Edit();
        });
}

RecordListWindow::~RecordListWindow() = default;

QList<Record> RecordListWindow::readRows() const {
    return context_.session.data().list(*design_.table, design_.order);
}

void RecordListWindow::Load() {
    QList<Record> records;
    // The rows are read before the list is touched: a failed read says so
    // and leaves the list as it was.
    if (!guarded(this, QStringLiteral("The list could not be read."),
                 [&] { records = readRows(); }))
        return;
    QList<RecordRow> rows;
    rows.reserve(records.size());
    for (const Record& record : std::as_const(records))
        rows << rowFor(record);
    model_->setRows(std::move(rows));
    if (design_.sortable)
        model_->sortRows(sortColumn_, descending_);
    Q_EMIT listChanged();
}

qint64 RecordListWindow::selectedId() const {
    const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return 0;
    return selected.first().data(Qt::UserRole).toLongLong();
}

void RecordListWindow::Add() {
    openEditor(QString());
}

void RecordListWindow::Edit() {
    const qint64 id = selectedId();
    if (id != 0)
        openEditor(QString::number(id));
}

void RecordListWindow::openEditor(const QString& id) {
    std::unique_ptr<RecordEditor> editor(createEditor());
    connect(editor.get(), &RecordEditor::saved, this, [this] { Load(); });
    editor->open(id);
}

void RecordListWindow::deleteRow(qint64 id) {
    context_.session.data().remove(*design_.table, id);
}

void RecordListWindow::Delete() {
    const qint64 id = selectedId();
    if (id == 0)
        return;
    const bool ok = guarded(this, QStringLiteral("The entry could not be deleted."), [&] {
        Transaction unit(context_.session.db());
        deleteRow(id);
        unit.commit();
    });
    if (!ok)
        return;
    const int row = model_->rowOf(id);
    if (row >= 0)
        model_->removeRowAt(row);
    view_->clearSelection();
    Q_EMIT listChanged();
}

void RecordListWindow::sortBy(int column) {
    // One direction for the whole list: every click flips it.
    sortColumn_ = column;
    descending_ = !descending_;
    model_->showArrow(column, descending_ ? QStringLiteral(":/icons/down.svg")
                                          : QStringLiteral(":/icons/up.svg"));
    model_->sortRows(sortColumn_, descending_);
}

void RecordListWindow::showMenu(const QPoint& global) {
    menu_->popup(global);
}

bool RecordListWindow::eventFilter(QObject* watched, QEvent* event) {
    QWidget* viewport = view_->viewport();
    // The shares follow the list's own width, which settles only once the
    // list (and its scroll bar) has its size.
    if (watched == viewport && event->type() == QEvent::Resize)
        fitColumns();
    if ((watched == view_ || watched == viewport) && event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        QPoint global = menuEvent->globalPos();
        if (menuEvent->reason() == QContextMenuEvent::Mouse) {
            // A right click picks what is under the mouse, or nothing.
            const QPoint at =
                watched == viewport ? menuEvent->pos() : viewport->mapFrom(view_, menuEvent->pos());
            const QModelIndex index = view_->indexAt(at);
            if (index.isValid())
                view_->setCurrentIndex(index);
            else
                view_->clearSelection();
        } else {
            // From the keyboard: beside the selected item, if there is one.
            const QRect item = view_->visualRect(view_->currentIndex());
            global = item.isValid() ? viewport->mapToGlobal(item.center())
                                    : view_->mapToGlobal(QPoint(0, 0));
        }
        showMenu(global);
        return true;
    }
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && design_.doubleClickEdits) {
            Edit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordListWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int top = lblTitle->height();
    lblTitle->setGeometry(0, 0, width(), top);
    view_->setGeometry(0, top, width(), qMax(0, height() - top));
}

void RecordListWindow::fitColumns() {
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
