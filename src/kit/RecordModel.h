#pragma once

#include "controls/InkedIcon.h"
#include "kit/RecordList.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QIcon>

#include <numeric>
#include <vector>

// The rows behind a record list, in the order shown; used by the list
// window alone.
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

    // Takes the rows as the member arranged them, shown in the list's order.
    void setRows(QList<RecordRow> rows) {
        beginResetModel();
        if (arrivedAsBefore(rows)) {
            // The same records with the same texts to sort by, come in the
            // same order: they take the places they had, and their keys.
            for (qsizetype i = 0; i < rows.size(); ++i)
                rows_[shownAt_[size_t(i)]] = std::move(rows[i]);
        } else {
            rows_ = std::move(rows);
            keys_.clear();
            const std::vector<int> from = putInOrder();
            shownAt_.resize(size_t(rows_.size()));
            for (size_t i = 0; i < shownAt_.size(); ++i)
                shownAt_[from.empty() ? i : size_t(from[i])] = int(i);
        }
        endResetModel();
    }

    void removeRowAt(int row) {
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        if (!keys_.empty())
            keys_.erase(keys_.begin() + row);
        shownAt_.clear();
        endRemoveRows();
    }

    // Rows sort by the typed keys of one column; equal keys keep their
    // order (after a load, the member's). The rows themselves move, and a
    // selection with them.
    void sort(int column, Qt::SortOrder order) override {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        if (column != sortColumn_)
            keys_.clear();
        sortColumn_ = column;
        descending_ = order == Qt::DescendingOrder;
        const QModelIndexList before = persistentIndexList();
        const std::vector<int> from = putInOrder();
        shownAt_.clear();
        if (!from.empty()) {
            std::vector<int> to(from.size());
            for (size_t i = 0; i < from.size(); ++i)
                to[size_t(from[i])] = int(i);
            QModelIndexList after;
            after.reserve(before.size());
            for (const QModelIndex& index : before)
                after << this->index(to[size_t(index.row())], index.column());
            changePersistentIndexList(before, after);
        }
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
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
    bool before(size_t a, size_t b) const {
        const int order = keys_[a].compare(keys_[b]);
        if (order != 0)
            return descending_ ? order > 0 : order < 0;
        return a < b;
    }

    const QString& sortText(const RecordRow& row) const {
        static const QString none;
        const QStringList& texts = row.sortCells.isEmpty() ? row.cells : row.sortCells;
        return sortColumn_ < texts.size() ? texts.at(sortColumn_) : none;
    }

    // Whether `rows` are the sorted rows shown, in the order the last load
    // brought them.
    bool arrivedAsBefore(const QList<RecordRow>& rows) const {
        if (sortColumn_ < 0 || keys_.empty() || rows.size() != rows_.size() ||
            shownAt_.size() != size_t(rows.size()))
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const RecordRow& was = rows_.at(shownAt_[size_t(i)]);
            if (rows.at(i).id != was.id || sortText(rows.at(i)) != sortText(was))
                return false;
        }
        return true;
    }

    // Sorts the rows by the sort column; rows that are in order already
    // cost one pass. Returns where each row now shown came from, or
    // nothing when none moved.
    std::vector<int> putInOrder() {
        if (sortColumn_ < 0 || rows_.size() < 2)
            return {};
        if (keys_.empty()) {
            // Made once per column and load, kept beside their rows.
            const SortKind kind =
                sortColumn_ < columns_.size() ? columns_.at(sortColumn_).kind : SortKind::Text;
            const QCollator collator = textCollator();
            keys_.reserve(size_t(rows_.size()));
            for (const RecordRow& row : std::as_const(rows_)) {
                const QStringList& texts = row.sortCells.isEmpty() ? row.cells : row.sortCells;
                keys_.emplace_back(texts.value(sortColumn_), kind, collator);
            }
        }
        const size_t count = size_t(rows_.size());
        size_t i = 1;
        while (i < count && before(i - 1, i))
            ++i;
        if (i == count)
            return {};
        std::vector<int> from(count);
        std::iota(from.begin(), from.end(), 0);
        std::sort(from.begin(), from.end(),
                  [this](int a, int b) { return before(size_t(a), size_t(b)); });
        QList<RecordRow> rows;
        rows.reserve(rows_.size());
        std::vector<SortKey> keys;
        keys.reserve(count);
        for (int f : from) {
            rows << std::move(rows_[f]);
            keys.push_back(std::move(keys_[size_t(f)]));
        }
        rows_ = std::move(rows);
        keys_ = std::move(keys);
        return from;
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
    // Beside each row, its key in the sort column (empty until the rows
    // are sorted).
    std::vector<SortKey> keys_;
    // Where the row that came n-th in the last load is shown; empty once
    // the rows were sorted anew or one was taken out since.
    std::vector<int> shownAt_;
    int sortColumn_ = -1;
    bool descending_ = false;
    mutable QHash<QString, QIcon> icons_;
    int arrowColumn_ = -1;
    QString arrow_;
};

} // namespace nw
