// The daily expenses window, driven by objectName as a person would.
#include "controls/Calculator.h"
#include "data/StoredText.h"
#include "desktop/HelpText.h"
#include "data/Tables.h"
#include "kit/ToolRegistry.h"
#include "kit/WindowNames.h"
#include "safe/store/ExpensesStore.h"
#include "safe/Registration.h"
#include "safe/frmExpences.h"
#include "support/WindowFixture.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

#include <memory>

using namespace nw;
namespace E = tbl::Expenses;

namespace {

const QDate kToday(2024, 3, 15);
const QString kTodayText = QStringLiteral("03/15/2024");

// Fixture pins the clock to 10:00 on kToday, so every date, title and stored date text below is
// known in advance. It registers the safe tools, which open needs to find frmExpences by its
// window name.
struct Fixture : nwtest::WindowFixture {
    Fixture() : WindowFixture(QDateTime(kToday, QTime(10, 0))) { registerSafeTools(tools); }
    // The window is created at 900 by 620, the size the layout checks in looksAsItShould are made
    // against.
    frmExpences* open() {
        return WindowFixture::open<frmExpences>(windows::frmExpences, {900, 620});
    }
    // Valid only after open, since the cast trusts that window holds the frmExpences just opened.
    frmExpences* page() const { return static_cast<frmExpences*>(window.get()); }
    QTreeWidget* list() const { return get<QTreeWidget>("lstExpense"); }
    QString total() const { return get<QLabel>("lblTotalVal")->text(); }
    // The entries on screen as "name=amount".
    QStringList shown() const {
        // Column 0 holds the name and column 1 the amount, read in list order, so entries "Milk"
        // and "2.5" give "Milk=2.5".
        QStringList rows;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            rows << list()->topLevelItem(i)->text(0) + QLatin1Char('=') +
                        list()->topLevelItem(i)->text(1);
        return rows;
    }
    // Types into both boxes and clicks Save as a user would. Any message box it raises is answered
    // and recorded by whichever MessageAnswers is alive at the time.
    void add(const QString& name, const QString& amount) {
        get<QLineEdit>("txtName")->setText(name);
        get<QLineEdit>("txtValue")->setText(amount);
        get<QPushButton>("cmdSave")->click();
    }
    void select(int row) { list()->setCurrentItem(list()->topLevelItem(row)); }
    // Reads through the logged-in user's data, so another user's rows are not counted.
    // pickingADayShowsItsEntries relies on this.
    QList<Record> rows() const { return data.session().data().list(E::table, {{E::ID}}); }
    QList<Record> rowsOf(const QString& day) const {
        return data.session().data().listWhere(E::table, {{E::Date, day}});
    }
    // Yields the packed list when the date has exactly one row, and empty text when that row's
    // list is null. Otherwise it yields a marker such as "<0 rows>" or "<2 rows>", so a missing or
    // doubled row fails a comparison instead of passing as an empty list.
    QString storedList(const QString& day) const {
        const QList<Record> found = rowsOf(day);
        return found.size() == 1 ? found.first().text(E::ExpenseList).value_or(QString())
                                 : QStringLiteral("<%1 rows>").arg(found.size());
    }
};

// The expected heading uses the default QLocale at the moment of the call, so it follows any
// LocaleScope then in force.
QString titleFor(const QDate& day) {
    return QStringLiteral("Expenses on ") + QLocale().toString(day, QLocale::LongFormat);
}

// A click on the day's cell of the calendar, as the mouse does it. Days 10
// to 20 appear once in any month's grid, so the cell is found by its number.
void clickDay(QCalendarWidget* calendar, const QDate& day) {
    Q_ASSERT(day.day() >= 10 && day.day() <= 20);
    // The page is switched first, so the number found below is a cell of that day's month.
    calendar->setCurrentPage(day.year(), day.month());
    // The calendar's day grid is its QTableView child, and the clicks go to that view's viewport.
    auto* view = calendar->findChild<QTableView*>();
    QVERIFY(view);
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex cell = model->index(r, c);
            // The first row is left out as the weekday headings; only the day numbers below it are
            // matched.
            if (r > 0 && cell.data().toString() == QString::number(day.day())) {
                // A real mouse click on the cell centre goes through the calendar's own click
                // handling, which setSelectedDate alone does not.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(cell).center());
                return;
            }
        }
    }
    // As with the QVERIFY above, a failure here is recorded and returns from clickDay only; the
    // calling test goes on.
    QFAIL("no cell for that day");
}

} // namespace

// Each private slot is one test, and each builds its own Fixture and so starts from a fresh
// database. A slot ending in _data feeds rows to the test of the same name.
class tst_expences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnTodayWithOneRowPerDay();
    void savingStoresThePackedListAndTotal();
    void anAmountThatIsNoNumberAddsNothing();
    void refusedEntries_data();
    void refusedEntries();
    void pickingADayShowsItsEntries();
    void onlyAPickedDayIsShown();
    void deleteRemovesTheSelectedEntry();
    void aVanishedRowIsMadeAgainOnSave();
    void anEntryAddedElsewhereIsNotSavedOver();
    void failedWritesKeepListAndTypedText();
    void failedReadKeepsTheDayOnShow();
    void aDayWhoseRowCannotBeMadeIsStillShown();
    void looksAsItShould();
    void printoutIsTheDayAsShown();
};

void tst_expences::anEntryAddedElsewhereIsNotSavedOver() {
    Fixture f;
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2"));
    // Another computer adds to the same day's list meanwhile.
    const auto otherComputer = f.data.anotherComputer();
    // Their list starts from what the window stored, so it reads Milk then Bus.
    ExpenseList theirs = ExpenseList::fromText(f.storedList(kTodayText));
    theirs.add({QStringLiteral("Bus"), QStringLiteral("3")});
    ExpensesStore(UserData(*otherComputer, f.user)).save(kToday, theirs);

    // The first box raised is answered with Cancel; every message is recorded.
    nwtest::MessageAnswers answers{QMessageBox::Cancel};
    f.add(QStringLiteral("Bread"), QStringLiteral("1"));
    // The save finds the stored list changed and asks exactly one question.
    QCOMPARE(answers.messages.size(), 1);
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Milk=2")}); // Cancel: not added
    // After Cancel the stored text is still theirs, Milk then Bus, without Bread.
    QCOMPARE(f.storedList(kTodayText), theirs.text());
    // Take Theirs: their list on show, the boxes still hold the entry...
    answers.setNextAnswer(QMessageBox::No);
    // This click asks again, as the count of 2 at the end shows. The No answer loads their list
    // and adds nothing yet.
    f.get<QPushButton>("cmdSave")->click();
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Milk=2"), QStringLiteral("Bus=3")}));
    QCOMPARE(f.get<QLineEdit>("txtName")->text(), QStringLiteral("Bread"));
    // ...to add to it without a question.
    f.get<QPushButton>("cmdSave")->click();
    QCOMPARE(answers.messages.size(), 2);
    QCOMPARE(ExpenseList::fromText(f.storedList(kTodayText)).entries().size(), 3);
}

void tst_expences::opensOnTodayWithOneRowPerDay() {
    Fixture f;
    f.open();
    // The window caption stays fixed, while the heading label (f.title) carries the day.
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Daily Expenses"));
    QCOMPARE(f.page()->shownDay(), kToday);
    QCOMPARE(f.title(), titleFor(kToday));
    QCOMPARE(f.get<QCalendarWidget>("MonthView1")->selectedDate(), kToday);
    QVERIFY(f.shown().isEmpty());
    QCOMPARE(f.total(), QStringLiteral("0"));
    // The day's row is made when the day is shown, with an empty list.
    QCOMPARE(f.rows().size(), 1);
    const Record row = f.rows().first();
    // The row belongs to the fixture's logged-in user.
    QCOMPARE(row.value(E::UserID).toLongLong(), f.user);
    QCOMPARE(*row.text(E::Date), kTodayText);
    QCOMPARE(*row.text(E::ExpenseList), QString());

    // Reopening finds the row and makes no second one.
    f.window.reset();
    f.open();
    f.open();
    QCOMPARE(f.rows().size(), 1);
    QCOMPARE(f.rows().first().id(), row.id());
}

void tst_expences::savingStoresThePackedListAndTotal() {
    Fixture f;
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    f.add(QStringLiteral("Bread"), QStringLiteral("1"));
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Milk=2.5"), QStringLiteral("Bread=1")}));
    QCOMPARE(f.total(), QStringLiteral("3.5"));
    // Each entry is packed as name, "~", amount, then "#", in list order.
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("Milk~2.5#Bread~1#"));
    // The total is stored as text next to the list: 2.5 + 1 = 3.5.
    QCOMPARE(*f.rowsOf(kTodayText).first().text(E::Total), QStringLiteral("3.5"));
    // The boxes keep their text: one more click adds the same entry again,
    // and so does Enter in either box.
    QCOMPARE(f.get<QLineEdit>("txtName")->text(), QStringLiteral("Bread"));
    QCOMPARE(f.get<QLineEdit>("txtValue")->text(), QStringLiteral("1"));
    // The boxes were not cleared, so this click and the Return key below each add Bread 1 again.
    f.get<QPushButton>("cmdSave")->click();
    QTest::keyClick(f.get<QLineEdit>("txtValue"), Qt::Key_Return);
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("Milk~2.5#Bread~1#Bread~1#Bread~1#"));
    // 3.5 + 1 + 1 = 5.5, and all three saves update the same single row.
    QCOMPARE(f.total(), QStringLiteral("5.5"));
    QCOMPARE(f.rows().size(), 1);
}

void tst_expences::anAmountThatIsNoNumberAddsNothing() {
    Fixture f;
    f.open();
    f.add(QStringLiteral("Tea"), QStringLiteral("2"));
    f.add(QStringLiteral("Gift"), QStringLiteral("abc"));
    // A non-number is kept as typed on screen and in storage, but adds 0 to the total: 2 + 0 = 2.
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Tea=2"), QStringLiteral("Gift=abc")}));
    QCOMPARE(f.total(), QStringLiteral("2"));
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("Tea~2#Gift~abc#"));
    // The locale's decimal separator reads too; the total keeps ".".
    nwtest::LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    f.add(QStringLiteral("Brot"), QStringLiteral("1,25"));
    // Under German, "1,25" reads as 1.25, so the total is 2 + 0 + 1.25 = 3.25, still written with
    // ".".
    QCOMPARE(f.total(), QStringLiteral("3.25"));
    QCOMPARE(*f.rowsOf(kTodayText).first().text(E::Total), QStringLiteral("3.25"));
}

// Each row gives the typed name and amount, the one message expected, and the objectName of the
// box that gets focus.
void tst_expences::refusedEntries_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    // One message covers both characters in either box, because "~" and "#" are the separators of
    // the packed list.
    const QString separators = QStringLiteral(
        "The characters \"#\" and \"~\" cannot be used in the name or the amount of an expense.");
    QTest::newRow("no name") << QString() << QStringLiteral("2")
                             << QStringLiteral("Please Enter Name of Expense")
                             << QStringLiteral("txtName");
    // With both boxes empty, only the name is reported, so the name is checked before the amount.
    QTest::newRow("nothing at all")
        << QString() << QString() << QStringLiteral("Please Enter Name of Expense")
        << QStringLiteral("txtName");
    QTest::newRow("no amount") << QStringLiteral("Milk") << QString()
                               << QStringLiteral("Please Enter Amount Spent.")
                               << QStringLiteral("txtValue");
    QTest::newRow("# in the name") << QStringLiteral("Pens #2") << QStringLiteral("3") << separators
                                   << QStringLiteral("txtName");
    QTest::newRow("~ in the name") << QStringLiteral("~Milk") << QStringLiteral("3") << separators
                                   << QStringLiteral("txtName");
    QTest::newRow("# in the amount") << QStringLiteral("Milk") << QStringLiteral("3#") << separators
                                     << QStringLiteral("txtValue");
    QTest::newRow("~ in the amount") << QStringLiteral("Milk") << QStringLiteral("~3") << separators
                                     << QStringLiteral("txtValue");
}

void tst_expences::refusedEntries() {
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    f.open();
    // Waits for activation so that focusWidget below reflects where the window put focus.
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    // One entry saved beforehand shows that the refusal adds nothing beyond it.
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    // Made after the first add, so only the refusal's messages are recorded.
    nwtest::MessageAnswers messages;
    f.add(name, amount);
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.messages.first().icon, QMessageBox::NoIcon);
    // A plain box with no icon and only an OK button.
    QCOMPARE(messages.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Nothing is added, on screen or stored, and the typed text stays.
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Milk=2.5")});
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("Milk~2.5#"));
    QCOMPARE(f.get<QLineEdit>("txtName")->text(), name);
    QCOMPARE(f.get<QLineEdit>("txtValue")->text(), amount);
}

void tst_expences::pickingADayShowsItsEntries() {
    Fixture f;
    const QDate earlier(2024, 2, 12);
    // Another user gets a row for the same earlier date with a different list, to show it is never
    // read as ours.
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    UserData(f.data.db(), bob)
        .add(E::table,
             {{E::Date, forms::dateText(earlier)}, {E::ExpenseList, QStringLiteral("Secret~9#")}});
    // Our own row for the earlier date, stored before the window opens.
    f.data.session().data().add(E::table, {{E::Date, forms::dateText(earlier)},
                                           {E::ExpenseList, QStringLiteral("Tea~3#Cake~4.5#")}});
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    f.add(QStringLiteral("Bread"), QStringLiteral("1"));

    auto* calendar = f.get<QCalendarWidget>("MonthView1");
    clickDay(calendar, earlier);
    QCOMPARE(f.page()->shownDay(), earlier);
    QCOMPARE(f.title(), titleFor(earlier));
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Tea=3"), QStringLiteral("Cake=4.5")}));
    // 3 + 4.5 = 7.5, worked out from the stored list, since that day was never typed in this
    // window.
    QCOMPARE(f.total(), QStringLiteral("7.5"));
    QCOMPARE(f.rowsOf(forms::dateText(earlier)).size(), 1); // Bob's is not ours

    // Back to today: the same entries in the same order.
    clickDay(calendar, kToday);
    QCOMPARE(f.title(), titleFor(kToday));
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Milk=2.5"), QStringLiteral("Bread=1")}));
    QCOMPARE(f.total(), QStringLiteral("3.5"));

    // A day without a row gets one, empty, when it is picked; a save then
    // goes to that day only.
    const QDate later(2024, 4, 18);
    clickDay(calendar, later);
    QVERIFY(f.shown().isEmpty());
    QCOMPARE(f.total(), QStringLiteral("0"));
    // Empty text, not "<0 rows>": exactly one row was made, with an empty list.
    QCOMPARE(f.storedList(forms::dateText(later)), QString());
    f.add(QStringLiteral("Shoes"), QStringLiteral("40"));
    QCOMPARE(f.storedList(forms::dateText(later)), QStringLiteral("Shoes~40#"));
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("Milk~2.5#Bread~1#"));
    QCOMPARE(f.storedList(forms::dateText(earlier)), QStringLiteral("Tea~3#Cake~4.5#"));
}

void tst_expences::onlyAPickedDayIsShown() {
    Fixture f;
    f.open();
    auto* calendar = f.get<QCalendarWidget>("MonthView1");
    auto* view = calendar->findChild<QTableView*>();
    // Focus on the grid makes the arrow keys move its selection.
    view->setFocus();
    // Moving with the arrow keys and paging to another month show nothing
    // and make no rows.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down);
    calendar->showNextMonth();
    QCOMPARE(f.page()->shownDay(), kToday);
    // Moving the selection and paging months neither switches the shown day nor makes a row.
    QCOMPARE(f.rows().size(), 1);
    // Enter picks the day reached.
    calendar->setSelectedDate(QDate(2024, 3, 23));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(f.page()->shownDay(), QDate(2024, 3, 23));
    QCOMPARE(f.title(), titleFor(QDate(2024, 3, 23)));
    // Picking the 23rd made its row next to today's: 2 rows.
    QCOMPARE(f.rows().size(), 2);
}

void tst_expences::deleteRemovesTheSelectedEntry() {
    Fixture f;
    f.open();
    auto* cmdDelete = f.get<QPushButton>("cmdDelete");
    f.add(QStringLiteral("A"), QStringLiteral("1"));
    f.add(QStringLiteral("B"), QStringLiteral("2"));
    f.add(QStringLiteral("C"), QStringLiteral("4"));
    f.add(QStringLiteral("D"), QStringLiteral("8"));
    // Delete stays disabled until an entry is current.
    QVERIFY(!cmdDelete->isEnabled()); // nothing selected
    // Row 1 is B.
    f.select(1);
    QVERIFY(cmdDelete->isEnabled());
    cmdDelete->click();
    QCOMPARE(f.shown(),
             (QStringList{QStringLiteral("A=1"), QStringLiteral("C=4"), QStringLiteral("D=8")}));
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("A~1#C~4#D~8#"));
    // 1 + 4 + 8 = 13, stored and shown.
    QCOMPARE(*f.rowsOf(kTodayText).first().text(E::Total), QStringLiteral("13"));
    QCOMPARE(f.total(), QStringLiteral("13"));
    // The entry that took its place is selected: the Delete key takes it.
    QCOMPARE(f.list()->currentItem()->text(0), QStringLiteral("C"));
    f.list()->setFocus();
    // The Delete key works only while the list has focus, hence the setFocus above.
    QTest::keyClick(f.list(), Qt::Key_Delete);
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("A~1#D~8#"));
    // Deleting the last entry selects the one before it; the last of all
    // leaves an empty list and nothing to delete.
    f.select(1);
    cmdDelete->click();
    QCOMPARE(f.list()->currentItem()->text(0), QStringLiteral("A"));
    cmdDelete->click();
    QVERIFY(f.shown().isEmpty());
    // Empty text here means the row is still there, holding an empty list.
    QCOMPARE(f.storedList(kTodayText), QString());
    QCOMPARE(f.total(), QStringLiteral("0"));
    QVERIFY(!cmdDelete->isEnabled());
    QCOMPARE(f.rows().size(), 1); // the day's row stays
}

void tst_expences::aVanishedRowIsMadeAgainOnSave() {
    Fixture f;
    // A row for the day before lets the test show that only today's row is made again.
    f.data.session().data().add(E::table, {{E::Date, QStringLiteral("03/14/2024")},
                                           {E::ExpenseList, QStringLiteral("Tea~1#")}});
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    // The day's row goes behind the window's back.
    f.data.session().data().removeWhere(E::table, {{E::Date, kTodayText}});
    QVERIFY(f.rowsOf(kTodayText).isEmpty());
    nwtest::MessageAnswers messages;
    f.add(QStringLiteral("Bread"), QStringLiteral("1"));
    // The row is made again silently, with no question or error box.
    QVERIFY(messages.messages.isEmpty());
    const QList<Record> again = f.rowsOf(kTodayText);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().value(E::UserID).toLongLong(), f.user);
    // The new row holds the whole list on screen, Milk as well as Bread, with total 2.5 + 1.
    QCOMPARE(*again.first().text(E::ExpenseList), QStringLiteral("Milk~2.5#Bread~1#"));
    QCOMPARE(*again.first().text(E::Total), QStringLiteral("3.5"));
    QCOMPARE(f.storedList(QStringLiteral("03/14/2024")), QStringLiteral("Tea~1#"));
    // Two rows: the 14th, untouched, and the remade 15th.
    QCOMPARE(f.rows().size(), 2);
}

void tst_expences::failedWritesKeepListAndTypedText() {
    Fixture f;
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    f.add(QStringLiteral("Bread"), QStringLiteral("1"));
    // Every write to the table fails from now on; reading still works.
    nwtest::RefusedWrites refused(f.data.db(), QStringLiteral("UPDATE"), QStringLiteral("Expenses"),
                                  {}, QStringLiteral("disk full"));
    nwtest::MessageAnswers messages;
    f.add(QStringLiteral("Cheese"), QStringLiteral("7"));
    // One critical box whose text starts with the save failure.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.startsWith(
        QStringLiteral("The expense could not be saved.")));
    QCOMPARE(messages.messages.first().icon, QMessageBox::Critical);
    // Cheese is neither shown nor counted: the total stays 3.5.
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Milk=2.5"), QStringLiteral("Bread=1")}));
    QCOMPARE(f.total(), QStringLiteral("3.5"));
    // The typed text stays, so the user can try again.
    QCOMPARE(f.get<QLineEdit>("txtName")->text(), QStringLiteral("Cheese"));
    QCOMPARE(f.get<QLineEdit>("txtValue")->text(), QStringLiteral("7"));

    f.select(0);
    f.get<QPushButton>("cmdDelete")->click();
    QCOMPARE(messages.messages.size(), 2);
    QVERIFY(messages.messages.last().text.startsWith(
        QStringLiteral("The expense could not be deleted.")));
    QCOMPARE(f.shown(), (QStringList{QStringLiteral("Milk=2.5"), QStringLiteral("Bread=1")}));
    // The failed delete keeps the list, the selection and the stored text as they were.
    QCOMPARE(f.list()->currentItem()->text(0), QStringLiteral("Milk"));
    QCOMPARE(f.storedList(kTodayText), QStringLiteral("Milk~2.5#Bread~1#"));
}

void tst_expences::failedReadKeepsTheDayOnShow() {
    Fixture f;
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    // Renaming the table away makes every read of it fail.
    f.data.db().execScript(QStringLiteral("ALTER TABLE \"Expenses\" RENAME TO \"Gone\""));
    nwtest::MessageAnswers messages;
    auto* calendar = f.get<QCalendarWidget>("MonthView1");
    clickDay(calendar, QDate(2024, 3, 12));
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.startsWith(
        QStringLiteral("The expenses of that day could not be read.")));
    // After the read fails, the window keeps today: shown day, calendar selection, heading and
    // list all go back or stay.
    QCOMPARE(f.page()->shownDay(), kToday);
    QCOMPARE(calendar->selectedDate(), kToday);
    QCOMPARE(f.title(), titleFor(kToday));
    QCOMPARE(f.shown(), QStringList{QStringLiteral("Milk=2.5")});
    QCOMPARE(f.total(), QStringLiteral("2.5"));
}

void tst_expences::aDayWhoseRowCannotBeMadeIsStillShown() {
    Fixture f;
    f.open();
    // Refusing INSERT makes creating a missing day's row fail. The 19th has no row, so picking it
    // meets this.
    nwtest::RefusedWrites refused(f.data.db(), QStringLiteral("INSERT"), QStringLiteral("Expenses"),
                                  {}, QStringLiteral("read only"));
    nwtest::MessageAnswers messages;
    const QDate day(2024, 3, 19);
    clickDay(f.get<QCalendarWidget>("MonthView1"), day);
    // One message for the row that could not be made.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.messages.first().text.startsWith(
        QStringLiteral("The expenses of that day could not be stored.")));
    // Shown all the same: it has nothing to lose.
    QCOMPARE(f.page()->shownDay(), day);
    QCOMPARE(f.title(), titleFor(day));
    QVERIFY(f.shown().isEmpty());
    // A save then says it failed and keeps what was typed.
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    QCOMPARE(messages.messages.size(), 2);
    QVERIFY(f.shown().isEmpty());
    QCOMPARE(f.total(), QStringLiteral("0"));
    QCOMPARE(f.get<QLineEdit>("txtName")->text(), QStringLiteral("Milk"));
    // The failed save made no row either.
    QVERIFY(f.rowsOf(forms::dateText(day)).isEmpty());
}

void tst_expences::looksAsItShould() {
    Fixture f;
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    f.add(QStringLiteral("Bread"), QStringLiteral("1"));
    // Four entries giving 2.5 + 1 + 3.20 + 24.99 = 31.69, the total's spoken name below.
    f.add(QStringLiteral("Bus ticket"), QStringLiteral("3.20"));
    f.add(QStringLiteral("Birthday present for Jo"), QStringLiteral("24.99"));
    // Waits until shown, so the geometries read below are the laid-out ones.
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QWidget* w = f.window.get();

    // Names and help, each control reachable by its name; the total is read
    // as the amount it shows.
    const QList<QPair<const char*, QString>> names{
        {"txtName", QStringLiteral("Name")},
        {"txtValue", QStringLiteral("Amount")},
        {"cmdSave", QStringLiteral("Save")},
        {"cmdDelete", QStringLiteral("Delete")},
        {"lstExpense", QStringLiteral("Daily Expenses")},
        {"lblTotalVal", QStringLiteral("31.69")},
    };
    // spokenName is the accessible name a screen reader gets for each control found by objectName.
    for (const auto& [name, accessible] : names)
        QCOMPARE(nwtest::spokenName(nwtest::find<QWidget>(w, name)), accessible);
    QCOMPARE(helpText(f.list()), QStringLiteral("Add your Expenses. Keep track of money spent. To "
                                                "add Items Use Add Expenses Dialog at the left."));
    QCOMPARE(helpText(f.get<QLineEdit>("txtName")),
             QStringLiteral("Type Name of Item you Purchased today."));
    QCOMPARE(helpText(f.get<QLineEdit>("txtValue")),
             QStringLiteral("Type total Amount Spent on that Item."));
    QCOMPARE(helpText(f.get<Calculator>("Calculator1")),
             QStringLiteral("Use Calculator to do simple Calculations on today's spendings."));
    QCOMPARE(f.get<QGroupBox>("fAdd")->title(), QStringLiteral("Add Expense"));
    QCOMPARE(f.list()->headerItem()->text(0), QStringLiteral("Name"));
    QCOMPARE(f.list()->headerItem()->text(1), QStringLiteral("Amount Spent"));
    QCOMPARE(f.get<QLabel>("lblTotal")->text(), QStringLiteral("Total :"));

    // The left column one part under the other, the list and total at the right.
    const QRect calendar = f.get<QCalendarWidget>("MonthView1")->geometry();
    const QRect frame = f.get<QGroupBox>("fAdd")->geometry();
    const QRect calculator = f.get<Calculator>("Calculator1")->geometry();
    // The calendar, frame and calculator are stacked top to bottom without overlap and end inside
    // the window.
    QVERIFY(calendar.bottom() < frame.top());
    QVERIFY(frame.bottom() < calculator.top());
    QVERIFY(calculator.bottom() < w->height());
    const QRect list = f.list()->geometry();
    QVERIFY(list.left() > std::max({calendar.right(), frame.right(), calculator.right()}));
    // right() is width - 1 for a rectangle reaching the edge, so the list runs to the window's
    // right edge.
    QCOMPARE(list.right(), w->width() - 1);
    const QRect total = f.get<QLabel>("lblTotal")->geometry();
    // right() + 1 is the exclusive edge, so "Total :" ends exactly where the Name column ends.
    QCOMPARE(total.right() + 1, list.left() + f.list()->columnWidth(0));
    QVERIFY(total.top() > list.bottom());
    QVERIFY(f.get<QLabel>("lblTotalVal")->geometry().bottom() < w->height());
    // Every part of the frame shows whole.
    for (const char* name : {"txtName", "txtValue", "cmdSave", "cmdDelete"}) {
        auto* part = f.get<QWidget>(name);
        // Child geometry is in the frame's own coordinates, so it is compared with the frame's
        // size placed at the origin.
        QVERIFY2(QRect(QPoint(), frame.size()).contains(part->geometry()), name);
    }

    // Tab runs down the left column to the list.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // An entry is made current so Delete is enabled; a disabled button is skipped by Tab, and the
    // order would end at cmdSave.
    f.select(1);
    f.get<QLineEdit>("txtName")->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // Three presses of Tab from txtName give four names.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{QStringLiteral("txtName"), QStringLiteral("txtValue"),
                                 QStringLiteral("cmdSave"), QStringLiteral("cmdDelete")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A fourth Tab lands on a child of the calculator, not the calculator itself, hence
    // isAncestorOf.
    QVERIFY(f.get<Calculator>("Calculator1")->isAncestorOf(QApplication::focusWidget()));

    // A picture of the window is written out for a look by eye; nothing checks it.
    w->grab().save(QStringLiteral("/tmp/nookwell-expenses.png"));
}

// The printout is the day's heading, its list as shown and its total.
void tst_expences::printoutIsTheDayAsShown() {
    Fixture f;
    f.open();
    f.add(QStringLiteral("Milk"), QStringLiteral("2.5"));
    f.add(QStringLiteral("Bread"), QStringLiteral("1"));
    // The caller owns the returned document.
    const std::unique_ptr<QTextDocument> doc = f.page()->printout();
    // The heading is the first block, in the same words as the window's title.
    QCOMPARE(doc->begin().text(), titleFor(kToday));
    // The table's first row is the header, followed by the entries in the order shown.
    QCOMPARE(nwtest::printedTable(*doc),
             (QList<QStringList>{{QStringLiteral("Name"), QStringLiteral("Amount Spent")},
                                 {QStringLiteral("Milk"), QStringLiteral("2.5")},
                                 {QStringLiteral("Bread"), QStringLiteral("1")}}));
    // The last block joins the label and the total, 2.5 + 1 = 3.5.
    QCOMPARE(doc->lastBlock().text(), QStringLiteral("Total : 3.5"));
}

// QTEST_MAIN sets up a QApplication, which these widget tests need.
QTEST_MAIN(tst_expences)
#include "tst_expences.moc"
