// Every record list window, driven the same way by objectName: each member
// is a row of the tables below.
#include "desktop/HelpText.h"
#include "data/Tables.h"
#include "kit/RecordEditor.h"
#include "kit/RecordList.h"
#include "kit/SortKeys.h"
#include "kit/ToolRegistry.h"
#include "safe/Registration.h"
#include "support/TestMembers.h"
#include "support/WindowFixture.h"
#include "tools/Registration.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

#include <memory>

using namespace nw;
using nwtest::NoteEditor;
using nwtest::NoteList;
using nwtest::PolicyEditor;
using nwtest::PolicyList;

namespace {

// How one member is driven: its window, list, editor and two text fields.
struct Member {
    // Object names used to find the window, its list view, its popup menu and its editor; the
    // editor name is compared with the modal dialog that opens.
    const char* window;
    const char* list;
    const char* menu;
    const char* editor;
    // The table and two columns the rows are written to and read back from, edited through the
    // title and details boxes named beside them.
    const Table* table;
    const char* titleBox;
    Column title;
    const char* detailsBox;
    Column details;
    // The list window's title and its accessible name; help is only a prefix of the list's help
    // text.
    QString caption;
    QString help;
    // Where a member differs from the plainest ones.
    QString titleName = QStringLiteral("Title");
    QString detailsName = QStringLiteral("Details");
    // Example: the insurance member's window caption has a leading blank, but its editor caption
    // does not.
    QString editorCaption = {}; // empty: the caption
    QString titleLabel = {};    // empty: the caption after a blank
    // shown() strips this prefix, so the insurance member's "-kept" compares as "kept".
    QString shownPrefix = {};   // an item shows it before the title
    bool closeFirst = false;    // "Close" left of "Save"
    // Appended directly after "mnuAdd mnuEdit mnuDelete", so a value such as " mnuOpenURL" needs
    // its own leading blank.
    QString moreCommands = {};  // further popup commands, each after a blank
};

// Built once; a member's position in this list is the int each data row carries.
const QList<Member>& members() {
    static const QList<Member> all{
        {"frmBusiness", "lstBusiness", "mnuBusiness", "frmAddBusiness", &tbl::Business::table,
         "txtTitle", tbl::Business::Title, "txtBusiness", tbl::Business::Details,
         QStringLiteral("Business Data"), QStringLiteral("To Add Business Data")},
        {"frmIntresting", "lstIntresting", "mnuIntresting", "frmAddIntresting",
         &tbl::Intresting::table, "txtTitle", tbl::Intresting::Title, "txtIntresting",
         tbl::Intresting::Details, QStringLiteral("Intresting Things"),
         QStringLiteral("Make a List of Intresting things.")},
        {"frmInsurance", "lstInsurance", "mnuInsurance", "frmAddInsurance", &tbl::Insurance::table,
         "txtCompany", tbl::Insurance::Company, "txtDetails", tbl::Insurance::Plan,
         QStringLiteral(" My Insurance Details"),
         QStringLiteral("Keep Track on your Insurance Details."),
         QStringLiteral("Insurance Company"), QStringLiteral("Plan Details"),
         QStringLiteral("My Insurance Details"), QStringLiteral(" My Insurance Details"),
         QStringLiteral("-"), true},
        {"frmRecepies", "lstRecepies", "mnuRecepies", "frmAddRecepie", &tbl::Recepies::table,
         "txtName", tbl::Recepies::Name, "txtIng", tbl::Recepies::Ingradients,
         QStringLiteral("Recepies"), QStringLiteral("Add your Favorite Recepies"),
         QStringLiteral("Name"), QStringLiteral("Ingredients")},
        {"frmWWWLink",
         "lstWWW",
         "mnuWWW",
         "frmAddWWW",
         &tbl::WWW::table,
         "txtName",
         tbl::WWW::Name,
         "txtDetails",
         tbl::WWW::Details,
         QStringLiteral("WWW Links"),
         QStringLiteral("Store your Fav. WWW Links"),
         QStringLiteral("Name"),
         QStringLiteral("Details"),
         {},
         {},
         {},
         false,
         QStringLiteral(" mnuOpenURL")},
    };
    return all;
}

// Registering both tool sets lets open() find any member's window by objectName. The owner is
// shown before any window opens from it.
struct Fixture : nwtest::WindowFixture {
    explicit Fixture(const Member& m) : member(m) {
        registerSafeTools(tools);
        registerOtherToolTools(tools);
        owner.show();
    }
    RecordListWindow* open() {
        // Every member opens at the same 700 by 500 size, so geometry checks compare like with
        // like.
        return WindowFixture::open<RecordListWindow>(member.window, QSize(700, 500));
    }
    // Valid only after open(): the cast assumes the fixture's window is a record list.
    RecordListWindow* list_() const { return static_cast<RecordListWindow*>(window.get()); }
    QAbstractItemView* list() const { return get<QAbstractItemView>(member.list); }
    QAction* command(const char* name) const {
        return nwtest::find<QAction>(get<QMenu>(member.menu), name);
    }
    // Reads column 0 of each model row in view order and strips the member's prefix where present,
    // so the results compare against plain titles.
    QStringList shown() const {
        QStringList texts;
        auto* model = list()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, 0).data().toString();
            texts << (text.startsWith(member.shownPrefix) ? text.mid(member.shownPrefix.size())
                                                          : text);
        }
        return texts;
    }
    QString editorCaption() const {
        return member.editorCaption.isEmpty() ? member.caption : member.editorCaption;
    }
    QString titleLabel() const {
        // Example: with no label of its own, the business member expects " Business Data".
        return member.titleLabel.isEmpty() ? QLatin1Char(' ') + member.caption : member.titleLabel;
    }
    void select(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }
    qint64 addRow(qint64 of, const QString& title) {
        // Writes straight to the database as the given user, setting only the title column, and
        // returns the new id. The open list will not show the row until it loads again.
        return UserData(data.db(), of).add(*member.table, {{member.title, title}});
    }
    QList<Record> stored() { return data.session().data().list(*member.table); }

    // Refers to an entry of the static members() list, which outlives every fixture.
    const Member& member;
};

QLineEdit* titleIn(QWidget* editor, const Member& m) {
    return nwtest::find<QLineEdit>(editor, m.titleBox);
}
QPlainTextEdit* detailsIn(QWidget* editor, const Member& m) {
    return nwtest::find<QPlainTextEdit>(editor, m.detailsBox);
}
// A right click as the platform delivers it: the press, then the request
// for a context menu at that place.
void rightClick(QWidget* viewport, const QPoint& at) {
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    // The request carries both the local point and its global mapping, so the menu can open where
    // the click happened.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

void doubleClick(QWidget* viewport, const QPoint& at) {
    // The single click makes the item current before the double click arrives at the same point.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
}

void click(QWidget* editor, const char* button) {
    nwtest::find<QPushButton>(editor, button)->click();
}

} // namespace

class tst_recordlists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnShares();
    // Each member-driven test runs once per entry of members(), all sharing one data table.
    void addEditDelete_data() { membersTable(); }
    void addEditDelete();
    void otherUsersRowsAreNeverShown_data() { membersTable(); }
    void otherUsersRowsAreNeverShown();
    void closeChangesNothingAndAddOpensEmpty_data() { membersTable(); }
    void closeChangesNothingAndAddOpensEmpty();
    void editAndDeleteNeedASelectedRow_data() { membersTable(); }
    void editAndDeleteNeedASelectedRow();
    void rightClickOpensThePopup_data() { membersTable(); }
    void rightClickOpensThePopup();
    void failedSaveKeepsWhatWasTyped_data() { membersTable(); }
    void failedSaveKeepsWhatWasTyped();
    void windowAndEditorLookAsTheyShould_data() { membersTable(); }
    void windowAndEditorLookAsTheyShould();
    void emptyListTellsHowToBegin_data() { membersTable(); }
    void emptyListTellsHowToBegin();
    void leavingAnEditor_data();
    void leavingAnEditor();
    void failedSaveNeverTrapsTheEditor();
    void sortKeys_data();
    void sortKeys();
    void sortingKeepsTheSelectedRecord();
    void hooksRunOnlyAfterACommit();
    void paneBesideTheList();
    void menuFromTheKeyboard_data() { membersTable(); }
    void menuFromTheKeyboard();
    void printoutAsShown();
    void iconViewPrintsItsItems();

private:
    static void membersTable();
};

// Each share is a percentage of the width, rounded down. For example, 999 × 40 / 100 = 399.6 gives
// 399 and 999 × 15 / 100 gives 149; the pixels left over are not handed out. A width of zero or
// below gives zeros.
void tst_recordlists::columnShares() {
    QCOMPARE(columnWidths(1000, {20, 40, 20, 20}), (QList<int>{200, 400, 200, 200}));
    QCOMPARE(columnWidths(999, {40, 15, 15, 15, 15}), (QList<int>{399, 149, 149, 149, 149}));
    QCOMPARE(columnWidths(0, {70, 30}), (QList<int>{0, 0}));
    QCOMPARE(columnWidths(-5, {100}), QList<int>{0});
}

void tst_recordlists::membersTable() {
    QTest::addColumn<int>("member");
    // Rows are named after the window's objectName, so a failure names the member.
    for (qsizetype i = 0; i < members().size(); ++i)
        QTest::newRow(members().at(i).window) << int(i);
}

void tst_recordlists::addEditDelete() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    const Member& m = f.member;
    f.open();
    // The list starts empty, so the add below is the only row.
    QCOMPARE(f.window->windowTitle(), m.caption);
    QCOMPARE(nwtest::find<QLabel>(f.window.get(), "lblTitle")->text(), f.titleLabel());
    QVERIFY(f.shown().isEmpty());

    // Apostrophes, double quotes and a line break check that the text is stored and read back
    // exactly as typed.
    const QString title = QStringLiteral("O'Brien's \"best\" client");
    const QString details = QStringLiteral("Line one\nLine 'two' \"quoted\"");
    // then() queues the handler for the next modal editor; answered() counts the editors handled
    // so far.
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        QCOMPARE(editor->objectName(), QLatin1String(m.editor));
        QCOMPARE(editor->windowTitle(), f.editorCaption());
        QVERIFY(titleIn(editor, m)->text().isEmpty());
        QTest::keyClicks(titleIn(editor, m), title);
        detailsIn(editor, m)->setPlainText(details);
        click(editor, "cmdSave");
    });
    f.command("mnuAdd")->trigger();
    QCOMPARE(modal.answered(), 1);
    QCOMPARE(f.stored().size(), 1);
    QCOMPARE(*f.stored().first().text(m.title), title);
    QCOMPARE(*f.stored().first().text(m.details), details);
    QCOMPARE(f.shown(), QStringList{title});
    // The added row's id follows it through the rename and the delete.
    const qint64 id = f.stored().first().id();

    // Edit loads the row and changes exactly it.
    f.addRow(f.user, QStringLiteral("second"));
    // The second row went straight into the database, so the list must load again to show it.
    f.list_()->Load();
    f.select(0);
    modal.then([&](QWidget* editor) {
        QCOMPARE(titleIn(editor, m)->text(), title);
        QCOMPARE(detailsIn(editor, m)->toPlainText(), details);
        titleIn(editor, m)->setText(QStringLiteral("renamed"));
        click(editor, "cmdSave");
    });
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 2);
    QCOMPARE(f.stored().size(), 2);
    QCOMPARE(*f.data.session().data().load(*m.table, id)->text(m.title), QStringLiteral("renamed"));
    // Only the selected row was renamed; the other keeps its title.
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("renamed"), QStringLiteral("second")}));

    // Delete removes the selected row at once, and only it.
    f.select(1);
    f.command("mnuDelete")->trigger();
    QCOMPARE(f.shown(), QStringList{QStringLiteral("renamed")});
    QCOMPARE(f.stored().size(), 1);
    QCOMPARE(f.stored().first().id(), id);

    // A double click on an item edits it; Escape closes like "Close".
    modal.then([](QWidget* editor) { QTest::keyClick(editor, Qt::Key_Escape); });
    const QRect item = f.list()->visualRect(f.list()->model()->index(0, 0));
    doubleClick(f.list()->viewport(), item.center());
    QCOMPARE(modal.answered(), 3);
}

void tst_recordlists::otherUsersRowsAreNeverShown() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    // A second account owns two of the three rows, added on both sides of the current user's row.
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    f.addRow(bob, QStringLiteral("Bob's"));
    f.addRow(f.user, QStringLiteral("Ann's"));
    f.addRow(bob, QStringLiteral("Bob's too"));
    f.open();
    // Only the current user's row is listed.
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Ann's")});
}

void tst_recordlists::closeChangesNothingAndAddOpensEmpty() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    const Member& m = f.member;
    f.addRow(f.user, QStringLiteral("kept"));
    f.open();
    f.select(0);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        // A change typed and then given up with Close must not reach the database.
        titleIn(editor, m)->setText(QStringLiteral("changed"));
        click(editor, "cmdClose");
    });
    f.command("mnuEdit")->trigger();
    // Add after Edit: an empty editor for a new row.
    modal.then([&](QWidget* editor) {
        // Add after an Edit must not carry over the edited row's text.
        QVERIFY(titleIn(editor, m)->text().isEmpty());
        QVERIFY(detailsIn(editor, m)->toPlainText().isEmpty());
        click(editor, "cmdClose");
    });
    f.command("mnuAdd")->trigger();
    QCOMPARE(modal.answered(), 2);
    QCOMPARE(f.stored().size(), 1);
    QCOMPARE(*f.stored().first().text(m.title), QStringLiteral("kept"));
    QCOMPARE(f.shown(), QStringList{QStringLiteral("kept")});
}

void tst_recordlists::editAndDeleteNeedASelectedRow() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    f.addRow(f.user, QStringLiteral("one"));
    f.addRow(f.user, QStringLiteral("two"));
    f.open();
    // Edited and saved once: afterwards nothing is selected.
    f.select(0);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) { click(editor, "cmdSave"); });
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 1);
    f.list()->clearSelection();
    // With no selection the list reports id 0.
    QCOMPARE(f.list_()->selectedId(), 0);

    // Neither command does anything without a selected row.
    modal.then([&](QWidget* editor) { click(editor, "cmdClose"); });
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 1);
    f.command("mnuDelete")->trigger();
    QCOMPARE(f.stored().size(), 2);
    QCOMPARE(f.shown().size(), 2);
    // (The queued answer is used up so the scope ends clean.)
    f.command("mnuAdd")->trigger();
}

void tst_recordlists::rightClickOpensThePopup() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    f.addRow(f.user, QStringLiteral("one"));
    f.addRow(f.user, QStringLiteral("two"));
    f.open();
    // Geometry and global mapping are only reliable once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* menu = nwtest::find<QMenu>(f.window.get(), f.member.menu);
    QWidget* viewport = f.list()->viewport();
    const QRect second = f.list()->visualRect(f.list()->model()->index(1, 0));

    // A left click selects but opens nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      f.list()->visualRect(f.list()->model()->index(0, 0)).center());
    QVERIFY(!menu->isVisible());
    // A right click on an item selects it, then opens the menu there.
    rightClick(viewport, second.center());
    QTRY_VERIFY(menu->isVisible());
    // Assumes the rows are shown in the order stored() lists them.
    QCOMPARE(f.list_()->selectedId(), f.stored().at(1).id());
    QStringList captions;
    // Collects the popup's commands by objectName in menu order.
    for (QAction* action : menu->actions())
        captions << action->objectName();
    QCOMPARE(captions.join(QLatin1Char(' ')),
             QStringLiteral("mnuAdd mnuEdit mnuDelete") + f.member.moreCommands);
    menu->hide();
    // On empty space it opens too, with nothing selected.
    rightClick(viewport, QPoint(viewport->width() - 3, viewport->height() - 3));
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(f.list_()->selectedId(), 0);
    menu->hide();
}

void tst_recordlists::failedSaveKeepsWhatWasTyped() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    const Member& m = f.member;
    // The row is removed later, from inside the editor, so the save has nothing to land on.
    const qint64 id = f.addRow(f.user, QStringLiteral("old"));
    f.open();
    f.select(0);
    nwtest::MessageAnswers messages;
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        // The row goes behind the editor's back; the save cannot land.
        f.data.session().data().remove(*m.table, id);
        titleIn(editor, m)->setText(QStringLiteral("typed"));
        click(editor, "cmdSave");
        // One message is shown and the editor stays open with the text as typed, so nothing is
        // lost.
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(editor->isVisible());
        QCOMPARE(titleIn(editor, m)->text(), QStringLiteral("typed"));
        click(editor, "cmdClose");
    });
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 1);
    // The message says why the save failed, not only that it did.
    QVERIFY(messages.messages.first().text.contains(QStringLiteral("no longer exists")));
}

void tst_recordlists::windowAndEditorLookAsTheyShould() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    const Member& m = f.member;
    f.open();
    QVERIFY(f.list()->accessibleName() == m.caption);
    QVERIFY(helpText(f.list()).startsWith(m.help));
    // The title across the top, the list filling the rest.
    auto* title = nwtest::find<QLabel>(f.window.get(), "lblTitle");
    // The title label spans the top edge, and the list takes the full width and all the height
    // below the label.
    QCOMPARE(title->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(title->width(), f.window->width());
    QCOMPARE(f.list()->geometry(),
             QRect(0, title->height(), f.window->width(), f.window->height() - title->height()));
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        QVERIFY(editor->isModal());
        // The editor is parented to the fixture's owner rather than to the list window.
        QCOMPARE(editor->parentWidget(), &f.owner);
        QCOMPARE(editor->minimumSize(), editor->maximumSize()); // fixed
        // "Save" and "Close" in the member's order, every field named as
        // its label says.
        auto* save = nwtest::find<QPushButton>(editor, "cmdSave");
        auto* close = nwtest::find<QPushButton>(editor, "cmdClose");
        // Only the insurance member puts Close left of Save.
        QCOMPARE(close->x() < save->x(), m.closeFirst);
        QCOMPARE(titleIn(editor, m)->accessibleName(), m.titleName);
        QCOMPARE(detailsIn(editor, m)->accessibleName(), m.detailsName);
        click(editor, "cmdClose");
    });
    f.command("mnuAdd")->trigger();
    QCOMPARE(modal.answered(), 1);
}

void tst_recordlists::emptyListTellsHowToBegin() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    const Member& m = f.member;
    f.open();
    // Shown as the list's accessible description while it is empty, then cleared once there is an
    // entry.
    const QString hint = QStringLiteral("Right-click here or press Insert to add an entry");
    QCOMPARE(f.list()->accessibleDescription(), hint);
    // Insert opens an empty editor for a new entry.
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        QCOMPARE(editor->objectName(), QLatin1String(m.editor));
        QVERIFY(titleIn(editor, m)->text().isEmpty());
        titleIn(editor, m)->setText(QStringLiteral("first"));
        click(editor, "cmdSave");
    });
    f.list()->setFocus();
    // Insert on the focused list opens the same editor as Add.
    QTest::keyClick(f.list(), Qt::Key_Insert);
    QCOMPARE(modal.answered(), 1);
    QCOMPARE(f.shown(), QStringList{QStringLiteral("first")});
    QVERIFY(f.list()->accessibleDescription().isEmpty());
    // The new entry is the selected one.
    QCOMPARE(f.list_()->selectedId(), f.stored().first().id());
}

// Every way out of an editor with Save and Close: its own Close gives up
// what was typed; any other way asks first when something changed.
void tst_recordlists::leavingAnEditor_data() {
    QTest::addColumn<int>("member");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    // NoButton is used for rows where no question may be asked, so none is queued.
    const int none = QMessageBox::NoButton;
    for (qsizetype i = 0; i < members().size(); ++i) {
        // Names each row "window, way" and starts it with the member's index.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", members().at(i).window, name) << int(i);
        };
        // Close gives up the typing without asking.
        row("Close") << "Close" << true << none << false << true << "old";
        // Escape with nothing changed closes without asking.
        row("Escape unchanged") << "Escape" << false << none << false << true << "old";
        row("Escape, Save") << "Escape" << true << int(QMessageBox::Save) << true << true << "new";
        row("Escape, Don't Save") << "Escape" << true << int(QMessageBox::Discard) << true << true
                                  << "old";
        // Cancel keeps the editor open with the typing intact and writes nothing.
        row("Escape, Cancel") << "Escape" << true << int(QMessageBox::Cancel) << true << false
                              << "old";
        // "window" closes the editor as the title bar would, through close().
        row("title bar, Save") << "window" << true << int(QMessageBox::Save) << true << true
                               << "new";
        row("title bar, Cancel") << "window" << true << int(QMessageBox::Cancel) << true << false
                                 << "old";
        row("Save") << "Save" << true << none << false << true << "new";
    }
}

// Each way of leaving starts from one stored row, "old", selected and opened for Edit.
void tst_recordlists::leavingAnEditor() {
    QFETCH(int, member);
    QFETCH(QString, way);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    Fixture f(members().at(member));
    const Member& m = f.member;
    const qint64 id = f.addRow(f.user, QStringLiteral("old"));
    f.open();
    f.select(0);
    // The row's answer is the default for any question asked.
    nwtest::MessageAnswers answers{QMessageBox::StandardButton(answer)};
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        if (typed) {
            // Selecting all first makes the typing replace "old" with "new".
            titleIn(editor, m)->selectAll();
            QTest::keyClicks(titleIn(editor, m), QStringLiteral("new"));
        }
        if (way == QLatin1String("Close"))
            click(editor, "cmdClose");
        else if (way == QLatin1String("Save"))
            click(editor, "cmdSave");
        else if (way == QLatin1String("Escape"))
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            editor->close();
        // The editor stays open only when the question was cancelled. The text must be as typed;
        // Close then ends the modal session.
        QCOMPARE(editor->isVisible(), !closed);
        if (editor->isVisible()) {
            QCOMPARE(titleIn(editor, m)->text(), QStringLiteral("new")); // kept as typed
            click(editor, "cmdClose");
        }
    });
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 1);
    // Exactly one "Save changes?" question is asked, and only when the row expects it.
    QCOMPARE(answers.texts(), asked ? QStringList{QStringLiteral("Save changes?")} : QStringList());
    // Read from the database, not the list, to prove what was written.
    QCOMPARE(*f.data.session().data().load(*m.table, id)->text(m.title), stored);
}

void tst_recordlists::failedSaveNeverTrapsTheEditor() {
    Fixture f(members().first());
    const Member& m = f.member;
    const qint64 id = f.addRow(f.user, QStringLiteral("old"));
    f.open();
    f.select(0);
    nwtest::MessageAnswers answers;
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        f.data.session().data().remove(*m.table, id); // the save cannot land
        titleIn(editor, m)->setText(QStringLiteral("typed"));
        // Asked on the way out, Save fails and says so: the editor stays
        // with the text; then Don't Save lets it go.
        answers.setNextAnswer(QMessageBox::Save);
        answers.setNextAnswer(QMessageBox::Ok);
        answers.setNextAnswer(QMessageBox::Discard);
        // The first close tries to save, fails, and keeps the editor open with the text.
        editor->close();
        QVERIFY(editor->isVisible());
        QCOMPARE(titleIn(editor, m)->text(), QStringLiteral("typed"));
        // The second close asks again; Discard lets the editor go.
        editor->close();
        QVERIFY(!editor->isVisible());
    });
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 1);
    QCOMPARE(answers.messages.size(), 3);
    // The failure message sits between the two questions.
    QVERIFY(answers.messages.at(1).text.contains(QStringLiteral("could not be saved")));
}

void tst_recordlists::sortKeys_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less"); // a before b
    const int text = int(SortKind::Text), number = int(SortKind::Number),
              date = int(SortKind::Date), time = int(SortKind::Time);
    // Case does not decide text order: "apple" precedes "Banana".
    QTest::newRow("text, case") << text << "apple"
                                << "Banana" << true;
    QTest::newRow("text, case both ways") << text << "Banana"
                                          << "apple" << false;
    // Digits inside text compare by value, so 9 precedes 10.
    QTest::newRow("text, numbers in it") << text << "Item 9"
                                         << "Item 10" << true;
    QTest::newRow("text, accents") << text << "été"
                                   << "f" << true;
    QTest::newRow("text, empty first") << text << ""
                                       << "a" << true;
    QTest::newRow("number") << number << "9"
                            << "10" << true;
    QTest::newRow("number, hundred") << number << "100"
                                     << "10" << false;
    QTest::newRow("number, negative") << number << "-1"
                                      << "0" << true;
    // An unreadable number sorts before any readable one, even -5; two unreadable ones are equal,
    // so neither is less.
    QTest::newRow("number, unreadable first") << number << "abc"
                                              << "-5" << true;
    QTest::newRow("number, two unreadable are equal") << number << "abc"
                                                      << "" << false;
    // Dates are read month first, so 12/31/2002 precedes 01/02/2003. 13/45/2002 is unreadable and
    // sorts before 1900.
    QTest::newRow("date, across a year") << date << "12/31/2002"
                                         << "01/02/2003" << true;
    QTest::newRow("date, unreadable first") << date << "13/45/2002"
                                            << "01/01/1900" << true;
    QTest::newRow("time") << time << "09:00:00"
                          << "10:30:00" << true;
    // 9:00:00 PM is 21:00, so it comes after 10:00.
    QTest::newRow("time, afternoon") << time << "9:00:00 PM"
                                     << "10:00:00" << false;
}

void tst_recordlists::sortKeys() {
    QFETCH(int, kind);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    // The US English locale makes the month-first dates and the AM/PM time read as the rows
    // expect.
    nwtest::LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QCollator collator = textCollator();
    const SortKey x(a, SortKind(kind), collator);
    const SortKey y(b, SortKind(kind), collator);
    QCOMPARE(x < y, less);
    // A key is never less than itself, as a strict ordering requires.
    QVERIFY(!(x < x));
}

namespace {

namespace In = tbl::Insurance;

// The same list beside a preview of the chosen policy; a policy that has
// matured shows a picture of its own.
class PolicyPreview : public PolicyList {
public:
    // paneBesideTheList expects the list to be 300 pixels wide in a 1000-pixel window built with
    // this 30.
    explicit PolicyPreview(const ToolContext& context) : PolicyList(context, 30) {
        preview = new QLabel;
        preview->setObjectName(QStringLiteral("lblPreview"));
        setPane(preview);
        // While PolicyList's constructor runs, virtual calls reach its own rowFor, not this
        // class's. Loading here shows the rows with the override applied.
        Load(); // with this class's rows
    }
    QLabel* preview;
    QList<qint64> chosen;

protected:
    RecordRow rowFor(const Record& row) const override {
        RecordRow shown = PolicyList::rowFor(row);
        // A missing maturity date counts as empty, so only a row with some maturity text gets the
        // icon.
        if (!row.text(In::MaturityDate).value_or(QString()).isEmpty())
            shown.icon = QStringLiteral(":/icons/insurance.svg");
        return shown;
    }
    // Records every choice, including 0 for none, so tests can count calls and check the last one.
    void recordChosen(qint64 id) override {
        chosen << id;
        preview->setText(QString::number(id));
    }
};

struct Policies : nwtest::WindowFixture {
    Policies() {
        // Registers the plain policy list and the previewing subclass under their own names.
        tools.add("frmPolicies", [](const ToolContext& c) { return new PolicyList(c); });
        tools.add("frmPolicyPreview", [](const ToolContext& c) { return new PolicyPreview(c); });
        owner.show();
    }
    qint64 add(const QString& company, const QString& amount, const QString& matures) {
        return data.session().data().add(
            In::table, {{In::Company, company}, {In::Amount, amount}, {In::MaturityDate, matures}});
    }
    PolicyList* list() const { return static_cast<PolicyList*>(window.get()); }
    QTreeView* view() const { return get<QTreeView>("lstPolicies"); }
    // Concatenates column 0 of each row, e.g. "dbc" followed by the z rows and then "a".
    QString order() const {
        QString companies;
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            companies += view()->model()->index(r, 0).data().toString();
        return companies;
    }
    void clickHeader(int column) {
        QHeaderView* header = view()->header();
        // Clicks the middle of the section so the click lands on that column's header.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    QAction* command(const char* name) const {
        return nwtest::find<QAction>(get<QMenu>("mnuPolicies"), name);
    }
};

} // namespace

void tst_recordlists::sortingKeepsTheSelectedRecord() {
    Policies f;
    const qint64 a =
        f.add(QStringLiteral("a"), QStringLiteral("100"), QStringLiteral("12/31/2002"));
    f.add(QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("01/02/2003"));
    f.add(QStringLiteral("c"), QStringLiteral("10"), QString());
    f.add(QStringLiteral("d"), QStringLiteral("abc"), QStringLiteral("13/45/2002"));
    // 200 rows with the same amount and date. Their zero-padded names, z000 to z199, show whether
    // equal keys keep their order.
    for (int i = 0; i < 200; ++i) // enough rows that "a" can scroll out of view
        f.add(QStringLiteral("z%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("50"),
              QStringLiteral("06/15/2002"));
    f.open("frmPolicies", QSize(600, 300));
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.list()->selectId(a);

    // Amounts by value, the unreadable first; every click flips the order.
    f.clickHeader(1);
    const QString descending = f.order();
    f.clickHeader(1);
    QVERIFY(f.order().startsWith(QStringLiteral("dbc")));
    QVERIFY(f.order().endsWith(QStringLiteral("a")));
    QVERIFY(descending.startsWith(QStringLiteral("a")));
    QVERIFY(descending.endsWith(QStringLiteral("cbd")));
    // Equal amounts keep the order they had (by company), either way.
    QVERIFY(descending.contains(QStringLiteral("z000z001z002")));
    QVERIFY(f.order().contains(QStringLiteral("z000z001z002")));
    // Dates in time order: no date and a broken one first, 2002 before 2003.
    f.clickHeader(2);
    f.clickHeader(2);
    // (Equal keys keep the order of the sort before.)
    QCOMPARE(f.order().left(2), QStringLiteral("dc"));
    QVERIFY(f.order().endsWith(QStringLiteral("ab")));

    // "a" stayed selected, in view, through every sort and a reload.
    QCOMPARE(f.list()->selectedId(), a);
    f.list()->Load();
    QCOMPARE(f.list()->selectedId(), a);
    QVERIFY(f.order().endsWith(QStringLiteral("ab")));
    // A reload sorts again what changed, even in the same records (equal
    // keys in the order the rows came).
    f.data.session().data().save(In::table, a, {{In::MaturityDate, QStringLiteral("01/01/1999")}});
    f.list()->Load();
    QVERIFY2(f.order().startsWith(QStringLiteral("cdaz")), qPrintable(f.order()));
    QCOMPARE(f.list()->selectedId(), a);
    // The selected row's rectangle still meets the viewport, so the sort scrolled it back into
    // view.
    const QRect shown = f.view()->visualRect(f.view()->currentIndex());
    QVERIFY(f.view()->viewport()->rect().intersects(shown));
    // Edit opens "a", not the row that now sits where "a" was.
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        QCOMPARE(nwtest::find<QLineEdit>(editor, "txtCompany")->text(), QStringLiteral("a"));
        click(editor, "cmdClose");
    });
    // Edit follows the selected id, not the row position it had before sorting.
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 1);
}

// The printout is the list as shown: its title, the shown columns in their
// order and the rows as the last header click sorted them.
void tst_recordlists::printoutAsShown() {
    Policies f;
    f.add(QStringLiteral("a"), QStringLiteral("100"), QStringLiteral("12/31/2002"));
    f.add(QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("01/02/2003"));
    f.add(QStringLiteral("c"), QStringLiteral("10"), QString());
    f.open("frmPolicies", QSize(600, 300));
    // One click puts amounts largest first: a (100), c (10), b (9).
    f.clickHeader(1); // amounts, largest first
    const QStringList header{QStringLiteral("Company"), QStringLiteral("Amount"),
                             QStringLiteral("Matures")};
    const QList<QStringList> rows{
        {QStringLiteral("a"), QStringLiteral("100"), QStringLiteral("12/31/2002")},
        {QStringLiteral("c"), QStringLiteral("10"), QString()},
        {QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("01/02/2003")}};
    std::unique_ptr<QTextDocument> doc = f.list()->printout();
    QVERIFY(doc);
    // The first block is the list's title; then comes a table whose bold header row is followed by
    // plain data rows.
    QCOMPARE(doc->begin().text(), QStringLiteral("Policies"));
    QCOMPARE(nwtest::printedTable(*doc), QList<QStringList>{header} + rows);
    QVERIFY(nwtest::printedRowBold(*doc, 0));
    QVERIFY(!nwtest::printedRowBold(*doc, 1));

    // A column the list does not show stays off the paper.
    f.view()->setColumnHidden(1, true);
    doc = f.list()->printout();
    QList<QStringList> shown{{header.at(0), header.at(2)}};
    for (const QStringList& row : rows)
        shown << QStringList{row.at(0), row.at(2)};
    QCOMPARE(nwtest::printedTable(*doc), shown);
}

void tst_recordlists::iconViewPrintsItsItems() {
    nwtest::WindowFixture f;
    // Only the notes tool is registered; its items print as a one-column table.
    f.tools.add("frmStickyNotes", [](const ToolContext& c) { return new NoteList(c); });
    for (const char* note : {"milk", "call Bob"})
        f.data.session().data().add(tbl::Notes::table,
                                    {{tbl::Notes::Note, QString::fromLatin1(note)}});
    auto* notes = f.open<RecordListWindow>("frmStickyNotes");
    // The notes were added before the window opened; Load is called again before printing.
    notes->Load();
    const std::unique_ptr<QTextDocument> doc = notes->printout();
    QCOMPARE(doc->begin().text(), QStringLiteral("Sticky Notes"));
    QCOMPARE(nwtest::printedTable(*doc),
             (QList<QStringList>{{QStringLiteral("milk")}, {QStringLiteral("call Bob")}}));
}

void tst_recordlists::hooksRunOnlyAfterACommit() {
    Policies f;
    const qint64 kept = f.add(QStringLiteral("kept"), QStringLiteral("1"), QString());
    f.open("frmPolicies");
    nwtest::MessageAnswers answers;
    nwtest::ModalAnswers modal;
    // A save that lands reads today's alarms again.
    modal.then([&](QWidget* editor) {
        nwtest::find<QLineEdit>(editor, "txtCompany")->setText(QStringLiteral("new"));
        click(editor, "cmdSave");
    });
    f.command("mnuAdd")->trigger();
    // alarmLoads counts how often alarms were read again; a committed add makes it 1.
    QCOMPARE(f.alarmLoads, 1);
    // One that fails does not.
    f.list()->selectId(kept);
    modal.then([&](QWidget* editor) {
        // The row is removed under the open editor, so the save fails; Close then ends the editor.
        f.data.session().data().remove(In::table, kept);
        nwtest::find<QLineEdit>(editor, "txtCompany")->setText(QStringLiteral("lost"));
        click(editor, "cmdSave");
        click(editor, "cmdClose");
    });
    f.command("mnuEdit")->trigger();
    QCOMPARE(f.alarmLoads, 1);
    // Neither does a delete the database refuses; one that lands does.
    f.list()->Load();
    f.list()->selectId(f.data.session().data().list(In::table).first().id());
    {
        // While this scope lives, deletes from Insurance are refused; the list must still show
        // "new" and the count must not move.
        nwtest::RefusedWrites refused(f.data.db(), QStringLiteral("DELETE"),
                                      QStringLiteral("Insurance"));
        f.command("mnuDelete")->trigger();
        QCOMPARE(f.alarmLoads, 1);
        QCOMPARE(f.order(), QStringLiteral("new"));
    }
    // Outside the scope the delete lands and the alarms are read once more.
    f.command("mnuDelete")->trigger();
    QCOMPARE(f.alarmLoads, 2);
    QCOMPARE(answers.messages.size(), 2); // the failed save, the refused delete
}

void tst_recordlists::paneBesideTheList() {
    Policies f;
    const qint64 plain = f.add(QStringLiteral("plain"), QStringLiteral("1"), QString());
    const qint64 matured =
        f.add(QStringLiteral("matured"), QStringLiteral("2"), QStringLiteral("01/01/2020"));
    // At 1000 pixels wide, the list takes 300 and the pane covers 300 through 999.
    auto* window = static_cast<PolicyPreview*>(f.open("frmPolicyPreview", QSize(1000, 500)));
    // The list keeps its share of the width, the pane the rest.
    QCOMPARE(f.view()->geometry().width(), 300);
    QCOMPARE(window->preview->geometry().left(), 300);
    QCOMPARE(window->preview->geometry().right(), 999);
    // The pane follows the chosen record, mouse or keyboard.
    f.list()->selectId(matured);
    QCOMPARE(window->preview->text(), QString::number(matured));
    f.view()->setFocus();
    // Moving up and back down chooses through the keyboard; the last choice must match the
    // selected id.
    QTest::keyClick(f.view(), Qt::Key_Up);
    QTest::keyClick(f.view(), Qt::Key_Down);
    QCOMPARE(window->chosen.last(), f.list()->selectedId());
    // A row's own picture, or none.
    const auto pictureOf = [&](qint64 id) {
        for (int r = 0; r < f.view()->model()->rowCount(); ++r) {
            const QModelIndex index = f.view()->model()->index(r, 0);
            if (index.data(Qt::UserRole).toLongLong() == id)
                return index.data(Qt::DecorationRole);
        }
        return QVariant();
    };
    QVERIFY(!pictureOf(matured).value<QIcon>().isNull());
    // A row with no maturity date carries no decoration at all, not an empty icon.
    QVERIFY(!pictureOf(plain).isValid());
    // A reload shows the chosen record anew; one that is gone, nothing.
    const int before = int(window->chosen.size());
    f.list()->selectId(matured);
    window->Load();
    QCOMPARE(window->chosen.size(), before + 2);
    QCOMPARE(window->chosen.last(), matured);
    // Once the record is gone, a reload chooses 0 and the preview shows "0".
    f.data.session().data().remove(In::table, matured);
    window->Load();
    QCOMPARE(window->chosen.last(), 0);
    QCOMPARE(window->preview->text(), QStringLiteral("0"));
}

void tst_recordlists::menuFromTheKeyboard() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    f.addRow(f.user, QStringLiteral("one"));
    f.open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* menu = f.get<QMenu>(f.member.menu);
    f.select(0);
    f.list()->setFocus();
    // Shift+F10 and the menu key open it beside the selected entry.
    QTest::keyClick(f.list(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    const QRect item = f.list()->visualRect(f.list()->currentIndex());
    // Either the menu covers the item's centre or its top-left corner sits exactly there.
    QVERIFY(menu->geometry().contains(f.list()->viewport()->mapToGlobal(item.center())) ||
            menu->pos() == f.list()->viewport()->mapToGlobal(item.center()));
    menu->hide();
    // A keyboard request carries no position, yet the menu must still open.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QCoreApplication::sendEvent(f.list(), &key);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

QTEST_MAIN(tst_recordlists)
#include "tst_recordlists.moc"
