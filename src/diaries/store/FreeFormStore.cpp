/*
 * Keeps the free-form diary's folders and items in two tables, each item holding its folder's ID.
 * tree reads the names from both tables and no pages, while each item's page is read and written
 * on its own through readEntry and saveEntry. Removing a folder removes its items with it inside
 * one transaction. Renames refuse an ID below 1 by throwing DbError before anything is saved.
 */
#include "diaries/store/FreeFormStore.h"

#include "data/Database.h"

namespace nw {

namespace F = tbl::FreeFormFolder;
namespace I = tbl::FreeFormItems;

namespace {
// A row to rename must exist: an ID of 0 would add one.
void mustExist(qint64 id) {
    if (id <= 0)
        throw DbError(QStringLiteral("There is nothing to rename."));
}
} // namespace

const QString& FreeFormStore::newEntry() {
    static const QString text = QStringLiteral("Type your Data Here.");
    return text;
}

FreeFormTree FreeFormStore::tree() const {
    FreeFormTree tree;
    data_.forEach(F::table, {F::FolderName}, {}, {}, [&](const Record& row) {
        tree.folders << FreeFormTree::Folder{row.id(), row.text(F::FolderName).value_or(QString())};
    });
    // Items are read apart from folders and keep their folder's ID as stored, so the caller pairs
    // them by that ID.
    data_.forEach(I::table, {I::FolderID, I::ItemName}, {}, {}, [&](const Record& row) {
        tree.items << FreeFormTree::Item{row.id(), row.value(I::FolderID).toLongLong(),
                                         row.text(I::ItemName).value_or(QString())};
    });
    return tree;
}

qint64 FreeFormStore::addFolder(const QString& name) const {
    return data_.add(F::table, {{F::FolderName, name}});
}

qint64 FreeFormStore::addItem(qint64 folder, const QString& name, const QString& entry) const {
    return data_.add(I::table, {{I::ItemName, name}, {I::FolderID, folder}, {I::Entry, entry}});
}

void FreeFormStore::renameFolder(qint64 id, const QString& name) const {
    mustExist(id);
    data_.save(F::table, id, {{F::FolderName, name}});
}

void FreeFormStore::renameItem(qint64 id, const QString& name) const {
    mustExist(id);
    data_.save(I::table, id, {{I::ItemName, name}});
}

void FreeFormStore::removeFolder(qint64 id) const {
    // The folder row and its items' rows go under one transaction, committed only after both
    // deletes have run.
    Transaction unit(data_.db());
    data_.remove(F::table, id);
    data_.removeWhere(I::table, {{I::FolderID, id}});
    unit.commit();
}

void FreeFormStore::removeItem(qint64 id) const {
    // Only the item's row is removed; its folder is left as it is.
    data_.remove(I::table, id);
}

std::optional<QString> FreeFormStore::entry(qint64 item) const {
    // readEntry with the version dropped; an item with no row gives std::nullopt.
    std::optional<Versioned<QString>> read = readEntry(item);
    if (!read)
        return std::nullopt;
    return read->value;
}

std::optional<Versioned<QString>> FreeFormStore::readEntry(qint64 item) const {
    // Loads only the Entry column of the item's row.
    const std::optional<Record> row = data_.load(I::table, item, {I::Entry});
    if (!row)
        return std::nullopt;
    return Versioned<QString>{row->text(I::Entry).value_or(QString()), row->version()};
}

void FreeFormStore::saveEntry(qint64 item, const QString& entry) const {
    // Writes with no version check.
    data_.save(I::table, item, {{I::Entry, entry}});
}

qint64 FreeFormStore::saveEntry(qint64 item, const QString& entry, qint64 seen) const {
    // Passes on the version the caller read, and returns the version written.
    return data_.save(I::table, item, {{I::Entry, entry}}, seen).version;
}

} // namespace nw
