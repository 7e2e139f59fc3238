// Every record list window, driven the same way by objectName: each member
// is a row of the tables below.
#include "core/HelpText.h"
#include "core/Tables.h"
#include "kit/RecordEditor.h"
#include "kit/RecordList.h"
#include "kit/ToolRegistry.h"
#include "safe/Tools.h"
#include "support/WindowFixture.h"
#include "tools/Tools.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace nw;

namespace {

// How one member is driven: its window, list, editor and two text fields.
struct Member {
    const char* window;
    const char* list;
    const char* menu;
    const char* editor;
    const Table* table;
    const char* titleBox;
    Column title;
    const char* detailsBox;
    Column details;
    QString caption;
    QString help;
};

const QList<Member>& members() {
    static const QList<Member> all{
        {"frmBusiness", "lstBusiness", "mnuBusiness", "frmAddBusiness", &tbl::Business::table,
         "txtTitle", tbl::Business::Title, "txtBusiness", tbl::Business::Details,
         QStringLiteral("Business Data"), QStringLiteral("To Add Business Data")},
        {"frmIntresting", "lstIntresting", "mnuIntresting", "frmAddIntresting",
         &tbl::Intresting::table, "txtTitle", tbl::Intresting::Title, "txtIntresting",
         tbl::Intresting::Details, QStringLiteral("Intresting Things"),
         QStringLiteral("Make a List of Intresting things.")},
    };
    return all;
}

struct Fixture : nwtest::WindowFixture {
    explicit Fixture(const Member& m) : member(m) {
        registerSafeTools(tools);
        registerOtherToolTools(tools);
        owner.show();
    }
    RecordListWindow* open() {
        return WindowFixture::open<RecordListWindow>(member.window, QSize(700, 500));
    }
    RecordListWindow* list_() const { return static_cast<RecordListWindow*>(window.get()); }
    QAbstractItemView* list() const { return get<QAbstractItemView>(member.list); }
    QAction* command(const char* name) const {
        return nwtest::find<QAction>(get<QMenu>(member.menu), name);
    }
    QStringList shown() const {
        QStringList texts;
        auto* model = list()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 0).data().toString();
        return texts;
    }
    void select(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }
    qint64 addRow(qint64 owner, const QString& title) {
        return UserData(data.db(), owner).add(*member.table, {{member.title, title}});
    }
    QList<Record> stored() { return data.session().data().list(*member.table); }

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
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

void doubleClick(QWidget* viewport, const QPoint& at) {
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

private:
    static void membersTable();
};

void tst_recordlists::columnShares() {
    QCOMPARE(columnWidths(1000, {20, 40, 20, 20}), (QList<int>{200, 400, 200, 200}));
    QCOMPARE(columnWidths(999, {40, 15, 15, 15, 15}), (QList<int>{399, 149, 149, 149, 149}));
    QCOMPARE(columnWidths(0, {70, 30}), (QList<int>{0, 0}));
    QCOMPARE(columnWidths(-5, {100}), QList<int>{0});
}

void tst_recordlists::membersTable() {
    QTest::addColumn<int>("member");
    for (qsizetype i = 0; i < members().size(); ++i)
        QTest::newRow(members().at(i).window) << int(i);
}

void tst_recordlists::addEditDelete() {
    QFETCH(int, member);
    Fixture f(members().at(member));
    const Member& m = f.member;
    f.open();
    QCOMPARE(f.window->windowTitle(), m.caption);
    QCOMPARE(nwtest::find<QLabel>(f.window.get(), "lblTitle")->text(),
             QLatin1Char(' ') + m.caption);
    QVERIFY(f.shown().isEmpty());

    const QString title = QStringLiteral("O'Brien's \"best\" client");
    const QString details = QStringLiteral("Line one\nLine 'two' \"quoted\"");
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        QCOMPARE(editor->objectName(), QLatin1String(m.editor));
        QCOMPARE(editor->windowTitle(), m.caption);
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
    const qint64 id = f.stored().first().id();

    // Edit loads the row and changes exactly it.
    f.addRow(f.user, QStringLiteral("second"));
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
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    f.addRow(bob, QStringLiteral("Bob's"));
    f.addRow(f.user, QStringLiteral("Ann's"));
    f.addRow(bob, QStringLiteral("Bob's too"));
    f.open();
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
        titleIn(editor, m)->setText(QStringLiteral("changed"));
        click(editor, "cmdClose");
    });
    f.command("mnuEdit")->trigger();
    // Add after Edit: an empty editor for a new row.
    modal.then([&](QWidget* editor) {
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
    QCOMPARE(f.list_()->selectedId(), f.stored().at(1).id());
    QStringList captions;
    for (QAction* action : menu->actions())
        captions << action->objectName();
    QCOMPARE(captions.join(QLatin1Char(' ')), QStringLiteral("mnuAdd mnuEdit mnuDelete"));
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
        QCOMPARE(messages.messages.size(), 1);
        QVERIFY(editor->isVisible());
        QCOMPARE(titleIn(editor, m)->text(), QStringLiteral("typed"));
        click(editor, "cmdClose");
    });
    f.command("mnuEdit")->trigger();
    QCOMPARE(modal.answered(), 1);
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
    QCOMPARE(title->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(title->width(), f.window->width());
    QCOMPARE(f.list()->geometry(),
             QRect(0, title->height(), f.window->width(), f.window->height() - title->height()));
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* editor) {
        QVERIFY(editor->isModal());
        QCOMPARE(editor->parentWidget(), &f.owner);
        QCOMPARE(editor->minimumSize(), editor->maximumSize()); // fixed
        // "Save" left of "Close", every field named as its label says.
        auto* save = nwtest::find<QPushButton>(editor, "cmdSave");
        auto* close = nwtest::find<QPushButton>(editor, "cmdClose");
        QVERIFY(save->x() < close->x());
        QCOMPARE(titleIn(editor, m)->accessibleName(), QStringLiteral("Title"));
        QCOMPARE(detailsIn(editor, m)->accessibleName(), QStringLiteral("Details"));
        click(editor, "cmdClose");
    });
    f.command("mnuAdd")->trigger();
    QCOMPARE(modal.answered(), 1);
}

QTEST_MAIN(tst_recordlists)
#include "tst_recordlists.moc"
