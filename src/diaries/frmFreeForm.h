#pragma once

#include "kit/ToolContext.h"

#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace nw {

class RichTextBox;
class ToolBar;

// The free-form diary: the user's folders of items, each item a rich-text
// page. Tree commands are written at once; an item's text by "Save".
class frmFreeForm : public QWidget {
    Q_OBJECT
public:
    explicit frmFreeForm(const ToolContext& context, QWidget* parent = nullptr);

    void NewFolder();
    void NewItem();
    void Rename();
    void Delete();
    void Save();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadTree();
    void nodeChosen(QTreeWidgetItem* node);
    void labelEdited(QTreeWidgetItem* node);
    void closeItem();
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                             bool folder);
    QTreeWidgetItem* folderOf(QTreeWidgetItem* node) const;

    const ToolContext& context_;
    qint64 openItem_ = 0; // the item whose text the box holds; 0: none
    bool building_ = false;

    QLabel* lblTitle;
    QTreeWidget* TreeView1;
    ToolBar* ToolBar1;
    QPushButton* cmdSave;
    RichTextBox* rtfFreeForm;
    QMenu* mnuTree;
};

} // namespace nw
