/*
 * Shows the free-form diary as a tree of folders holding items beside a rich-text box for the
 * chosen item. Each node carries its key ("Root", "FLD" or "ITM" plus an ID) and its stored name
 * in item data roles. A change of the current node goes to nodeChosen, which leaves the open item
 * first or puts the selection back. An item node is then read by openPage into the box and the
 * EditSession. building_ silences nodeChosen and labelEdited while the code changes the tree
 * itself. Saving text goes through the session with the version it read. Renames made in place are
 * written by labelEdited.
 */
#include "diaries/frmFreeForm.h"
#include "controls/InkedIcon.h"

#include "controls/ContextMenu.h"
#include "controls/RichTextBox.h"
#include "controls/ToolBar.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "data/Session.h"
#include "data/Twips.h"
#include "diaries/store/FreeFormStore.h"
#include "diaries/PageLayout.h"
#include "diaries/export/Book.h"
#include "kit/TitleLabel.h"
#include "kit/WindowNames.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>

namespace nw {

namespace {

// Both sizes are in twips and are turned into pixels by the screen's DPI in resizeEvent; 3000
// twips are 200 pixels at 96 dots per inch.
constexpr int kTreeWidthTwips = 3000;
constexpr int kMarginTwips = 100;
constexpr int kKey = Qt::UserRole;            // "Root", "FLD" + ID, "ITM" + ID
// labelEdited compares the typed text with this value, and puts it back when a rename is empty or
// fails.
constexpr int kStoredName = Qt::UserRole + 1; // the name as stored, for a refused rename

const QString kRoot = QStringLiteral("Root");
const QString kTitle = QStringLiteral(" Free Form Diary");

// One picture for every folder and one for every item: a big tree makes no
// picture per node.
const QIcon& folderIcon() {
    // The icon is built on first use and shared by every folder node after that.
    static const QIcon icon = inkedIcon(QStringLiteral(":/icons/folder.svg"));
    return icon;
}
const QIcon& itemIcon() {
    static const QIcon icon = inkedIcon(QStringLiteral(":/icons/item.svg"));
    return icon;
}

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
    // "FLD42" gives 42; "Root" gives "t", which reads as 0.
    return keyOf(node).mid(3).toLongLong();
}

} // namespace

frmFreeForm::frmFreeForm(const ToolContext& context, QWidget* parent)
    : PageWindow(parent), context_(context), session_(this, [this] { openPage(session_.key()); }) {
    setObjectName(QLatin1String(windows::frmFreeForm));
    setWindowTitle(QStringLiteral("Free Form Diary"));
    lblTitle = makeTitleLabel(kTitle, this);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setAccessibleName(QStringLiteral("Free-Form Diary"));
    TreeView1->header()->hide();
    // Only the platform's edit key, or a call to editItem, starts renaming; a double click does
    // not.
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed);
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
    addCommand(mnuTree, "mnuNewFolder", QStringLiteral("New Folder"), this,
               [this] { NewFolder(); });
    addCommand(mnuTree, "mnuNewItem", QStringLiteral("New Item"), this, [this] { NewItem(); });
    mnuTree->addSeparator();
    addCommand(mnuTree, "mnuRename", QStringLiteral("Rename"), this, [this] { Rename(); });
    addCommand(mnuTree, "mnuDelete", QStringLiteral("Delete"), this, [this] { Delete(); });
    contextMenu::attach(TreeView1, mnuTree);

    ToolBar1->setTargetTextBox(rtfFreeForm);
    // The box and toolbar stay disabled until an item is opened. loadTree makes the root current
    // while building_ is set, so it opens nothing.
    loadTree();
    closeItem();

    // The page follows the current node however it changes.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { nodeChosen(node); });
    connect(TreeView1, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* node) { labelEdited(node); });
    // Any change to the text, including filling it in openPage, shows the title as unsaved.
    connect(rtfFreeForm, &QTextEdit::textChanged, this, [this] { lblTitle->setSaved(false); });
    connect(cmdSave, &QPushButton::clicked, this, &frmFreeForm::Save);
}

namespace {

// A node made whole before it joins the tree, so that its text is no rename.
QTreeWidgetItem* makeNode(const QString& key, const QString& text, bool folder) {
    auto* node = new QTreeWidgetItem;
    node->setData(0, kKey, key);
    node->setData(0, kStoredName, text);
    node->setText(0, text);
    node->setIcon(0, folder ? folderIcon() : itemIcon());
    // The root cannot be renamed; folders and items can.
    if (key != kRoot)
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

} // namespace

QTreeWidgetItem* frmFreeForm::addNode(QTreeWidgetItem* parent, const QString& key,
                                      const QString& text, bool folder) {
    QTreeWidgetItem* node = makeNode(key, text, folder);
    // The old value is restored rather than cleared, so a call made during a larger build leaves
    // building_ set.
    const bool building = building_;
    building_ = true;
    parent->addChild(node);
    building_ = building;
    return node;
}

void frmFreeForm::loadTree() {
    building_ = true;
    FreeFormTree stored;
    guarded(this, QStringLiteral("The free-form diary could not be read."),
            [&] { stored = FreeFormStore(context_.session.data()).tree(); });
    // The whole tree is made apart and joins the view at once: thousands of
    // items cost one insertion, not one each.
    QTreeWidgetItem* root = makeNode(kRoot, QStringLiteral("Free-Form Diary"), true);
    QHash<qint64, QTreeWidgetItem*> byId;
    byId.reserve(stored.folders.size());
    QList<QTreeWidgetItem*> folders;
    folders.reserve(stored.folders.size());
    for (const FreeFormTree::Folder& folder : std::as_const(stored.folders)) {
        QTreeWidgetItem* node = makeNode(QStringLiteral("FLD%1").arg(folder.id), folder.name, true);
        folders << node;
        byId.insert(folder.id, node);
    }
    QHash<QTreeWidgetItem*, QList<QTreeWidgetItem*>> items;
    for (const FreeFormTree::Item& item : std::as_const(stored.items)) {
        // An item whose folder is gone has nowhere to show.
        if (QTreeWidgetItem* folder = byId.value(item.folder))
            items[folder] << makeNode(QStringLiteral("ITM%1").arg(item.id), item.name, false);
    }
    // Walking the hash in any order only decides which folder is filled first; each folder keeps
    // its items in stored order.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        it.key()->addChildren(it.value());
    root->addChildren(folders);
    TreeView1->addTopLevelItem(root);
    root->setExpanded(true);
    TreeView1->setCurrentItem(root);
    building_ = false;
}

void frmFreeForm::closeItem() {
    ToolBar1->setEnabled(false);
    rtfFreeForm->setEnabled(false);
}

QTreeWidgetItem* frmFreeForm::nodeOf(const QString& key) const {
    // Walks every node in the tree, so the cost grows with its size. A missing key gives nullptr.
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

RecordShown frmFreeForm::showRecord(const RecordRef& record) {
    QString key;
    // Only free-form item and folder records map to a key; any other table is Missing.
    if (record.table == tbl::FreeFormItems::table.text())
        key = QStringLiteral("ITM") + record.key;
    else if (record.table == tbl::FreeFormFolder::table.text())
        key = QStringLiteral("FLD") + record.key;
    QTreeWidgetItem* node = key.isEmpty() ? nullptr : nodeOf(key);
    if (!node)
        return RecordShown::Missing;
    // The tree's own move: the open item is left by its rule first.
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
    return TreeView1->currentItem() == node ? RecordShown::Shown : RecordShown::Stayed;
}

std::unique_ptr<QTextDocument> frmFreeForm::printout() const {
    // With no item open there is nothing to print.
    if (session_.key() == 0)
        return nullptr;
    std::unique_ptr<QTextDocument> doc;
    // A new item's prompt is no writing of the user's, as in the export.
    if (rtfFreeForm->toPlainText() == FreeFormStore::newEntry()) {
        doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(rtfFreeForm->document()->defaultFont());
    } else {
        doc.reset(rtfFreeForm->document()->clone());
    }
    // The heading is the item's name in the tree, or empty if its node is gone.
    const QTreeWidgetItem* node = nodeOf(QStringLiteral("ITM%1").arg(session_.key()));
    book::Section section;
    section.heading = node ? node->text(0) : QString();
    section.level = 2;
    book::frame(*doc, section);
    doc->setMetaInformation(QTextDocument::DocumentTitle, section.heading);
    return doc;
}

void frmFreeForm::nodeChosen(QTreeWidgetItem* node) {
    if (building_)
        return;
    // The user is asked only when an item is open and the new node is something other than that
    // item. If the user stays, the open item is made current again under building_, so this
    // handler is not run again.
    if (session_.key() != 0 && !(isItem(node) && idOf(node) == session_.key()) &&
        !leave(Leaving::Window)) {
        // The user stays on the open item: the tree says so too.
        building_ = true;
        if (QTreeWidgetItem* open = nodeOf(QStringLiteral("ITM%1").arg(session_.key())))
            TreeView1->setCurrentItem(open);
        building_ = false;
        return;
    }
    if (!isItem(node)) {
        // A folder or the root: nothing to write in; the text stays shown.
        closeItem();
        return;
    }
    // An item node opens its own page; nodeChosen has already left the previous one.
    openPage(idOf(node));
}

void frmFreeForm::openPage(qint64 item) {
    std::optional<Versioned<QString>> entry;
    // A failed read is told and changes nothing else.
    if (!guarded(this, QStringLiteral("The item could not be read."),
                 [&] { entry = FreeFormStore(context_.session.data()).readEntry(item); }))
        return;
    // When no entry exists for the ID, the box and toolbar are disabled.
    if (!entry) {
        closeItem();
        return;
    }
    rtfFreeForm->setRtf(entry->value);
    // Filling the box is no edit by the user, so the flag is cleared before the session records
    // the version read.
    rtfFreeForm->document()->setModified(false);
    session_.open(item, *entry);
    ToolBar1->setEnabled(true);
    rtfFreeForm->setEnabled(true);
    lblTitle->setSaved(false);
}

QTreeWidgetItem* frmFreeForm::selectedNode() const {
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void frmFreeForm::NewFolder() {
    const QString name = QStringLiteral("New Folder");
    qint64 id = 0;
    if (!guarded(this, QStringLiteral("The folder could not be made."),
                 [&] { id = FreeFormStore(context_.session.data()).addFolder(name); }))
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
    // An item gives its parent folder. The root, a null node, or an item outside a folder gives
    // nullptr.
    if (isItem(node) && isFolder(node->parent()))
        return node->parent();
    return nullptr;
}

void frmFreeForm::NewItem() {
    // With the root or nothing selected there is no folder to put it in.
    QTreeWidgetItem* folder = folderOf(selectedNode());
    if (!folder)
        return;
    const QString name = QStringLiteral("New Item");
    qint64 id = 0;
    if (!guarded(this, QStringLiteral("The item could not be made."), [&] {
            // The item is stored with the new-entry prompt as its text, which printout treats as
            // blank.
            id = FreeFormStore(context_.session.data())
                     .addItem(idOf(folder), name, FreeFormStore::newEntry());
        }))
        return;
    folder->setExpanded(true);
    QTreeWidgetItem* node = addNode(folder, QStringLiteral("ITM%1").arg(id), name, false);
    // nodeChosen may have kept the old item current, and then no editing starts.
    TreeView1->setCurrentItem(node);
    // The user may have chosen to stay on the item open before.
    if (TreeView1->currentItem() == node)
        TreeView1->editItem(node);
}

void frmFreeForm::Rename() {
    QTreeWidgetItem* node = selectedNode();
    if (node && keyOf(node) != kRoot)
        TreeView1->editItem(node);
}

void frmFreeForm::labelEdited(QTreeWidgetItem* node) {
    // A node whose text matches its stored name is not a rename, so itemChanged fired for any
    // other reason does nothing.
    if (building_ || !node || keyOf(node) == kRoot)
        return;
    const QString typed = node->text(0);
    const QString stored = node->data(0, kStoredName).toString();
    if (typed == stored)
        return;
    // The old name is restored under building_, so the itemChanged that setText sends is ignored.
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
    // On success the stored name is updated under building_, so the next edit compares against it.
    const bool saved = guarded(this, QStringLiteral("The new name could not be saved."), [&] {
        const FreeFormStore store(context_.session.data());
        if (isFolder(node))
            store.renameFolder(idOf(node), typed);
        else if (isItem(node))
            store.renameItem(idOf(node), typed);
    });
    if (saved) {
        building_ = true;
        node->setData(0, kStoredName, typed);
        building_ = false;
    } else {
        restore(); // the tree shows what is stored
    }
}

void frmFreeForm::Delete() {
    QTreeWidgetItem* node = selectedNode();
    if (!node || keyOf(node) == kRoot)
        return;
    const qint64 id = idOf(node);
    const bool folder = isFolder(node);
    // The open item is held when it is the node itself or one of the folder's child items.
    bool holdsOpenItem = !folder && id == session_.key();
    if (folder)
        for (int i = 0; i < node->childCount(); ++i)
            holdsOpenItem = holdsOpenItem || idOf(node->child(i)) == session_.key();
    if (!guarded(this, QStringLiteral("It could not be deleted."), [&] {
            const FreeFormStore store(context_.session.data());
            if (folder)
                store.removeFolder(id);
            else
                store.removeItem(id);
        }))
        return;
    if (holdsOpenItem) {
        // The page is gone: nothing is left to save.
        session_.close();
        rtfFreeForm->clear();
        rtfFreeForm->document()->setModified(false);
        closeItem();
    }
    building_ = true;
    // After the node is freed, the page follows whatever node the view has made current, as if the
    // user had chosen it.
    delete node;
    building_ = false;
    nodeChosen(TreeView1->currentItem());
}

bool frmFreeForm::Save() {
    // With no item open there is nothing to write.
    if (session_.key() == 0)
        return false;
    const QString entry = rtfFreeForm->rtf();
    // A rename changes the row too: only a page written meanwhile is asked about.
    const SaveOutcome outcome = session_.save(
        QStringLiteral("The item could not be saved."), entry,
        [&](qint64 seen) {
            return FreeFormStore(context_.session.data()).saveEntry(session_.key(), entry, seen);
        },
        [&] {
            // The extra check compares the stored text with what was loaded, so a rename alone
            // causes no question; a read error counts as changed.
            try {
                return FreeFormStore(context_.session.data()).entry(session_.key()) !=
                       session_.loaded();
            } catch (const std::exception&) {
                return true; // unknown: the user decides
            }
        });
    if (outcome != SaveOutcome::Saved)
        return false;
    // The title shows saved only after a write, and clearing the flag disables nothing else.
    lblTitle->setSaved(true);
    rtfFreeForm->document()->setModified(false);
    return true;
}

bool frmFreeForm::hasChanges() const {
    // Edits count only while an item is open.
    return session_.key() != 0 && rtfFreeForm->document()->isModified();
}

void frmFreeForm::forgetChanges() {
    rtfFreeForm->document()->setModified(false);
}

void frmFreeForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // freeFormLayout turns the window size, title height, tree width, toolbar height and margin
    // into the rectangles for the four widgets.
    const FreeFormLayout g =
        freeFormLayout(size(), lblTitle->height(), twipsToPixels(kTreeWidthTwips, logicalDpiX()),
                       ToolBar1->sizeHint().height(), twipsToPixels(kMarginTwips, logicalDpiY()));
    lblTitle->setGeometry(g.title);
    TreeView1->setGeometry(g.tree);
    ToolBar1->setGeometry(g.toolbar);
    rtfFreeForm->setGeometry(g.text);
}

} // namespace nw
