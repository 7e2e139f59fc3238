// The diary every user shares, driven by objectName as a user would.
#include "desktop/HelpText.h"
#include "data/Tables.h"
#include "diaries/Registration.h"
#include "diaries/frmPublicDiary.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

#include <memory>

using namespace nw;

namespace P = tbl::PublicDiary;

// Lets QTest keep std::optional<QString> in a data column for dates_data.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A fixed clock, so new entries get 2026-12-12, which the US short format shows as "12/12/26".
const QDateTime kMorning(QDate(2026, 12, 12), QTime(9, 30));

// ann is the fixture's logged-in user and bob is a second account. Tests switch between them with
// logIn() and then reopen the window.
struct Fixture : nwtest::WindowFixture {
    Fixture() : WindowFixture(kMorning) {
        ann = user;
        bob = UserAccounts(data.db()).add(QStringLiteral("Bob"), QStringLiteral("y"));
        registerDiaryTools(tools);
    }
    void logIn(qint64 id, const QString& name) { data.session().logIn(id, name); }
    // Each call opens the window again at 760 × 480, so it reloads the list as the current user
    // sees it.
    QWidget* open() { return WindowFixture::open(windows::frmPublicDiary, {760, 480}); }
    // An entry written straight into the table, as another user left it.
    qint64 addEntry(qint64 by, const QString& name, const QString& date, const QString& text) {
        return UserData(data.db(), by)
            .add(P::table, {{P::UserName, name}, {P::Date, date}, {P::Entry, text}});
    }
    QTreeView* list() const { return nwtest::find<QTreeView>(window.get(), "lstPublicList"); }
    QPlainTextEdit* box() const { return nwtest::find<QPlainTextEdit>(window.get(), "rtfPublic"); }
    void click(const char* button) const {
        nwtest::find<QPushButton>(window.get(), button)->click();
    }
    void command(const char* name) const {
        nwtest::find<QAction>(nwtest::find<QMenu>(window.get(), "mnuPOP"), name)->trigger();
    }
    // Each row as "user|date".
    QStringList shown() const {
        QStringList rows;
        const auto* model = list()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString() + QLatin1Char('|') +
                        model->index(r, 1).data().toString();
        return rows;
    }
    // A real mouse click on the row's first cell, so the window's question about unsaved changes
    // runs just as it would for a user.
    void clickRow(int row) const {
        const QRect item = list()->visualRect(list()->model()->index(row, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, item.center());
    }
    // Gives nullopt when the row is gone, and tests use that to prove a deletion.
    std::optional<QString> stored(qint64 id, const Column& column) {
        const auto row = data.session().data().loadPublic(id);
        return row ? row->text(column) : std::nullopt;
    }

    qint64 ann = 0;
    qint64 bob = 0;
};

} // namespace

class tst_publicdiary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layout_data();
    void layout();
    void dates_data();
    void dates();
    void twoUsersSeeEachOthersEntries();
    void rewriteByAnotherUserKeepsAuthorAndDate();
    void addSelectsTheNewEntryWithTypeHereSelected();
    void deleteThenSaveWritesNothing();
    void saveWithNothingSelectedStoresNothing();
    void clearThenSaveStoresAnEmptyEntry();
    void keyboardSelectionShowsTheRightText();
    void leavingAnEntryWithChanges();
    void rightClickOpensThePopup();
    void failedSaveKeepsTheTypedText();
    void looksAsItShould();
    void printoutIsTheEntryAsShown();
};

void tst_publicdiary::layout_data() {
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<QRect>("list");
    QTest::addColumn<QRect>("save");
    QTest::addColumn<QRect>("clear");
    QTest::addColumn<QRect>("text");
    // Title 495 high, list 3600 wide, buttons 1215 x 375.
    QTest::newRow("roomy") << QSize(12000, 8000) << QRect(0, 495, 3600, 7505)
                           << QRect(3700, 595, 1215, 375) << QRect(5015, 595, 1215, 375)
                           << QRect(3600, 1070, 8400, 6930);
    // The text width of 3000 − 3600 would be negative and comes out as 0. The list still keeps its
    // 3600.
    QTest::newRow("narrower than the list")
        << QSize(3000, 2000) << QRect(0, 495, 3600, 1505) << QRect(3700, 595, 1215, 375)
        << QRect(5015, 595, 1215, 375) << QRect(3600, 1070, 0, 930);
    // The text height of 700 − 1070 comes out as 0, while the list keeps 700 − 495 = 205.
    QTest::newRow("lower than the buttons")
        << QSize(9000, 700) << QRect(0, 495, 3600, 205) << QRect(3700, 595, 1215, 375)
        << QRect(5015, 595, 1215, 375) << QRect(3600, 1070, 5400, 0);
    // An empty size clamps every height and width to 0. The buttons stay where they are fixed.
    QTest::newRow("nothing") << QSize(0, 0) << QRect(0, 495, 3600, 0) << QRect(3700, 595, 1215, 375)
                             << QRect(5015, 595, 1215, 375) << QRect(3600, 1070, 0, 0);
}

void tst_publicdiary::layout() {
    QFETCH(QSize, inner);
    const PublicDiaryLayout l = publicDiaryLayout(inner, 495, 3600, QSize(1215, 375));
    // The title always spans the full inner width, whatever the size.
    QCOMPARE(l.title, QRect(0, 0, inner.width(), 495));
    QTEST(l.list, "list");
    QTEST(l.save, "save");
    QTEST(l.clear, "clear");
    QTEST(l.text, "text");
}

void tst_publicdiary::dates_data() {
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("shown");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QDate day(2026, 12, 12);
    // A stored date is shown in the locale's short format: "12/12/26" for the US and "12.12.26"
    // for Germany.
    QTest::newRow("date") << std::optional(QStringLiteral("2026-12-12")) << us << day
                          << QStringLiteral("12/12/26");
    QTest::newRow("date, other locale")
        << std::optional(QStringLiteral("2026-12-12")) << de << day << QStringLiteral("12.12.26");
    // A time part is dropped, even late at night or with a zone, and the day stays the 12th.
    QTest::newRow("ISO date-time") << std::optional(QStringLiteral("2026-12-12T23:45:10")) << us
                                   << day << QStringLiteral("12/12/26");
    QTest::newRow("date-time with a zone")
        << std::optional(QStringLiteral("2026-12-12T23:45:10.250Z")) << us << day
        << QStringLiteral("12/12/26");
    QTest::newRow("date and time with a blank")
        << std::optional(QStringLiteral("2026-12-12 00:00:00")) << us << day
        << QStringLiteral("12/12/26");
    // An impossible day, another date layout, or a broken time gives no date, and the stored text
    // is shown unchanged.
    QTest::newRow("not a day") << std::optional(QStringLiteral("2026-02-30")) << us << QDate()
                               << QStringLiteral("2026-02-30");
    QTest::newRow("other text is shown as it is") << std::optional(QStringLiteral("12/12/2026"))
                                                  << us << QDate() << QStringLiteral("12/12/2026");
    QTest::newRow("broken time") << std::optional(QStringLiteral("2026-12-12T25:99")) << us
                                 << QDate() << QStringLiteral("2026-12-12T25:99");
    // Empty and null text both give no date and show nothing.
    QTest::newRow("empty") << std::optional(QString()) << us << QDate() << QString();
    QTest::newRow("null") << std::optional<QString>() << us << QDate() << QString();
}

void tst_publicdiary::dates() {
    QFETCH(std::optional<QString>, stored);
    QFETCH(QLocale, locale);
    QFETCH(QDate, day);
    QCOMPARE(publicDiaryDateFromText(stored.value_or(QString())), day);
    QTEST(publicDiaryDateShown(stored, locale), "shown");
    // The round trip is checked only for the rows that hold a real day.
    if (day.isValid())
        QCOMPARE(publicDiaryDateFromText(publicDiaryDateText(day)), day);
    // Month and day are padded to two digits.
    QCOMPARE(publicDiaryDateText(QDate(2027, 1, 5)), QStringLiteral("2027-01-05"));
}

// Ann writes an entry. The next day Bob sees it, reads it and adds his own, and Ann then sees
// both. Rows keep the order they were stored in, and each row records its author's user id.
void tst_publicdiary::twoUsersSeeEachOthersEntries() {
    Fixture f;
    f.open();
    QVERIFY(f.shown().isEmpty());
    f.command("mnuAdd");
    QTest::keyClicks(f.box(), QStringLiteral("Ann was here"));
    f.click("cmdSave");

    f.logIn(f.bob, QStringLiteral("Bob"));
    // Moves the clock a day on, so Bob's entry is dated 12/13/26.
    f.clock.set(kMorning.addDays(1));
    f.open();
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Ann|12/12/26")});
    f.clickRow(0);
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("Ann was here"));
    f.command("mnuAdd");
    QTest::keyClicks(f.box(), QStringLiteral("Bob too"));
    f.click("cmdSave");

    f.logIn(f.ann, QStringLiteral("Ann"));
    f.open();
    QCOMPARE(f.shown(),
             (QStringList{QStringLiteral("Ann|12/12/26"), QStringLiteral("Bob|12/13/26")}));
    f.clickRow(1);
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("Bob too"));
    const QList<Record> rows = f.data.session().data().listPublic({{P::ID}});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(P::UserID).toLongLong(), f.ann);
    QCOMPARE(rows.at(1).value(P::UserID).toLongLong(), f.bob);
    // The creation day is stored as a date value, not as the list shows it.
    QCOMPARE(*rows.at(1).text(P::Date), QStringLiteral("2026-12-13"));
}

// Bob rewrites Ann's entry. Only the text changes: the writer's name, the date and the user id
// stay Ann's.
void tst_publicdiary::rewriteByAnotherUserKeepsAuthorAndDate() {
    Fixture f;
    const qint64 id =
        f.addEntry(f.ann, QStringLiteral("Ann"), QStringLiteral("2026-11-02"), QStringLiteral("a"));
    f.logIn(f.bob, QStringLiteral("Bob"));
    f.open();
    f.clickRow(0);
    f.box()->selectAll();
    QTest::keyClicks(f.box(), QStringLiteral("Bob's rewrite"));
    QCOMPARE(f.title(), QStringLiteral(" Public Diary"));
    f.click("cmdSave");
    QCOMPARE(f.title(), QStringLiteral(" Public Diary - Saved"));
    QCOMPARE(*f.stored(id, P::Entry), QStringLiteral("Bob's rewrite"));
    QCOMPARE(*f.stored(id, P::UserName), QStringLiteral("Ann"));
    QCOMPARE(*f.stored(id, P::Date), QStringLiteral("2026-11-02"));
    QCOMPARE(f.data.session().data().loadPublic(id)->value(P::UserID).toLongLong(), f.ann);
    f.open();
    // The US short format drops the leading zeros, giving "11/2/26".
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Ann|11/2/26")});
    // Any change of the text takes the saved mark away again.
    f.clickRow(0);
    QTest::keyClick(f.box(), Qt::Key_X);
    QCOMPARE(f.title(), QStringLiteral(" Public Diary"));
}

// Add stores a row at once, with the placeholder text, the current user and today's date. That row
// is appended, then made current and the only one selected.
void tst_publicdiary::addSelectsTheNewEntryWithTypeHereSelected() {
    Fixture f;
    f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-01"), QStringLiteral("old"));
    f.open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.clickRow(0);
    f.command("mnuAdd");
    QCOMPARE(f.shown(),
             (QStringList{QStringLiteral("Bob|1/1/26"), QStringLiteral("Ann|12/12/26")}));
    QCOMPARE(f.list()->currentIndex().row(), 1);
    QCOMPARE(f.list()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("Type Here"));
    // The placeholder is selected, so the first keystroke replaces it.
    QCOMPARE(f.box()->textCursor().selectedText(), QStringLiteral("Type Here"));
    // QTRY waits, since focus can reach the box through the event loop.
    QTRY_VERIFY(f.box()->hasFocus());
    const qint64 id = f.list()->currentIndex().data(Qt::UserRole).toLongLong();
    QCOMPARE(*f.stored(id, P::Entry), QStringLiteral("Type Here"));
    QCOMPARE(*f.stored(id, P::UserName), QStringLiteral("Ann"));
    QCOMPARE(*f.stored(id, P::Date), QStringLiteral("2026-12-12"));
    // Typing replaces the placeholder.
    QTest::keyClicks(f.box(), QStringLiteral("mine"));
    f.click("cmdSave");
    QCOMPARE(*f.stored(id, P::Entry), QStringLiteral("mine"));
}

void tst_publicdiary::deleteThenSaveWritesNothing() {
    Fixture f;
    // Created before anything happens, so any question at all is recorded.
    nwtest::MessageAnswers messages;
    f.open();
    f.command("mnuDelete"); // an empty list: nothing, not even a question
    const qint64 first =
        f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-01"), QStringLiteral("1"));
    const qint64 second =
        f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-02"), QStringLiteral("2"));
    f.open();
    f.clickRow(0);
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("1"));
    f.command("mnuDelete");
    QVERIFY(!f.stored(first, P::Entry));
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Bob|1/2/26")});
    // After Delete, nothing is current or selected and the box is empty.
    QVERIFY(!f.list()->currentIndex().isValid());
    QVERIFY(f.list()->selectionModel()->selectedRows().isEmpty());
    QVERIFY(f.box()->toPlainText().isEmpty());
    // Whatever is typed now belongs to no entry.
    QTest::keyClicks(f.box(), QStringLiteral("deleted text"));
    // Typing with no entry on show marks nothing for Save. No row changes, the title gains no " -
    // Saved", and no message appears.
    f.click("cmdSave");
    QCOMPARE(f.title(), QStringLiteral(" Public Diary"));
    QCOMPARE(*f.stored(second, P::Entry), QStringLiteral("2"));
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("PublicDiary")), 1);
    QVERIFY(messages.messages.isEmpty());
}

// With no row current, Save stores nothing, even after typing.
void tst_publicdiary::saveWithNothingSelectedStoresNothing() {
    Fixture f;
    const qint64 id =
        f.addEntry(f.ann, QStringLiteral("Ann"), QStringLiteral("2026-01-01"), QStringLiteral("1"));
    f.open();
    QVERIFY(!f.list()->currentIndex().isValid());
    QTest::keyClicks(f.box(), QStringLiteral("typed"));
    f.click("cmdSave");
    QCOMPARE(f.title(), QStringLiteral(" Public Diary"));
    QCOMPARE(*f.stored(id, P::Entry), QStringLiteral("1"));
}

void tst_publicdiary::clearThenSaveStoresAnEmptyEntry() {
    Fixture f;
    const qint64 id = f.addEntry(f.ann, QStringLiteral("Ann"), QStringLiteral("2026-01-01"),
                                 QStringLiteral("some text"));
    f.open();
    f.clickRow(0);
    f.click("cmdClear");
    QVERIFY(f.box()->toPlainText().isEmpty());
    QCOMPARE(*f.stored(id, P::Entry), QStringLiteral("some text")); // not until "Save"
    f.click("cmdSave");
    QCOMPARE(f.title(), QStringLiteral(" Public Diary - Saved"));
    // An empty entry is stored. The row itself stays, since stored() would give nullopt for a
    // removed row.
    QCOMPARE(f.stored(id, P::Entry), std::optional(QString()));
}

void tst_publicdiary::keyboardSelectionShowsTheRightText() {
    Fixture f;
    const qint64 first = f.addEntry(f.ann, QStringLiteral("Ann"), QStringLiteral("2026-01-01"),
                                    QStringLiteral("first"));
    f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-02"),
               QStringLiteral("second"));
    f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-03"), QStringLiteral("third"));
    f.open();
    // Tabbing into the list makes its first entry current: it shows, and it
    // is the highlighted one.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    // A tab reason is passed because the test expects the window to make row 0 current when focus
    // arrives that way.
    f.list()->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.list()->currentIndex().row(), 0);
    QCOMPARE(f.list()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("first"));
    QTest::keyClicks(f.box(), QStringLiteral(" unsaved"));
    // Moving on with unsaved words asks first; Cancel stays on the entry.
    nwtest::MessageAnswers answers(QMessageBox::Discard);
    answers.setNextAnswer(QMessageBox::Cancel);
    QTest::keyClick(f.list(), Qt::Key_Down);
    QCOMPARE(f.list()->currentIndex().row(), 0);
    // keyClicks typed at the cursor's start, giving " unsavedfirst".
    QCOMPARE(f.box()->toPlainText(), QStringLiteral(" unsavedfirst"));
    QTest::keyClick(f.list(), Qt::Key_Down); // Don't Save
    QCOMPARE(answers.texts(), QStringList(2, QStringLiteral("Save changes?")));
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("second"));
    QTest::keyClick(f.list(), Qt::Key_End);
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("third"));
    QTest::keyClick(f.list(), Qt::Key_Home);
    // The unsaved words were dropped, never written, and asked about once.
    QCOMPARE(answers.messages.size(), 2);
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("first"));
    QCOMPARE(*f.stored(first, P::Entry), QStringLiteral("first"));
    // "Save" goes to the entry shown, the highlighted one.
    QTest::keyClick(f.list(), Qt::Key_Down);
    // Each row carries its entry's id under Qt::UserRole.
    const qint64 second = f.list()->currentIndex().data(Qt::UserRole).toLongLong();
    QCOMPARE(f.list()->selectionModel()->selectedRows().first().row(), 1);
    f.box()->setPlainText(QStringLiteral("second, rewritten"));
    f.click("cmdSave");
    QCOMPARE(*f.stored(second, P::Entry), QStringLiteral("second, rewritten"));
    QCOMPARE(*f.stored(first, P::Entry), QStringLiteral("first"));
}

void tst_publicdiary::leavingAnEntryWithChanges() {
    Fixture f;
    const qint64 first = f.addEntry(f.ann, QStringLiteral("Ann"), QStringLiteral("2026-01-01"),
                                    QStringLiteral("first"));
    f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-02"),
               QStringLiteral("second"));
    f.open();
    f.clickRow(0);
    f.box()->moveCursor(QTextCursor::End);
    QTest::keyClicks(f.box(), QStringLiteral(" typed"));
    // Save will be the answer if the window asks.
    nwtest::MessageAnswers answers{QMessageBox::Save};
    // Another cell of the same entry is no other entry: nothing asked, the
    // typing stays.
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {},
                      f.list()->visualRect(f.list()->model()->index(0, 1)).center());
    QVERIFY(answers.messages.isEmpty());
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("first typed"));
    // Another entry: Save writes the one that was on show.
    f.clickRow(1);
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("Save changes?")});
    QCOMPARE(*f.stored(first, P::Entry), QStringLiteral("first typed"));
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("second"));
    // A right click on empty space highlights nothing: Delete deletes nothing.
    const QPoint empty(f.list()->viewport()->width() / 2, f.list()->viewport()->height() - 4);
    QTest::mousePress(f.list()->viewport(), Qt::RightButton, {}, empty);
    QContextMenuEvent request(QContextMenuEvent::Mouse, empty,
                              f.list()->viewport()->mapToGlobal(empty));
    QCoreApplication::sendEvent(f.list()->viewport(), &request);
    // Hides the popup so the action can be triggered directly. Both rows must remain, since the
    // right click on empty space made no row current.
    f.get<QMenu>("mnuPOP")->hide();
    f.command("mnuDelete");
    QCOMPARE(f.shown().size(), 2);
}

void tst_publicdiary::rightClickOpensThePopup() {
    Fixture f;
    f.addEntry(f.ann, QStringLiteral("Ann"), QStringLiteral("2026-01-01"), QStringLiteral("1"));
    f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-02"), QStringLiteral("2"));
    f.open();
    // Waits until the window is on screen, so row rectangles and global positions are real.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* menu = nwtest::find<QMenu>(f.window.get(), "mnuPOP");
    QStringList captions;
    for (QAction* action : menu->actions())
        captions << action->text();
    QCOMPARE(captions, (QStringList{QStringLiteral("&Add"), QStringLiteral("&Delete")}));
    QWidget* viewport = f.list()->viewport();
    const QPoint at = f.list()->visualRect(f.list()->model()->index(1, 0)).center();
    // Press, then the context event, then the release, in the order a real right click delivers
    // them.
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    // QTRY waits, since the popup can show through the event loop.
    QTRY_VERIFY(menu->isVisible());
    // The entry under the mouse is the one "Delete" takes.
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("2"));
    menu->hide();
    f.command("mnuDelete");
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Ann|1/1/26")});
}

void tst_publicdiary::failedSaveKeepsTheTypedText() {
    Fixture f;
    const qint64 id =
        f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-01-01"), QStringLiteral("1"));
    f.open();
    f.clickRow(0);
    // Another program removes the entry behind the window's back.
    f.data.session().data().removePublic(id);
    f.box()->setPlainText(QStringLiteral("typed"));
    nwtest::MessageAnswers messages;
    f.click("cmdSave");
    // One message reports the missing entry. The typed text stays, the title gains no " - Saved",
    // and no row is created again.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.contains(QStringLiteral("no longer exists")));
    QCOMPARE(f.box()->toPlainText(), QStringLiteral("typed"));
    QCOMPARE(f.title(), QStringLiteral(" Public Diary"));
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("PublicDiary")), 0);
}

void tst_publicdiary::looksAsItShould() {
    Fixture f;
    f.addEntry(f.ann, QStringLiteral("Ann Example"), QStringLiteral("2026-12-01"),
               QStringLiteral("Picnic on Saturday at the lake.\nBring something to share."));
    f.addEntry(f.bob, QStringLiteral("Bob Sample"), QStringLiteral("2026-12-05T18:20:00"),
               QStringLiteral("The hall light is fixed."));
    QWidget* window = f.open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->objectName(), QStringLiteral("frmPublicDiary"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Public Diary"));
    QVERIFY(qobject_cast<frmPublicDiary*>(window));
    f.clickRow(0);

    auto* title = nwtest::find<QLabel>(window, "lblTitle");
    auto* save = nwtest::find<QPushButton>(window, "cmdSave");
    auto* clear = nwtest::find<QPushButton>(window, "cmdClear");
    // Only relations between the widgets are checked, never pixel values: title on top, list below
    // it down to the bottom, buttons to the list's right, text box below the buttons to the
    // corner.
    QCOMPARE(title->geometry(), QRect(0, 0, window->width(), title->height()));
    QCOMPARE(f.list()->geometry().topLeft(), QPoint(0, title->height()));
    QCOMPARE(f.list()->geometry().bottom(), window->height() - 1);
    QVERIFY(save->geometry().left() > f.list()->geometry().right());
    QCOMPARE(clear->y(), save->y());
    QVERIFY(clear->x() > save->geometry().right());
    QCOMPARE(f.box()->x(), f.list()->width());
    QVERIFY(f.box()->y() > save->geometry().bottom());
    QCOMPARE(f.box()->geometry().bottomRight(), QPoint(window->width() - 1, window->height() - 1));
    // The two columns share the list's width.
    const int columns = f.list()->columnWidth(0) + f.list()->columnWidth(1);
    // The two column widths add up to the viewport's width, with one pixel allowed for rounding.
    QVERIFY2(columns >= f.list()->viewport()->width() - 1 &&
                 columns <= f.list()->viewport()->width(),
             qPrintable(QString::number(columns)));
    QVERIFY(f.list()->columnWidth(0) > f.list()->columnWidth(1));
    QCOMPARE(f.list()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("User"));
    QCOMPARE(f.list()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Ann Example|12/1/26"),
                                     QStringLiteral("Bob Sample|12/5/26")}));

    // Named and helped as a person meets them.
    QCOMPARE(f.list()->accessibleName(), QStringLiteral("Public Diary"));
    QCOMPARE(save->accessibleName(), QStringLiteral("Save"));
    QCOMPARE(clear->accessibleName(), QStringLiteral("Clear"));
    QVERIFY(!f.box()->accessibleName().isEmpty());
    QVERIFY(helpText(f.list()).startsWith(QStringLiteral("Public Diary is visible to All")));
    QVERIFY(helpText(f.box()).startsWith(QStringLiteral("Save your Contents before moving on.")));
    QCOMPARE(save->text(), QStringLiteral("&Save"));
    QCOMPARE(clear->text(), QStringLiteral("&Clear"));
    // Each of the four controls must accept Tab focus.
    for (QWidget* w : {static_cast<QWidget*>(f.list()), static_cast<QWidget*>(save),
                       static_cast<QWidget*>(clear), static_cast<QWidget*>(f.box())})
        QVERIFY(w->focusPolicy() & Qt::TabFocus);

    // Saves a picture of the window to the temp folder and logs its path, so its look can be
    // checked by eye.
    const QString shot = QDir::temp().filePath(QStringLiteral("nookwell-publicdiary.png"));
    QVERIFY(window->grab().save(shot));
    qInfo("window picture: %s", qPrintable(shot));
}

// The entry in the box, typed and unsaved, under its day and its writer.
void tst_publicdiary::printoutIsTheEntryAsShown() {
    Fixture f;
    f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("2026-11-03"), QStringLiteral("Old"));
    // A date that cannot be read prints as "Undated".
    f.addEntry(f.bob, QStringLiteral("Bob"), QStringLiteral("garbage"), QStringLiteral("Odd"));
    auto* diary = qobject_cast<frmPublicDiary*>(f.open());
    // printout() gives no document until an entry is shown.
    QVERIFY(!diary->printout()); // no entry shown yet
    const auto blocks = [&] {
        QStringList texts;
        const std::unique_ptr<QTextDocument> doc = diary->printout();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            texts << b.text();
        return texts;
    };
    f.clickRow(1);
    QCOMPARE(blocks(), (QStringList{QStringLiteral("Undated"), QStringLiteral("Written by Bob"),
                                    QStringLiteral("Odd")}));
    // Typing lands at the cursor's start, so the unsaved text "erOld" is printed under the long
    // form of the day and the writer's line.
    f.clickRow(0);
    QTest::keyClicks(f.box(), QStringLiteral("er"));
    QCOMPARE(blocks(), (QStringList{QStringLiteral("Tuesday, November 3, 2026"),
                                    QStringLiteral("Written by Bob"), QStringLiteral("erOld")}));
}

QTEST_MAIN(tst_publicdiary)
#include "tst_publicdiary.moc"
