#pragma once

#include "data/Records.h"

#include <QList>
#include <QString>

namespace nw {

// The free-form diary's folders and items as the tree shows them: names
// only, never the items' pages.
struct FreeFormTree {
    struct Folder {
        qint64 id;
        QString name;
    };
    struct Item {
        qint64 id;
        qint64 folder;
        QString name;
    };
    QList<Folder> folders;
    QList<Item> items;
};

// The rules of the free-form diary: folders of items, each item a page.
class FreeFormStore {
public:
    explicit FreeFormStore(UserData data) : data_(data) {}

    FreeFormTree tree() const;
    qint64 addFolder(const QString& name) const;
    qint64 addItem(qint64 folder, const QString& name, const QString& entry) const;
    // Renames what exists; never makes a row.
    void renameFolder(qint64 id, const QString& name) const;
    void renameItem(qint64 id, const QString& name) const;
    // A folder goes with its items, all or nothing.
    void removeFolder(qint64 id) const;
    void removeItem(qint64 id) const;
    // The item's page; std::nullopt when the item is gone.
    std::optional<QString> entry(qint64 item) const;
    // The same with the row's version, for a later save.
    std::optional<Versioned<QString>> readEntry(qint64 item) const;
    void saveEntry(qint64 item, const QString& entry) const;
    // Checked as UserData::save is; the version written.
    qint64 saveEntry(qint64 item, const QString& entry, qint64 seen) const;

    static const QString& newEntry();

private:
    UserData data_;
};

} // namespace nw
