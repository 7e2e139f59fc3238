#include "diaries/frmFreeForm.h"

#include "controls/RichTextBox.h"
#include "kit/TitleLabel.h"
#include "controls/ToolBar.h"
#include "core/Database.h"
#include "core/Dialogs.h"
#include "core/HelpText.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "diaries/PageLayout.h"
#include "kit/WindowNames.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace nw {

namespace F = tbl::FreeFormFolder;
namespace I = tbl::FreeFormItems;

namespace {

constexpr int kTreeWidthTwips = 3000;
constexpr int kMarginTwips = 100;
constexpr int kKey = Qt::UserRole;            // "Root", "FLD" + ID, "ITM" + ID
constexpr int kStoredName = Qt::UserRole + 1; // the name as stored, for a refused rename

const QString kRoot = QStringLiteral("Root");
const QString kTitle = QStringLiteral(" Free Form Diary");

QString keyOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, kKey).toString() : QString();
}
bool isItem(const QTreeWidgetItem* node) {
    return keyOf(node).startsWith(QLatin1String("ITM"));
}
bool isFolder(const QTreeWidgetItem* node) {
    return keyOf(node).startsWith(QLatin1String("FLD"));
}
// The record ID in a node's key; 0 for the root or a damaged key.
qint64 idOf(const QTreeWidgetItem* node) {
    return keyOf(node).mid(3).toLongLong();
}

} // namespace

frmFreeForm::frmFreeForm(const ToolContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(QLatin1String(windows::frmFreeForm));
    setWindowTitle(QStringLiteral("Free Form Diary"));
    lblTitle = makeTitleLabel(kTitle, this);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(QStringLiteral("Free-Form Diary"));
    TreeView1->header()->hide();
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    setHelpText(TreeView1,
                QStringLiteral("This is Free-Form Diary. You can write the Diary in any random "
                               "format. Useful for writting Journy/Trip Details, Memories in "
                               "Folder/Item Manner. Right Click on Diary Tree for Details. Right "
                               "Click to Add/Edit/Delete Folder or Items in Free Form Diary."));

    ToolBar1 = new ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    cmdSave = ToolBar1->addHostButton("cmdSave", QStringLiteral("Save"));
    rtfFreeForm = new RichTextBox(this);
    rtfFreeForm->setObjectName(QStringLiteral("rtfFreeForm"));
    rtfFreeForm->setAccessibleName(QStringLiteral("Item text"));

    mnuTree = new QMenu(this);
    mnuTree->setObjectName(QStringLiteral("mnuTree"));
    const auto command = [this](const char* name, const QString& caption, auto slot) {
        QAction* action = mnuTree->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
    };
    command("mnuNewFolder", QStringLiteral("New Folder"), [this] { NewFolder(); });
    command("mnuNewItem", QStringLiteral("New Item"), [this] { NewItem(); });
    mnuTree->addSeparator();
    command("mnuRename", QStringLiteral("Rename"), [this] { Rename(); });
    command("mnuDelete", QStringLiteral("Delete"), [this] { Delete(); });

    ToolBar1->setTargetTextBox(rtfFreeForm);
    loadTree();
    closeItem();

    // The page follows the current node however it changes.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { nodeChosen(node); });
    connect(TreeView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* node) { labelEdited(node); });
    connect(rtfFreeForm, &QTextEdit::textChanged, this, [this] { lblTitle->setText(kTitle); });
    connect(cmdSave, &QPushButton::clicked, this, &frmFreeForm::Save);
}

QTreeWidgetItem* frmFreeForm::addNode(QTreeWidgetItem* parent, const QString& key,
                                      const QString& text, bool folder) {
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    node->setText(0, text);
    node->setData(0, kKey, key);
    node->setData(0, kStoredName, text);
    node->setIcon(0, QIcon(folder ? QStringLiteral(":/icons/folder.svg")
                                  : QStringLiteral(":/icons/item.svg")));
    if (key != kRoot)
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

void frmFreeForm::loadTree() {
    building_ = true;
    QTreeWidgetItem* root = addNode(nullptr, kRoot, QStringLiteral("Free-Form Diary"), true);
    QList<Record> folders;
    QList<Record> items;
    guarded(this, QStringLiteral("The free-form diary could not be read."), [&] {
        folders = context_.session.data().list(F::table);
        items = context_.session.data().list(I::table);
    });
    QHash<qint64, QTreeWidgetItem*> byId;
    for (const Record& folder : std::as_const(folders))
        byId.insert(folder.id(), addNode(root, QStringLiteral("FLD%1").arg(folder.id()),
                                         folder.text(F::FolderName).value_or(QString()), true));
    for (const Record& item : std::as_const(items)) {
        // An item whose folder is gone has nowhere to show.
        QTreeWidgetItem* folder = byId.value(item.value(I::FolderID).toLongLong());
        if (folder)
            addNode(folder, QStringLiteral("ITM%1").arg(item.id()),
                    item.text(I::ItemName).value_or(QString()), false);
    }
    root->setExpanded(true);
    TreeView1->setCurrentItem(root);
    building_ = false;
}

void frmFreeForm::closeItem() {
    ToolBar1->setEnabled(false);
    rtfFreeForm->setEnabled(false);
}

void frmFreeForm::nodeChosen(QTreeWidgetItem* node) {
    if (building_)
        return;
    if (!isItem(node)) {
        // A folder or the root: nothing to write in; the text stays shown.
        closeItem();
        return;
    }
    std::optional<Record> row;
    if (!guarded(this, QStringLiteral("The item could not be read."),
                 [&] { row = context_.session.data().load(I::table, idOf(node)); }))
        return;
    if (!row) {
        closeItem();
        return;
    }
    rtfFreeForm->setRtf(row->text(I::Entry).value_or(QString()));
    openItem_ = row->id();
    ToolBar1->setEnabled(true);
    rtfFreeForm->setEnabled(true);
    lblTitle->setText(kTitle);
}

void frmFreeForm::NewFolder() {
    const QString name = QStringLiteral("New Folder");
    qint64 id = 0;
    if (!guarded(this, QStringLiteral("The folder could not be made."), [&] {
            id = context_.session.data().add(F::table, {{F::FolderName, name}});
        }))
        return;
    // Always under the root, whatever is selected.
    QTreeWidgetItem* node =
        addNode(TreeView1->topLevelItem(0), QStringLiteral("FLD%1").arg(id), name, true);
    TreeView1->setCurrentItem(node);
    TreeView1->editItem(node);
}

QTreeWidgetItem* frmFreeForm::folderOf(QTreeWidgetItem* node) const {
    if (isFolder(node))
        return node;
    if (isItem(node) && isFolder(node->parent()))
        return node->parent();
    return nullptr;
}

void frmFreeForm::NewItem() {
    // With the root or nothing selected there is no folder to put it in.
    QTreeWidgetItem* folder = folderOf(TreeView1->currentItem());
    if (!folder)
        return;
    const QString name = QStringLiteral("New Item");
    qint64 id = 0;
    if (!guarded(this, QStringLiteral("The item could not be made."), [&] {
            id = context_.session.data().add(I::table,
                                             {{I::ItemName, name},
                                              {I::FolderID, idOf(folder)},
                                              {I::Entry, QStringLiteral("Type your Data Here.")}});
        }))
        return;
    folder->setExpanded(true);
    QTreeWidgetItem* node = addNode(folder, QStringLiteral("ITM%1").arg(id), name, false);
    TreeView1->setCurrentItem(node);
    TreeView1->editItem(node);
}

void frmFreeForm::Rename() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (node && keyOf(node) != kRoot)
        TreeView1->editItem(node);
}

void frmFreeForm::labelEdited(QTreeWidgetItem* node) {
    if (building_ || !node || keyOf(node) == kRoot)
        return;
    const QString typed = node->text(0);
    const QString stored = node->data(0, kStoredName).toString();
    if (typed == stored)
        return;
    const auto restore = [&] {
        building_ = true;
        node->setText(0, stored);
        building_ = false;
    };
    // An empty name keeps the old one.
    if (typed.trimmed().isEmpty()) {
        restore();
        return;
    }
    const bool saved = guarded(this, QStringLiteral("The new name could not be saved."), [&] {
        const UserData data = context_.session.data();
        if (isFolder(node))
            data.save(F::table, idOf(node), {{F::FolderName, typed}});
        else
            data.save(I::table, idOf(node), {{I::ItemName, typed}});
    });
    if (saved)
        node->setData(0, kStoredName, typed);
    else
        restore(); // the tree shows what is stored
}

void frmFreeForm::Delete() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || keyOf(node) == kRoot)
        return;
    const qint64 id = idOf(node);
    const bool folder = isFolder(node);
    bool holdsOpenItem = !folder && id == openItem_;
    if (folder)
        for (int i = 0; i < node->childCount(); ++i)
            holdsOpenItem = holdsOpenItem || idOf(node->child(i)) == openItem_;
    if (!guarded(this, QStringLiteral("It could not be deleted."), [&] {
            const UserData data = context_.session.data();
            // A folder and its items go together or not at all.
            Transaction unit(context_.session.db());
            if (folder) {
                data.remove(F::table, id);
                data.removeWhere(I::table, {{I::FolderID, id}});
            } else {
                data.remove(I::table, id);
            }
            unit.commit();
        }))
        return;
    if (holdsOpenItem) {
        // The page is gone: nothing is left to save.
        openItem_ = 0;
        rtfFreeForm->clear();
        closeItem();
    }
    delete node;
}

void frmFreeForm::Save() {
    if (openItem_ == 0)
        return;
    const QString entry = rtfFreeForm->rtf();
    if (guarded(this, QStringLiteral("The item could not be saved."), [&] {
            context_.session.data().save(I::table, openItem_, {{I::Entry, entry}});
        }))
        lblTitle->setText(kTitle + QStringLiteral(" - Saved"));
}

bool frmFreeForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == TreeView1 || watched == TreeView1->viewport()) &&
        event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        QPoint global = request->globalPos();
        if (request->reason() == QContextMenuEvent::Mouse) {
            // A right click picks the node under the mouse, as in every list.
            const QPoint at = watched == TreeView1
                                  ? TreeView1->viewport()->mapFrom(TreeView1, request->pos())
                                  : request->pos();
            if (QTreeWidgetItem* node = TreeView1->itemAt(at))
                TreeView1->setCurrentItem(node);
        } else if (QTreeWidgetItem* node = TreeView1->currentItem()) {
            global = TreeView1->viewport()->mapToGlobal(TreeView1->visualItemRect(node).center());
        }
        mnuTree->popup(global);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmFreeForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const FreeFormLayout g =
        freeFormLayout(size(), lblTitle->height(), twipsToPixels(kTreeWidthTwips, logicalDpiX()),
                       ToolBar1->sizeHint().height(), twipsToPixels(kMarginTwips, logicalDpiY()));
    lblTitle->setGeometry(g.title);
    TreeView1->setGeometry(g.tree);
    ToolBar1->setGeometry(g.toolbar);
    rtfFreeForm->setGeometry(g.text);
}

} // namespace nw
