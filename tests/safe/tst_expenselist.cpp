// The parts of the daily expenses that need no widgets: the stored list,
// its total, the day's row and where the window puts its parts.
#include "safe/store/ExpenseList.h"
#include "safe/ExpensesLayout.h"
#include "safe/store/ExpensesStore.h"
#include "support/TempData.h"

#include <QTest>

using nw::Expense;
using nw::ExpenseList;

namespace {

// Pairs names and amounts by index; amounts must be at least as long as names, since at() asserts
// in range.
ExpenseList listOf(const QStringList& names, const QStringList& amounts) {
    QList<Expense> entries;
    for (qsizetype i = 0; i < names.size(); ++i)
        entries.append({names.at(i), amounts.at(i)});
    return ExpenseList(std::move(entries));
}

} // namespace

class tst_expenselist : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storeKeepsOneRowADay();
    void unpackAndPack_data();
    void unpackAndPack();
    void storedFormOfTypedEntries();
    void total_data();
    void total();
    void storable_data();
    void storable();
    void layout_data();
    void layout();
    void layoutInPixels();
};

// The rows below pin down how fromText reads. Each piece ends with "#"; text after the last "#" is
// dropped. Within a piece, the name runs to the first "~" and the amount to the next "~", and the
// rest is lost. A piece without "~" has an empty amount, and nothing is trimmed.
void tst_expenselist::unpackAndPack_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("repacked");

    QTest::newRow("two entries") << QStringLiteral("Milk~2.5#Bread~1#")
                                 << QStringList{QStringLiteral("Milk"), QStringLiteral("Bread")}
                                 << QStringList{QStringLiteral("2.5"), QStringLiteral("1")}
                                 << QStringLiteral("Milk~2.5#Bread~1#");
    // Empty stored text gives no entries and packs back to empty text.
    QTest::newRow("empty list") << QString() << QStringList() << QStringList() << QString();
    QTest::newRow("piece without ~")
        << QStringLiteral("Milk#Tea~2#")
        << QStringList{QStringLiteral("Milk"), QStringLiteral("Tea")}
        << QStringList{QString(), QStringLiteral("2")} << QStringLiteral("Milk~#Tea~2#");
    QTest::newRow("extra ~ parts dropped")
        << QStringLiteral("Milk~2.5~old~x#") << QStringList{QStringLiteral("Milk")}
        << QStringList{QStringLiteral("2.5")} << QStringLiteral("Milk~2.5#");
    QTest::newRow("piece after the last # dropped")
        << QStringLiteral("Milk~2.5#Bread~1") << QStringList{QStringLiteral("Milk")}
        << QStringList{QStringLiteral("2.5")} << QStringLiteral("Milk~2.5#");
    // Without any "#" there is no finished piece, so "Bread~1" yields nothing.
    QTest::newRow("no # at all") << QStringLiteral("Bread~1") << QStringList() << QStringList()
                                 << QString();
    // An empty piece still counts as an entry, and it packs back as "~#".
    QTest::newRow("empty piece between entries")
        << QStringLiteral("A~1##B~2#")
        << QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")}
        << QStringList{QStringLiteral("1"), QString(), QStringLiteral("2")}
        << QStringLiteral("A~1#~#B~2#");
    QTest::newRow("kept exactly as typed")
        << QStringLiteral(" Café au lait ~ 3,20 #~5#")
        << QStringList{QStringLiteral(" Café au lait "), QString()}
        << QStringList{QStringLiteral(" 3,20 "), QStringLiteral("5")}
        << QStringLiteral(" Café au lait ~ 3,20 #~5#");
}

void tst_expenselist::unpackAndPack() {
    QFETCH(QString, stored);
    QFETCH(QStringList, names);
    QFETCH(QStringList, amounts);
    QFETCH(QString, repacked);
    const ExpenseList list = ExpenseList::fromText(stored);
    // The comparison is entry by entry, name and amount, in order.
    QCOMPARE(list, listOf(names, amounts));
    QCOMPARE(list.text(), repacked);
    // What is written reads back as the same entries.
    QCOMPARE(ExpenseList::fromText(list.text()), list);
}

void tst_expenselist::storedFormOfTypedEntries() {
    ExpenseList list;
    QCOMPARE(list.text(), QString());
    list.add({QStringLiteral("Milk"), QStringLiteral("2.5")});
    list.add({QStringLiteral("Bread"), QStringLiteral("1")});
    // A duplicate entry is kept as its own entry.
    list.add({QStringLiteral("Bread"), QStringLiteral("1")});
    QCOMPARE(list.text(), QStringLiteral("Milk~2.5#Bread~1#Bread~1#"));
    // removeAt(1) removes the first of the two Bread entries, leaving one.
    list.removeAt(1);
    QCOMPARE(list.text(), QStringLiteral("Milk~2.5#Bread~1#"));
    // insert(0, ...) puts the entry first, and the name and amount are packed as given, even a
    // non-number.
    list.insert(0, {QStringLiteral("Tea"), QStringLiteral("abc")});
    QCOMPARE(list.text(), QStringLiteral("Tea~abc#Milk~2.5#Bread~1#"));
    QCOMPARE(list.size(), 3);
}

// Each row gives the amounts, the locale they are read in, and the expected total text.
void tst_expenselist::total_data() {
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("total");

    const QString en = QStringLiteral("en_US");
    const QString de = QStringLiteral("de_DE");
    QTest::newRow("no entries") << QStringList() << en << QStringLiteral("0");
    QTest::newRow("milk and bread")
        << QStringList{QStringLiteral("2.5"), QStringLiteral("1")} << en << QStringLiteral("3.5");
    QTest::newRow("a non-number adds nothing")
        << QStringList{QStringLiteral("abc"), QStringLiteral("2"), QString()} << en
        << QStringLiteral("2");
    QTest::newRow("only non-numbers")
        << QStringList{QStringLiteral("abc"), QStringLiteral("1..2")} << en << QStringLiteral("0");
    // 0.1 + 0.2 + 20.005 comes out as 20.305 exactly, with no binary rounding left in the text.
    QTest::newRow("cents stay exact")
        << QStringList{QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("20.005")} << en
        << QStringLiteral("20.305");
    QTest::newRow("blanks around")
        << QStringList{QStringLiteral(" 7 ")} << en << QStringLiteral("7");
    QTest::newRow("a refund") << QStringList{QStringLiteral("-3"), QStringLiteral("5")} << en
                              << QStringLiteral("2");
    // An exponent is read, and the total is printed in plain digits: 1e3 gives 1000.
    QTest::newRow("exponent") << QStringList{QStringLiteral("1e3")} << en << QStringLiteral("1000");
    // inf and nan add nothing, so only the 3 counts.
    QTest::newRow("not finite") << QStringList{QStringLiteral("inf"), QStringLiteral("nan"),
                                               QStringLiteral("3")}
                                << en << QStringLiteral("3");
    // In en_US the comma is a group separator, and "1,500" is not taken as a number, so the total
    // is 0.
    QTest::newRow("grouping is no decimal point")
        << QStringList{QStringLiteral("1,500")} << en << QStringLiteral("0");
    // Under de_DE, "2,5" reads as 2.5 and "1.25" still as 1.25: 3.75, written with ".".
    QTest::newRow("decimal comma where the locale has it")
        << QStringList{QStringLiteral("2,5"), QStringLiteral("1.25")} << de
        << QStringLiteral("3.75");
}

void tst_expenselist::total() {
    QFETCH(QStringList, amounts);
    QFETCH(QString, locale);
    QFETCH(QString, total);
    // Names only need to match the amounts in count; totalText reads the amounts alone.
    QStringList names;
    for (qsizetype i = 0; i < amounts.size(); ++i)
        names << QStringLiteral("thing");
    QCOMPARE(listOf(names, amounts).totalText(QLocale(locale)), total);
}

// A part may be stored only if it has neither "#" nor "~"; empty text is allowed.
void tst_expenselist::storable_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("storable");
    QTest::newRow("plain") << QStringLiteral("Milk 2%") << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("#") << QStringLiteral("No#5") << false;
    QTest::newRow("~") << QStringLiteral("~2") << false;
    QTest::newRow("both") << QStringLiteral("#~") << false;
}

void tst_expenselist::storable() {
    QFETCH(QString, part);
    QFETCH(bool, storable);
    QCOMPARE(ExpenseList::storable(part), storable);
}

// In row one, the calendar needs only 1000 x 1000 but gets its place of 2670 x 2310. The frame
// sits at 3120 (2910 + 210) and the calculator at 5040 (4815 + 225). The list starts at 2880 and
// is 12000 - 2880 = 9120 wide. nameWidth is 9120 × 0.7 = 6384, and "Total :" starts at 2880 + 6384
// - 900 = 8364.
void tst_expenselist::layout_data() {
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<QSize>("calendar");
    QTest::addColumn<QRect>("calendarAt");
    QTest::addColumn<QRect>("frameAt");
    QTest::addColumn<QRect>("calculatorAt");
    QTest::addColumn<QRect>("listAt");
    QTest::addColumn<int>("nameWidth");
    QTest::addColumn<QRect>("totalAt");
    QTest::addColumn<QRect>("totalValueAt");

    // In twips (a DPI of 1440): the places at design, the list the rest.
    // "Total :" is 900 x 240 and ends where the "Name" column ends.
    QTest::newRow("parts fit their places")
        << QSize(12000, 8000) << QSize(1000, 1000) << QRect(120, 600, 2670, 2310)
        << QRect(120, 3120, 2655, 1695) << QRect(120, 5040, 2670, 2820)
        << QRect(2880, 600, 9120, 6920) << 6384 << QRect(8364, 7530, 900, 240)
        << QRect(9464, 7530, 2736, 240);
    // A calendar that needs more room pushes the frame, the calculator and
    // the list along, keeping the gaps between them; the frame widens with it.
    QTest::newRow("a larger calendar")
        << QSize(12000, 8000) << QSize(3000, 2500) << QRect(120, 600, 3000, 2500)
        << QRect(120, 3310, 2985, 1695) << QRect(120, 5230, 2670, 2820)
        << QRect(3210, 600, 8790, 6920) << 6153 << QRect(8463, 7530, 900, 240)
        << QRect(9563, 7530, 2637, 240);
    // Smaller than the left column: the list shrinks to nothing.
    QTest::newRow("tiny window") << QSize(1000, 500) << QSize(1000, 1000)
                                 << QRect(120, 600, 2670, 2310) << QRect(120, 3120, 2655, 1695)
                                 << QRect(120, 5040, 2670, 2820) << QRect(2880, 600, 0, 0) << 0
                                 << QRect(1980, 610, 900, 240) << QRect(3080, 610, 0, 240);
}

void tst_expenselist::layout() {
    QFETCH(QSize, inner);
    QFETCH(QSize, calendar);
    // The arguments are the inner size, a title height of 495, the calendar's needed size and
    // three more part sizes, followed by a DPI of 1440 both across and down, so one twip is one
    // unit.
    const nw::ExpensesLayout l = nw::expensesLayout(
        {inner, 495, calendar, QSize(2000, 1500), QSize(2670, 2820), QSize(900, 240)}, 1440, 1440);
    // The title band spans the full inner width at the given height.
    QCOMPARE(l.title, QRect(0, 0, inner.width(), 495));
    QTEST(l.calendar, "calendarAt");
    QTEST(l.frame, "frameAt");
    QTEST(l.calculator, "calculatorAt");
    QTEST(l.list, "listAt");
    QTEST(l.nameWidth, "nameWidth");
    // The amount column gets three tenths of the list width, integer division: 9120 × 3 / 10 =
    // 2736.
    QCOMPARE(l.amountWidth, l.list.width() * 3 / 10);
    QTEST(l.total, "totalAt");
    QTEST(l.totalValue, "totalValueAt");
    // The total sits under the list with the sum 200 twips past "Total :".
    QCOMPARE(l.total.right() + 1, l.list.left() + l.nameWidth);
    QCOMPARE(l.totalValue.left(), l.list.left() + l.nameWidth + 200);
}

void tst_expenselist::layoutInPixels() {
    // At 96 DPI a twip is 1/15 of a pixel.
    const nw::ExpensesLayout l = nw::expensesLayout(
        {QSize(1000, 700), 33, QSize(100, 100), QSize(100, 100), QSize(178, 188), QSize(60, 16)},
        96, 96);
    // Design places in twips divided by 15: 120 gives 8 and 600 gives 40, and the calendar keeps
    // its design size of 2670 x 2310, that is 178 x 154.
    QCOMPARE(l.calendar, QRect(8, 40, 178, 154));
    // The frame goes from 3120, 2655 x 1695 in twips, to 208, 177 x 113.
    QCOMPARE(l.frame, QRect(8, 208, 177, 113));
    // The calculator keeps the pixel size passed in, 178 x 188, at 5040 / 15 = 336.
    QCOMPARE(l.calculator, QRect(8, 336, 178, 188));
    // The list starts at 2880 / 15 = 192 and runs to the right edge: 1000 - 192 = 808.
    QCOMPARE(l.list, QRect(192, 40, 808, 628));
    // 808 × 0.7 = 565.6, cut down to 565.
    QCOMPARE(l.nameWidth, 565);
    // "Total :" keeps its 60 x 16 and ends where the Name column ends: 192 + 565 - 60 = 697.
    QCOMPARE(l.total, QRect(697, 669, 60, 16));
}

// One row a user and day, holding the packed list and its total; a row
// gone meanwhile is made again by the next save.
void tst_expenselist::storeKeepsOneRowADay() {
    using namespace nw;
    namespace E = tbl::Expenses;
    nwtest::TempData data;
    // logInAs makes the session that user's, and it returns the user's id, which is used for the
    // second user at the end.
    data.logInAs(QStringLiteral("Ann"));
    const ExpensesStore store(data.session().data());
    const QDate day(2024, 3, 15);
    // No row yet for the day gives nullopt rather than an empty list.
    QCOMPARE(store.day(day), std::nullopt);
    // makeDay gives the day a row holding an empty list.
    store.makeDay(day);
    QVERIFY(store.day(day)->isEmpty());
    store.save(day, ExpenseList({{QStringLiteral("Milk"), QStringLiteral("2.5")},
                                 {QStringLiteral("Bread"), QStringLiteral("1")}}));
    // One row after the save: saving updates the row makeDay made.
    const QList<Record> rows = data.session().data().list(E::table);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().text(E::ExpenseList), QStringLiteral("Milk~2.5#Bread~1#"));
    QCOMPARE(rows.first().text(E::Total), QStringLiteral("3.5"));
    QCOMPARE(store.day(day)->size(), 2);
    // The row is deleted directly, so the next save has no row to update.
    data.session().data().remove(E::table, rows.first().id());
    store.save(day, ExpenseList({{QStringLiteral("Tea"), QStringLiteral("4")}}));
    QCOMPARE(store.day(day)->at(0).name, QStringLiteral("Tea"));
    // The save made the row again, and there is still only one.
    QCOMPARE(data.session().data().list(E::table).size(), 1);
    // Another user's same day is theirs alone.
    QCOMPARE(ExpensesStore(UserData(data.db(), data.logInAs(QStringLiteral("Bob")))).day(day),
             std::nullopt);
}

// QTEST_APPLESS_MAIN makes no QApplication, since none of these tests builds a widget.
QTEST_APPLESS_MAIN(tst_expenselist)
#include "tst_expenselist.moc"
