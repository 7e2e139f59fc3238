#pragma once

#include "kit/EditSession.h"
#include "kit/PageWindow.h"
#include "kit/Printable.h"
#include "kit/ShowRecord.h"
#include "kit/ToolContext.h"

#include <QWidget>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nw {

class RichTextBox;
class TitleLabel;
class ToolBar;

// The free-form diary: the user's folders of items, each item a rich-text
// page. Tree commands are written at once; an item's text by "Save".
// Leaving an item with unsaved changes asks whether to save them.
class frmFreeForm : public PageWindow, public ShowsRecords, public Printable {
    Q_OBJECT
public:
    explicit frmFreeForm(const ToolContext& context, QWidget* parent = nullptr);

    // The commands act on the selected node.
    void NewFolder();
    void NewItem();
    void Rename();
    void Delete();
    // False when nothing was written (no item open, or a failed write,
    // which the user is told of).
    bool Save();

    // Selects the item (opening its text) or the folder.
    RecordShown showRecord(const RecordRef& record) override;

    // The open item's text as shown under its name; nullptr while no item
    // was opened.
    std::unique_ptr<QTextDocument> printout() const override;

protected:
    bool hasChanges() const override;
    bool saveChanges() override { return Save(); }
    void forgetChanges() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadTree();
    void nodeChosen(QTreeWidgetItem* node);
    void labelEdited(QTreeWidgetItem* node);
    void closeItem();
    // Opens the item's page in the box; a failed read leaves the box as it was.
    void openPage(qint64 item);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                             bool folder);
    QTreeWidgetItem* folderOf(QTreeWidgetItem* node) const;
    QTreeWidgetItem* selectedNode() const;
    QTreeWidgetItem* nodeOf(const QString& key) const;

    const ToolContext& context_;
    // The item whose text the box holds (0: none), its page as read or
    // last saved.
    EditSession<qint64, QString> session_;
    bool building_ = false;

    TitleLabel* lblTitle;
    QTreeWidget* TreeView1;
    ToolBar* ToolBar1;
    QPushButton* cmdSave;
    RichTextBox* rtfFreeForm;
    QMenu* mnuTree;
};

} // namespace nw
