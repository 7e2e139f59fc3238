#pragma once

#include "controls/InkedIcon.h"
#include "kit/RecordList.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QSortFilterProxyModel>

// The rows behind a record list and the layer that sorts them; used by the
// list window alone.
namespace nw {

// The rows of a list window, kept as plain values: filling ten thousand of
// them is one reset, not ten thousand insertions.
class RecordModel : public QAbstractTableModel {
public:
    RecordModel(const RecordListDesign& design, QObject* parent)
        : QAbstractTableModel(parent), columns_(design.columns), icon_(design.icon) {}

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
            return row.cells.value(index.column());
        case Qt::DecorationRole: {
            if (index.column() != 0)
                return {};
            const QString& picture = row.icon.isEmpty() ? icon_ : row.icon;
            return picture.isEmpty() ? QVariant() : QVariant(iconOf(picture));
        }
        // Bold and colour mark the item itself: its first cell.
        case Qt::FontRole:
            if (row.bold && index.column() == 0) {
                QFont font;
                font.setBold(true);
                return font;
            }
            return {};
        case Qt::ForegroundRole:
            return row.colour.isValid() && index.column() == 0 ? QVariant(row.colour) : QVariant();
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
            return picture.isEmpty() ? QVariant() : QVariant(iconOf(picture));
        }
        return {};
    }

    void setRows(QList<RecordRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        keys_.clear();
        endResetModel();
    }

    void removeRowAt(int row) {
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        for (auto& column : keys_)
            if (column.size() > row)
                column.removeAt(row);
        endRemoveRows();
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

    // Whether row `a` sorts before row `b` by `column`. The keys of a
    // column are made once, at its first sort.
    bool less(int a, int b, int column) const {
        const QList<SortKey>& keys = keysOf(column);
        return keys.at(a) < keys.at(b);
    }

private:
    const QList<SortKey>& keysOf(int column) const {
        auto it = keys_.find(column);
        if (it != keys_.end())
            return *it;
        const SortKind kind = column < columns_.size() ? columns_.at(column).kind : SortKind::Text;
        const QCollator collator = textCollator();
        QList<SortKey> keys;
        keys.reserve(rows_.size());
        for (const RecordRow& row : rows_) {
            const QStringList& texts = row.sortCells.isEmpty() ? row.cells : row.sortCells;
            keys.append(SortKey(texts.value(column), kind, collator));
        }
        return *keys_.insert(column, std::move(keys));
    }

    QIcon iconOf(const QString& picture) const {
        auto it = icons_.find(picture);
        if (it == icons_.end())
            it = icons_.insert(picture, inkedIcon(picture));
        return *it;
    }

    QList<ListColumnDesign> columns_;
    QString icon_;
    QList<RecordRow> rows_;
    mutable QHash<int, QList<SortKey>> keys_;
    mutable QHash<QString, QIcon> icons_;
    int arrowColumn_ = -1;
    QString arrow_;
};

// Orders the rows by the typed keys of the source; the rows themselves
// never move, so the selection follows its record.
class RecordSortProxy : public QSortFilterProxyModel {
public:
    RecordSortProxy(RecordModel* source, QObject* parent)
        : QSortFilterProxyModel(parent), source_(source) {
        setSourceModel(source);
        setDynamicSortFilter(true);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        return source_->less(left.row(), right.row(), left.column());
    }

private:
    RecordModel* source_;
};

} // namespace nw
