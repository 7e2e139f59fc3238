// The address book: birthdays and anniversaries as day and month indexes
// (with October added without changing what stored texts mean), sorting
// by the headers, and the list read again whenever the editor closes.
#include "data/Tables.h"
#include "exchange/Exchange.h"
#include "kit/WindowNames.h"
#include "data/ContactDates.h"
#include "organizers/Registration.h"
#include "organizers/frmAddressBook.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace nw;
using nwtest::find;
namespace AB = tbl::AddressBook;

namespace {

// Opens the address book through the window names registered for the organizer tools. It also adds
// and loads contacts directly in the session's data, without going through the window.
struct Fixture : nwtest::WindowFixture {
    Fixture() { registerOrganizerTools(tools); }
    frmAddressBook* open() { return WindowFixture::open<frmAddressBook>(windows::frmAddressBook); }
    QTreeView* view() const { return get<QTreeView>("lstAddressBook"); }
    // Collects the display text of column c for every row, in the order the view currently shows
    // them.
    QStringList column(int c) const {
        QStringList cells;
        for (int r = 0; r < view()->model()->rowCount(); ++r)
            cells << view()->model()->index(r, c).data().toString();
        return cells;
    }
    // The header's picture, as pixels (null: none).
    QImage headerPicture(int c) const {
        // Renders the header icon as a 16-pixel image, so that two pictures can be compared pixel
        // by pixel.
        const QVariant icon = view()->model()->headerData(c, Qt::Horizontal, Qt::DecorationRole);
        return icon.isNull() ? QImage() : qvariant_cast<QIcon>(icon).pixmap(16).toImage();
    }
    void clickHeader(int c) {
        QHeaderView* header = view()->header();
        // Clicks the middle of the section in the header's viewport, the way a user would.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    qint64 contact(const Fields& fields) { return data.session().data().add(AB::table, fields); }
    // Dereferences the loaded record, so the id must exist.
    Record stored(qint64 id) const { return *data.session().data().load(AB::table, id); }
};

QComboBox* list(QWidget* editor, const char* name) {
    return find<QComboBox>(editor, name);
}

} // namespace

class tst_addressbook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedTextsRead_data();
    void storedTextsRead();
    void everyMonthRoundTrips();
    void untouchedContactKeepsNoChoice();
    void headersSortAsAPersonReads();
    void editorLayout();
    void importAndExportFromTheMenu();
};

void tst_addressbook::storedTextsRead_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    // "-1/-1" is what a contact gets when neither list was touched. It reads back as -1 for both
    // day and month.
    QTest::newRow("untouched") << QStringLiteral("-1/-1") << -1 << -1;
    QTest::newRow("March 5") << QStringLiteral("5/3") << 5 << 3;
    // Month indexes are not calendar numbers: 11 means December and 12 means October.
    QTest::newRow("December 12") << QStringLiteral("12/11") << 12 << 11;
    QTest::newRow("October 31") << QStringLiteral("31/12") << 31 << 12;
    QTest::newRow("day only") << QStringLiteral("7/-1") << 7 << -1;
    QTest::newRow("month only") << QStringLiteral("-1/4") << -1 << 4;
    // A stored 0 and a text that is not a number, blank included, both read as 0. Only the
    // out-of-range rows turn into -1.
    QTest::newRow("empty entries") << QStringLiteral("0/0") << 0 << 0;
    QTest::newRow("blank") << QStringLiteral("  ") << 0 << 0;
    // An out-of-range half becomes -1 while the other half is still read. Here 40 is dropped and 3
    // is kept.
    QTest::newRow("day too large") << QStringLiteral("40/3") << -1 << 3;
    QTest::newRow("month too large") << QStringLiteral("5/13") << 5 << -1;
    QTest::newRow("not numbers") << QStringLiteral("ab/cd") << 0 << 0;
    // The first two and the last two characters, whatever lies between.
    QTest::newRow("no month") << QStringLiteral("5/") << 5 << 5;
    QTest::newRow("no day") << QStringLiteral("/3") << 3 << 3;
    QTest::newRow("one number") << QStringLiteral("-1") << -1 << -1;
    // The first two characters "12" give day 12. The last two characters "45" are past the highest
    // month index and give -1.
    QTest::newRow("long numbers") << QStringLiteral("123/45") << 12 << -1;
}

void tst_addressbook::storedTextsRead() {
    QFETCH(QString, stored);
    QFETCH(int, day);
    QFETCH(int, month);
    // Compares both fields at once by building the expected DayMonth from the row.
    QCOMPARE(contacts::parse(stored), (contacts::DayMonth{day, month}));
}

void tst_addressbook::everyMonthRoundTrips() {
    Fixture f;
    f.open();
    const QStringList months = contacts::monthLabels();
    // Thirteen labels, with "Oct" at place 10.
    QCOMPARE(months.size(), 13);
    QCOMPARE(months.at(10), QStringLiteral("Oct"));
    // Place in the list → stored index: 10 and 11 keep meaning November
    // and December; October is 12.
    const QList<int> stored{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 10, 11};
    // For each place, a new contact is saved with that month and day index 31, and its stored text
    // and reopened lists are checked.
    for (int place = 0; place < months.size(); ++place) {
        f.inEditor(0, [&](QWidget* editor) {
            find<QLineEdit>(editor, "txtName")->setText(QString::number(place));
            // Index 31 is the last of the 32 day entries, whose text is "31".
            list(editor, "cboBDateDay")->setCurrentIndex(31);
            list(editor, "cboBDateMonth")->setCurrentIndex(place);
            find<QPushButton>(editor, "cmdSave")->click();
        });
        // Finds the new contact by its name, which is its place number as text.
        const qint64 id = f.data.session()
                              .data()
                              .listWhere(AB::table, {{AB::Name, QString::number(place)}})
                              .first()
                              .id();
        // Example: place 10 (Oct) is stored as "31/12", and place 11 (Nov) is stored as "31/10".
        QCOMPARE(f.stored(id).text(AB::BirthDay), QStringLiteral("31/%1").arg(stored.at(place)));
        f.inEditor(id, [&](QWidget* editor) {
            QCOMPARE(list(editor, "cboBDateMonth")->currentText(), months.at(place));
            QCOMPARE(list(editor, "cboBDateDay")->currentText(), QStringLiteral("31"));
            find<QPushButton>(editor, "cmdClose")->click();
        });
    }
    // Texts stored before October was listed read as they always did.
    const qint64 old = f.contact({{AB::Name, QStringLiteral("old")},
                                  {AB::BirthDay, QStringLiteral("3/10")},
                                  {AB::Aniversary, QStringLiteral("4/11")}});
    f.open();
    f.inEditor(old, [](QWidget* editor) {
        QCOMPARE(list(editor, "cboBDateMonth")->currentText(), QStringLiteral("Nov"));
        QCOMPARE(list(editor, "cboAniMonth")->currentText(), QStringLiteral("Dec"));
        find<QPushButton>(editor, "cmdClose")->click();
    });
}

void tst_addressbook::untouchedContactKeepsNoChoice() {
    Fixture f;
    // The stored day 40 is outside the day list. It is used below to show that such a value
    // survives a save.
    const qint64 odd = f.contact({{AB::Name, QStringLiteral("Odd")},
                                  {AB::BirthDay, QStringLiteral("40/3")},
                                  {AB::Email, QStringLiteral("odd@example.com")}});
    f.open();
    // A contact saved without a name or a touched list: -1/-1, no choice.
    f.inEditor(0, [](QWidget* editor) { find<QPushButton>(editor, "cmdSave")->click(); });
    // Saving with nothing filled in still adds a contact, which shows as one row with an empty
    // name.
    QCOMPARE(f.column(0).count(QString()), 1);
    const QList<Record> blank =
        f.data.session().data().listWhere(AB::table, {{AB::Name, QString()}});
    QCOMPARE(blank.size(), 1);
    QCOMPARE(blank.first().text(AB::BirthDay), QStringLiteral("-1/-1"));
    QCOMPARE(blank.first().text(AB::Aniversary), QStringLiteral("-1/-1"));
    // Reopening the blank contact selects nothing in any of the four date lists.
    f.inEditor(blank.first().id(), [](QWidget* editor) {
        for (const char* name : {"cboBDateDay", "cboBDateMonth", "cboAniDay", "cboAniMonth"})
            QCOMPARE(list(editor, name)->currentIndex(), -1);
        find<QPushButton>(editor, "cmdClose")->click();
    });
    // A day the list lacks shows no choice and stays as stored when other
    // fields are saved.
    f.inEditor(odd, [](QWidget* editor) {
        QCOMPARE(list(editor, "cboBDateDay")->currentIndex(), -1);
        QCOMPARE(list(editor, "cboBDateMonth")->currentText(), QStringLiteral("March"));
        find<QLineEdit>(editor, "txtNick")->setText(QStringLiteral("Oddy"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // The unmatched day is written back unchanged, while the nickname edit is saved.
    QCOMPARE(f.stored(odd).text(AB::BirthDay), QStringLiteral("40/3"));
    QCOMPARE(f.stored(odd).text(AB::Nickname), QStringLiteral("Oddy"));
}

void tst_addressbook::headersSortAsAPersonReads() {
    Fixture f;
    // The names mix case and numbers. The e-mails follow the names, so sorting by column 1 gives
    // the same row order as column 0.
    for (const char* name : {"bob", "Alice", "carol", "10 Downing", "9 Elms"})
        f.contact({{AB::Name, QString::fromLatin1(name)},
                   {AB::Email, QStringLiteral("%1@example.com").arg(QLatin1String(name))}});
    f.open();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // Sorting ignores case and compares numbers as numbers. "9 Elms" comes before "10 Downing",
    // and "Alice" comes between the digits and "bob".
    const QStringList ascending{QStringLiteral("9 Elms"), QStringLiteral("10 Downing"),
                                QStringLiteral("Alice"), QStringLiteral("bob"),
                                QStringLiteral("carol")};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // The list opens in ascending order with no header clicked.
    QCOMPARE(f.column(0), ascending);
    f.clickHeader(0);
    QCOMPARE(f.column(0), descending);
    const QImage down = f.headerPicture(0);
    QVERIFY(!down.isNull());
    f.clickHeader(0);
    QCOMPARE(f.column(0), ascending);
    // Ascending shows a different picture from descending.
    QVERIFY(f.headerPicture(0) != down);
    for (int c = 1; c < 4; ++c)
        QVERIFY(f.headerPicture(c).isNull());
    // Another header flips the one direction; the picture moves with it.
    f.clickHeader(1);
    QVERIFY(f.headerPicture(0).isNull());
    QCOMPARE(f.headerPicture(1), down);
    // Clicking column 1 after an ascending sort leaves the order descending.
    QCOMPARE(f.column(0), descending);
    // Closing the editor reads the list again (a contact added meanwhile
    // shows) and keeps the order and its picture.
    f.contact(
        {{AB::Name, QStringLiteral("Dave")}, {AB::Email, QStringLiteral("dave@example.com")}});
    // Opens a new, empty editor and closes it, which makes the window read the list again.
    f.inEditor(0, [](QWidget* editor) { find<QPushButton>(editor, "cmdClose")->click(); });
    QCOMPARE(f.column(0).size(), 6);
    QCOMPARE(f.column(0).first(), QStringLiteral("Dave"));
    QCOMPARE(f.headerPicture(1), down);
}

void tst_addressbook::editorLayout() {
    Fixture f;
    f.open();
    f.inEditor(0, [](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("Address Book"));
        // The three phones on one line, in their frame.
        auto* home = find<QLineEdit>(editor, "txtPhoneR");
        auto* office = find<QLineEdit>(editor, "txtPhoneO");
        auto* mobile = find<QLineEdit>(editor, "txtMobile");
        QCOMPARE(home->accessibleName(), QStringLiteral("Phone (R)"));
        QCOMPARE(office->accessibleName(), QStringLiteral("(O)"));
        QVERIFY(find<QGroupBox>(editor, "fPhones")->isAncestorOf(mobile));
        // The phones share one line: their tops match in global coordinates, and they run left to
        // right.
        QVERIFY(home->mapToGlobal(QPoint()).y() == mobile->mapToGlobal(QPoint()).y());
        QVERIFY(home->x() < office->x() && office->x() < mobile->x());
        // Fax, e-mail and website at the left; nickname and the dates at
        // the right, row by row.
        auto* fax = find<QLineEdit>(editor, "txtFax");
        auto* nick = find<QLineEdit>(editor, "txtNick");
        QCOMPARE(fax->y(), nick->y());
        QVERIFY(fax->x() < nick->x());
        // Maps each widget into the editor's coordinates, because the two fields sit in different
        // parent widgets.
        const auto left = [editor](QWidget* w) { return w->mapTo(editor, QPoint()).x(); };
        QVERIFY(left(find<QLineEdit>(editor, "txtWebSite")) < left(list(editor, "cboAniDay")));
        QCOMPARE(list(editor, "cboBDateDay")->count(), 32);
        QCOMPARE(list(editor, "cboBDateDay")->accessibleName(), QStringLiteral("Birthdate"));
        QCOMPARE(list(editor, "cboAniMonth")->accessibleName(), QStringLiteral("Aniversary month"));
        QVERIFY(!list(editor, "cboAniMonth")->isEditable());
        // No control in the editor may lack what the accessibility check looks for.
        QCOMPARE(nwtest::accessibilityFaults(editor), QStringList());
        QTest::keyClick(editor, Qt::Key_Escape); // Escape is "Close"
    });
}

void tst_addressbook::importAndExportFromTheMenu() {
    Fixture f;
    f.open();
    const QString in = f.data.path(QStringLiteral("in.vcf"));
    QFile file(in);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A version 3.0 vCard with CRLF line endings, holding a name, an e-mail and a birthday with a
    // year.
    file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ida Imported\r\nEMAIL:ida@example.org\r\n"
               "BDAY:1980-10-05\r\nEND:VCARD\r\n");
    file.close();
    // Answers the file dialog with the path written above and records each request made of it.
    nwtest::FileAnswer answer(in);
    nwtest::MessageAnswers answers;
    f.get<QAction>("mnuImport")->trigger();
    QCOMPARE(f.column(0), QStringList{QStringLiteral("Ida Imported")});
    QCOMPARE(f.column(1), QStringList{QStringLiteral("ida@example.org")});
    // The report: the year of the birthday was not kept.
    QCOMPARE(answers.messages.size(), 1);
    // The import report's details mention the year of the birthday, which the address book does
    // not keep.
    QVERIFY(answers.messages.first().details.contains(QStringLiteral("1980")));

    answer.answer = f.data.path(QStringLiteral("out.vcf"));
    f.get<QAction>("mnuExport")->trigger();
    // Export asks for a save path and proposes contacts.vcf in the home directory.
    QCOMPARE(answer.requests.last().kind, FileRequest::Save);
    QCOMPARE(answer.requests.last().proposed, QDir::home().filePath(QStringLiteral("contacts.vcf")));
    const QByteArray written = exchange::readFile(answer.answer);
    QVERIFY(written.contains("\r\nFN:Ida Imported\r\n"));
    // The birthday is written in the vCard form without a year: "--" followed by month 10 and day
    // 05.
    QVERIFY(written.contains("\r\nBDAY:--1005\r\n"));
    // Export adds no message of its own, so the one message from the import is still the only one.
    QCOMPARE(answers.messages.size(), 1);
}

QTEST_MAIN(tst_addressbook)
#include "tst_addressbook.moc"
