// The free-form diary, driven by objectName.
#include "controls/ToolBar.h"
#include "data/Tables.h"
#include "diaries/PageLayout.h"
#include "diaries/Registration.h"
#include "diaries/frmFreeForm.h"
#include "kit/WindowNames.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace nw;

namespace F = tbl::FreeFormFolder;
namespace I = tbl::FreeFormItems;

namespace {

// Registers the diary tools and shows the owner before any window opens. tree(), text(), command()
// and page() all look inside window, so each test calls open() before using them.
struct Diary : nwtest::WindowFixture {
    Diary() {
        registerDiaryTools(tools);
        owner.show();
    }
    frmFreeForm* open() { return WindowFixture::open<frmFreeForm>(windows::frmFreeForm); }
    frmFreeForm* page() const { return static_cast<frmFreeForm*>(window.get()); }
    QTreeWidget* tree() { return nwtest::find<QTreeWidget>(window.get(), "TreeView1"); }
    QTextEdit* text() { return nwtest::find<QTextEdit>(window.get(), "rtfFreeForm"); }
    // Triggers the action straight from mnuTree without showing the menu. The action then works on
    // whatever the tree holds as its current item, which the tests set with select().
    void command(const char* name) {
        nwtest::find<QAction>(nwtest::find<QMenu>(window.get(), "mnuTree"), name)->trigger();
    }
    // The node with this text, anywhere in the tree.
    QTreeWidgetItem* node(const QString& text) {
        // MatchRecursive also searches folders that are collapsed, and the first match wins, so
        // the tests give every node a different text. When nothing matches, select() passes
        // nullptr and clears the current item.
        const auto found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void select(const QString& text) { tree()->setCurrentItem(node(text)); }
    // The tree as "folder: item, item | folder: ..." for comparing.
    QString shape() {
        QStringList folders;
        QTreeWidgetItem* root = tree()->topLevelItem(0);
        for (int f = 0; f < root->childCount(); ++f) {
            QStringList items;
            for (int i = 0; i < root->child(f)->childCount(); ++i)
                items << root->child(f)->child(i)->text(0);
            folders << root->child(f)->text(0) + QStringLiteral(": ") +
                           items.join(QStringLiteral(", "));
        }
        return folders.join(QStringLiteral(" | "));
    }
    // Adds the row for the user `of`. Zero means the fixture's own user, so tests can file rows
    // for a second account. Returns the new row's id.
    qint64 folder(const QString& name, qint64 of = 0) {
        return UserData(data.db(), of ? of : user).add(F::table, {{F::FolderName, name}});
    }
    // The entry text defaults to empty. The folder id is stored as given, even one with no folder
    // row behind it, so tests can make orphans.
    qint64 item(qint64 folderId, const QString& name, const QString& entry = {}, qint64 of = 0) {
        return UserData(data.db(), of ? of : user)
            .add(I::table, {{I::FolderID, folderId}, {I::ItemName, name}, {I::Entry, entry}});
    }
    // The stored folders and items, in the form of shape(); an item whose
    // folder is not stored shows as "?: name".
    QString storedRows() {
        // Reads through the session user's data only, so another account's rows never appear. Each
        // folder's list is removed with take() as that folder is printed, and whatever stays in
        // byFolder belongs to no stored folder. It is listed last as "?: name".
        QMap<qint64, QStringList> byFolder;
        QStringList folders;
        QStringList lost;
        for (const Record& item : data.session().data().list(I::table, {{I::ID}}))
            byFolder[item.value(I::FolderID).toLongLong()] << *item.text(I::ItemName);
        for (const Record& folder : data.session().data().list(F::table, {{F::ID}})) {
            folders << *folder.text(F::FolderName) + QStringLiteral(": ") +
                           byFolder.take(folder.id()).join(QStringLiteral(", "));
        }
        for (const QStringList& names : std::as_const(byFolder))
            for (const QString& name : names)
                lost << QStringLiteral("?: ") + name;
        return (folders + lost).join(QStringLiteral(" | "));
    }
    // Ends the label editing that a new node starts, with this text.
    void finishEditing(const QString& typed) {
        // Runs deferred deletes first, so an editor left from an earlier edit is gone and
        // findChild finds the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // earlier editors
        auto* editor = tree()->findChild<QLineEdit*>();
        // On failure, QVERIFY returns only from this helper. The calling test goes on, with the
        // failure already recorded.
        QVERIFY(editor);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Pressing Return only asks for the commit. The item's new text and its stored row follow
        // once the event loop runs.
        QCoreApplication::processEvents(); // the view commits the edit from its event loop
    }
};

} // namespace

class tst_freeform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout();
    void printoutIsTheOpenItem();
    void newUserSeesAnEmptyRoot();
    void treeIsBuiltFromStoredRows();
    void newFolderAndItemAreFiledRightly();
    void newItemNeedsAFolder();
    void renameIsStoredAndEmptyNamesRefused();
    void folderDeleteTakesItsItemsAndNoOthers();
    void itemTextIsSavedAsRtfAndReloaded();
    void deletingTheOpenItemClosesIt();
    void deletingTheFolderOfTheOpenItemClosesIt();
    void keyboardMovesFollowTheCurrentItem();
    void menuAfterStayingActsOnNothingElse();
};

void tst_freeform::layout() {
    // Worked numbers: the tree and the text start below the 33-pixel title. The tree is 600 − 33 −
    // 7 = 560 high, so the last argument is kept free at the bottom. The toolbar takes 900 − 200 =
    // 700 of the width and is 60 high. The text starts at 33 + 60 = 93 and is 560 − 60 = 500 high.
    const FreeFormLayout g = freeFormLayout(QSize(900, 600), 33, 200, 60, 7);
    QCOMPARE(g.title, QRect(0, 0, 900, 33));
    QCOMPARE(g.tree, QRect(0, 33, 200, 560));
    QCOMPARE(g.toolbar, QRect(200, 33, 700, 60));
    QCOMPARE(g.text, QRect(200, 93, 700, 500));
}

// A user with no rows gets just the expanded root. Text, toolbar and Save stay disabled because no
// item is open.
void tst_freeform::newUserSeesAnEmptyRoot() {
    Diary f;
    f.open();
    QCOMPARE(f.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = f.tree()->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Free-Form Diary"));
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 0);
    QVERIFY(!f.text()->isEnabled());
    QVERIFY(!nwtest::find<ToolBar>(f.window.get(), "ToolBar1")->isEnabled());
    QVERIFY(!nwtest::find<QPushButton>(f.window.get(), "cmdSave")->isEnabled());
    // The window title is compared with its leading space.
    QCOMPARE(f.title(), QStringLiteral(" Free Form Diary"));
    // Rename and Delete on the root do nothing.
    f.select(QStringLiteral("Free-Form Diary"));
    f.command("mnuRename");
    // Passes if no editor exists at all, or if one exists but stays hidden.
    QVERIFY(!f.tree()->findChild<QLineEdit*>() || !f.tree()->findChild<QLineEdit*>()->isVisible());
    f.command("mnuDelete");
    QCOMPARE(f.tree()->topLevelItemCount(), 1);
}

// The orphan (folder 999) and Bob's rows must not show. Folders and items keep their stored order,
// so Rome comes before Paris, and folders start collapsed.
void tst_freeform::treeIsBuiltFromStoredRows() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    const qint64 notes = f.folder(QStringLiteral("Notes"));
    f.item(trips, QStringLiteral("Rome"));
    f.item(notes, QStringLiteral("Shopping"));
    f.item(trips, QStringLiteral("Paris"));
    f.item(999, QStringLiteral("Orphan")); // its folder is gone
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    f.item(f.folder(QStringLiteral("Bob's"), bob), QStringLiteral("Bob's item"), {}, bob);
    f.open();
    QCOMPARE(f.shape(), QStringLiteral("Trips: Rome, Paris | Notes: Shopping"));
    QVERIFY(!f.node(QStringLiteral("Trips"))->isExpanded());
}

// A new node starts label editing, so each command is followed by finishEditing() before the tree
// or the table is checked.
void tst_freeform::newFolderAndItemAreFiledRightly() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    f.item(trips, QStringLiteral("Rome"));
    f.open();
    // A new item with an item selected goes into that item's folder.
    f.select(QStringLiteral("Rome"));
    f.command("mnuNewItem");
    f.finishEditing(QStringLiteral("Venice"));
    // A new folder with an item selected goes under the root.
    f.select(QStringLiteral("Venice"));
    f.command("mnuNewFolder");
    f.finishEditing(QStringLiteral("Recipes"));
    // The tree and the stored rows are compared in the same string form. A stray item named
    // "Recipes", or an orphan, would make the strings differ.
    QCOMPARE(f.shape(), QStringLiteral("Trips: Rome, Venice | Recipes: "));
    // Exactly the rows asked for: no stray item for the new folder's name,
    // none without a folder.
    QCOMPARE(f.storedRows(), QStringLiteral("Trips: Rome, Venice | Recipes: "));

    const auto items =
        f.data.session().data().listWhere(I::table, {{I::ItemName, QStringLiteral("Venice")}});
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().value(I::FolderID).toLongLong(), trips);
    // A new item is stored at once with the starting prompt as its entry.
    QCOMPARE(*items.first().text(I::Entry), QStringLiteral("Type your Data Here."));
    QCOMPARE(f.data.session()
                 .data()
                 .listWhere(F::table, {{F::FolderName, QStringLiteral("Recipes")}})
                 .size(),
             1);

    // A new item opens with its starting text when chosen.
    f.select(QStringLiteral("Venice"));
    QVERIFY(f.text()->isEnabled());
    QCOMPARE(f.text()->toPlainText(), QStringLiteral("Type your Data Here."));
}

// Neither the root nor no current item at all gives a folder for a new item. Both commands must
// leave the table and the root empty, and no editor may be left waiting.
void tst_freeform::newItemNeedsAFolder() {
    Diary f;
    f.open();
    f.select(QStringLiteral("Free-Form Diary"));
    f.command("mnuNewItem");
    f.tree()->setCurrentItem(nullptr);
    f.command("mnuNewItem");
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("FreeFormItems")), 0);
    QCOMPARE(f.tree()->topLevelItem(0)->childCount(), 0);
}

void tst_freeform::renameIsStoredAndEmptyNamesRefused() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    const qint64 rome = f.item(trips, QStringLiteral("Rome"));
    f.open();
    f.node(QStringLiteral("Trips"))->setExpanded(true);
    f.select(QStringLiteral("Rome"));
    f.command("mnuRename");
    // Renaming the item writes the new name to its stored row straight away.
    f.finishEditing(QStringLiteral("Roma"));
    QCOMPARE(*f.data.session().data().load(I::table, rome)->text(I::ItemName),
             QStringLiteral("Roma"));
    f.select(QStringLiteral("Trips"));
    f.command("mnuRename");
    // A name of blanks only is refused. Both the node's text and the stored folder name keep
    // "Trips".
    f.finishEditing(QStringLiteral("   "));
    QCOMPARE(f.node(QStringLiteral("Trips"))->text(0), QStringLiteral("Trips"));
    QCOMPARE(*f.data.session().data().load(F::table, trips)->text(F::FolderName),
             QStringLiteral("Trips"));
}

// Bob's item uses the same folder number as Ann's Trips. Deleting Trips must remove only the
// session user's items, so Bob's row survives.
void tst_freeform::folderDeleteTakesItsItemsAndNoOthers() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    const qint64 notes = f.folder(QStringLiteral("Notes"));
    f.item(trips, QStringLiteral("Rome"));
    f.item(trips, QStringLiteral("Paris"));
    f.item(notes, QStringLiteral("Shopping"));
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    f.item(trips, QStringLiteral("Bob's, same folder number"), {}, bob);
    f.open();
    f.select(QStringLiteral("Trips"));
    f.command("mnuDelete");
    QCOMPARE(f.shape(), QStringLiteral("Notes: Shopping"));
    QCOMPARE(f.data.session().data().list(I::table).size(), 1);
    QCOMPARE(f.data.session().data().list(F::table).size(), 1);
    QCOMPARE(UserData(f.data.db(), bob).list(I::table).size(), 1);
}

// The entry starts as plain "old" and loads as it is. After Save it is stored as RTF, and
// reopening the window reads the bold text back from that RTF.
void tst_freeform::itemTextIsSavedAsRtfAndReloaded() {
    Diary f;
    const qint64 rome =
        f.item(f.folder(QStringLiteral("Trips")), QStringLiteral("Rome"), QStringLiteral("old"));
    f.open();
    f.node(QStringLiteral("Trips"))->setExpanded(true);
    f.select(QStringLiteral("Rome"));
    QCOMPARE(f.text()->toPlainText(), QStringLiteral("old"));
    f.text()->setHtml(QStringLiteral("<p>The <b>Colosseum</b> at night</p>"));
    // The title gains " - Saved" only after Save.
    QCOMPARE(f.title(), QStringLiteral(" Free Form Diary"));
    nwtest::find<QPushButton>(f.window.get(), "cmdSave")->click();
    QCOMPARE(f.title(), QStringLiteral(" Free Form Diary - Saved"));
    const QString stored = *f.data.session().data().load(I::table, rome)->text(I::Entry);
    QVERIFY(stored.startsWith(QStringLiteral("{\\rtf1")));
    // Choosing a folder closes the page but leaves its text in view.
    f.select(QStringLiteral("Trips"));
    QVERIFY(!f.text()->isEnabled());
    QVERIFY(f.text()->toPlainText().contains(QStringLiteral("Colosseum")));
    f.open();
    f.select(QStringLiteral("Rome"));
    QCOMPARE(f.text()->toPlainText(), QStringLiteral("The Colosseum at night"));
    QTextCursor bold(f.text()->document());
    // "The " fills positions 0 to 3, so position 6 falls inside "Colosseum". charFormat() reports
    // the character before the cursor, which must be bold.
    bold.setPosition(6);
    QVERIFY(bold.charFormat().fontWeight() >= QFont::Bold);
}

// Deleting the open item disables and empties the box. The later Save writes nothing and leaves
// the title without " - Saved".
void tst_freeform::deletingTheOpenItemClosesIt() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    f.item(trips, QStringLiteral("Rome"), QStringLiteral("text"));
    f.open();
    f.select(QStringLiteral("Rome"));
    QVERIFY(f.text()->isEnabled());
    f.command("mnuDelete");
    QVERIFY(!f.text()->isEnabled());
    QVERIFY(f.text()->toPlainText().isEmpty());
    f.page()->Save();
    QCOMPARE(f.title(), QStringLiteral(" Free Form Diary"));
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("FreeFormItems")), 0);
}

void tst_freeform::deletingTheFolderOfTheOpenItemClosesIt() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    f.item(trips, QStringLiteral("Rome"), QStringLiteral("text"));
    f.item(f.folder(QStringLiteral("Notes")), QStringLiteral("Shopping"), QStringLiteral("milk"));
    f.open();
    f.select(QStringLiteral("Rome"));
    QVERIFY(f.text()->isEnabled());
    // Rome is still the page on show, even though the current node is now its folder.
    f.select(QStringLiteral("Trips")); // the page stays in view
    // Records every message box, so the test can prove that Save stays silent.
    nwtest::MessageAnswers answers;
    f.command("mnuDelete");
    QVERIFY(!f.text()->isEnabled());
    QVERIFY(f.text()->toPlainText().isEmpty());
    // A later Save has nothing to write and nothing to say.
    QVERIFY(!f.page()->Save());
    QCOMPARE(answers.texts(), QStringList());
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("FreeFormItems")), 1);
    QCOMPARE(f.data.session().data().list(I::table).value(0).text(I::Entry),
             QStringLiteral("milk"));
}

// Each keyboard move loads the item it lands on. Down from Rome shows Paris's page. Up twice
// passes Rome and lands on Trips, and a folder disables the box.
void tst_freeform::keyboardMovesFollowTheCurrentItem() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    f.item(trips, QStringLiteral("Rome"), QStringLiteral("Rome's page"));
    f.item(trips, QStringLiteral("Paris"), QStringLiteral("Paris's page"));
    f.open();
    f.node(QStringLiteral("Trips"))->setExpanded(true);
    f.select(QStringLiteral("Rome"));
    f.tree()->setFocus();
    QTest::keyClick(f.tree(), Qt::Key_Down);
    QCOMPARE(f.tree()->currentItem()->text(0), QStringLiteral("Paris"));
    QCOMPARE(f.text()->toPlainText(), QStringLiteral("Paris's page"));
    QTest::keyClick(f.tree(), Qt::Key_Up);
    QTest::keyClick(f.tree(), Qt::Key_Up);
    QCOMPARE(f.tree()->currentItem()->text(0), QStringLiteral("Trips"));
    QVERIFY(!f.text()->isEnabled());
}

// A right click on another item while the open one has changes asks
// first; when the user stays, no menu opens for the item that stayed open.
void tst_freeform::menuAfterStayingActsOnNothingElse() {
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    f.item(trips, QStringLiteral("Rome"));
    f.item(trips, QStringLiteral("Oslo"));
    f.open();
    // Waits until the window is on screen, so the item rectangle and its global position are real.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.select(QStringLiteral("Rome"));
    // Typing into Rome's page leaves unsaved changes, which is what makes the window ask.
    QTest::keyClicks(f.text(), QStringLiteral("typed"));
    // Cancel answers the "Save changes?" question, which means staying on Rome.
    nwtest::MessageAnswers answers{QMessageBox::Cancel};
    auto* menu = f.get<QMenu>("mnuTree");
    QWidget* viewport = f.tree()->viewport();
    const QPoint at = f.tree()->visualItemRect(f.node(QStringLiteral("Oslo"))).center();
    // The context-menu event goes straight to the viewport, as a right click over Oslo would
    // deliver it.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &request);
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("Save changes?")});
    QVERIFY(!menu->isVisible());
    QCOMPARE(f.tree()->currentItem(), f.node(QStringLiteral("Rome")));
    QVERIFY(f.text()->toPlainText().contains(QStringLiteral("typed")));
}

// The open item's text as shown under its name; a new item's prompt is
// left out, as the export leaves it out.
void tst_freeform::printoutIsTheOpenItem() {
    // The stored entry is the new-item prompt itself, so at first the printout holds only the
    // item's name.
    Diary f;
    const qint64 trips = f.folder(QStringLiteral("Trips"));
    f.item(trips, QStringLiteral("Rome"), QStringLiteral("Type your Data Here."));
    f.open();
    // printout() returns no document while no item is open.
    QVERIFY(!f.page()->printout()); // no item open
    f.select(QStringLiteral("Rome"));
    // Builds a fresh document on each call, so it follows whatever text is in the box at that
    // moment.
    const auto blocks = [&] {
        QStringList texts;
        const std::unique_ptr<QTextDocument> doc = f.page()->printout();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            texts << b.text();
        return texts;
    };
    QCOMPARE(blocks(), QStringList{QStringLiteral("Rome")});
    f.text()->setPlainText(QStringLiteral("Sunny"));
    QCOMPARE(blocks(), (QStringList{QStringLiteral("Rome"), QStringLiteral("Sunny")}));
}

QTEST_MAIN(tst_freeform)
#include "tst_freeform.moc"
