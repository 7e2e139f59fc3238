// Contacts in vCard: every column out and back in 4.0 and 3.0, the files
// of real address books, the forms of 2.1, 3.0 and 4.0 read alike, and
// what the address book cannot keep said in the report; duplicates asked
// about once; broken files read as far as they are whole.
#include "data/Records.h"
#include "data/Tables.h"
#include "exchange/Contacts.h"
#include "support/SharedData.h"
#include "support/TempData.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using namespace nw;
using namespace nw::exchange;
namespace AB = tbl::AddressBook;

namespace {

// Searches AB::kColumns for the column whose text() equals the name and returns nullptr when none
// does. The tests dereference the result without a check, so every column name in the data tables
// must be spelled exactly as one of those texts.
const Column* columnNamed(const QString& name) {
    for (const Column& c : AB::kColumns)
        if (c.text() == name)
            return &c;
    return nullptr;
}

// Wraps a body in BEGIN and END lines, adding a CRLF only when the body does not already end in a
// newline. This keeps a body ending in "\n" from gaining an empty line. For example, card("FN:X")
// gives "BEGIN:VCARD\r\nFN:X\r\nEND:VCARD\r\n".
QByteArray card(const QByteArray& body) {
    return "BEGIN:VCARD\r\n" + body + (body.endsWith('\n') ? "" : "\r\n") + "END:VCARD\r\n";
}

// The logical lines of a written file.
QString unfolded(const QByteArray& bytes) {
    // Joins each continuation line to the one before by dropping every CRLF that is followed by
    // one space. Only the space form is undone, and the fold test expects the export to fold that
    // way.
    return QString::fromUtf8(bytes).replace(QLatin1String("\r\n "), QString());
}

// A temporary database with Ann logged in. The helpers read and write Ann's address book through
// the session. `asked` records every question the import puts about duplicates.
struct Fixture {
    // Mutable so that const helpers such as user() and rows() can reach the session through it.
    mutable nwtest::TempData data;
    // Members initialise in declaration order, so the login runs only after `data` has been built.
    qint64 ann = data.logInAs(QStringLiteral("Ann"));
    // One entry per call of the duplicates callback, holding the count it was given. The tests
    // expect either no entry or exactly one.
    QList<int> asked;

    UserData user() const { return data.session().data(); }
    // Every address-book row of the session user. The tests compare rows by position across calls,
    // so this list must come back in the same order each time.
    QList<Record> rows() const { return user().list(AB::table, {{AB::ID}}); }
    // An absent value reads as the empty string, so an unset column and an empty one compare
    // equal.
    QString value(const Record& row, const Column& column) const {
        return row.text(column).value_or(QString());
    }
    QStringList names() const {
        QStringList all;
        for (const Record& row : rows())
            all << value(row, AB::Name);
        return all;
    }
    // Builds the callback that the import calls with the number of duplicates found. It logs the
    // count and returns the fixed answer, where no answer means cancel. It captures `this`, so it
    // is only valid while the Fixture lives.
    AskDuplicates answering(std::optional<Duplicates> answer) {
        return [this, answer](int count) {
            asked << count;
            return answer;
        };
    }
    // Defaults to adding duplicates so that tests about other things never stop on the question.
    // It returns no report when the answer cancels, and it may throw ExchangeError on input that
    // has no card.
    std::optional<Report> import(const QByteArray& bytes,
                                 std::optional<Duplicates> answer = Duplicates::Add) {
        return importContacts(user(), bytes, answering(answer));
    }
    // qFail records the failure but does not leave the test function. An empty Report is therefore
    // handed back, and the caller's later checks run on it.
    Report imported(const QByteArray& bytes) {
        const auto report = import(bytes);
        if (!report)
            QTest::qFail("the import was cancelled", __FILE__, __LINE__);
        return report.value_or(Report{});
    }
    // Writes to the same out.vcf each time and reads it back, so a second call replaces the first
    // file. Version 4.0 is used unless another is given.
    QByteArray exported(VCardVersion version = VCardVersion::V4) {
        const QString path = data.path(QStringLiteral("out.vcf"));
        exportContacts(user(), path, version);
        return readFile(path);
    }
};

} // namespace

class tst_contacts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyColumnRoundTrips_data();
    void everyColumnRoundTrips();
    void longLinesFoldWithinCharacters();
    void uidIsGivenOnceAndKept();
    void realFiles_data();
    void realFiles();
    void properties_data();
    void properties();
    void dates_data();
    void dates();
    void brokenFiles_data();
    void brokenFiles();
    void tenThousandContacts();
    void duplicatesAskedOnce_data();
    void duplicatesAskedOnce();
    void anotherUsersContactsStayTheirs();
};

// Each row lists logical lines, after unfolding, that an export in that version must contain. The
// 3.0 row holds only the lines that differ from 4.0: upper-case TYPE values, EMAIL with
// TYPE=INTERNET, dates with hyphens and X-ANNIVERSARY.
void tst_contacts::everyColumnRoundTrips_data() {
    QTest::addColumn<VCardVersion>("version");
    QTest::addColumn<QStringList>("lines");
    // The name is escaped with a backslash before ';' and ','. N takes the last word "Jr" as its
    // first part and the rest as its second. The whole address goes into the street part, with its
    // newline written as \n and its backslash as \\. Day/month 31/12 is written as --1031.
    QTest::newRow("4.0") << VCardVersion::V4
                         << QStringList{
                                QStringLiteral("VERSION:4.0"),
                                QStringLiteral("FN:Zoë O'Brien\\; the 2nd\\, Jr"),
                                QStringLiteral("N:Jr;Zoë O'Brien\\; the 2nd\\,;;;"),
                                QStringLiteral("ADR:;;Flat 3\\, Rue de l'Église 12\\n75001 "
                                               "Paris\\\\Cedex;;;;"),
                                QStringLiteral("TEL;TYPE=home,voice:+33 1 23 45 67 89"),
                                QStringLiteral("TEL;TYPE=work,voice:+33 1 98 76 54 32"),
                                QStringLiteral("TEL;TYPE=cell,voice:+33 6 12 34 56 78"),
                                QStringLiteral("TEL;TYPE=fax:+33 1 11 11 11 11"),
                                QStringLiteral("EMAIL:zoe@example.fr"),
                                QStringLiteral("URL:https://example.fr/?a=1\\;b=2\\,3"),
                                QStringLiteral("NICKNAME:Zozo\\; \"Z\""),
                                QStringLiteral("BDAY:--1031"),
                                QStringLiteral("ANNIVERSARY:--1205"),
                            };
    // The same contact as in 3.0. Day/month 5/11 comes out as --12-05 under X-ANNIVERSARY, since
    // 3.0 has no ANNIVERSARY.
    QTest::newRow("3.0") << VCardVersion::V3
                         << QStringList{
                                QStringLiteral("VERSION:3.0"),
                                QStringLiteral("TEL;TYPE=HOME,VOICE:+33 1 23 45 67 89"),
                                QStringLiteral("TEL;TYPE=WORK,VOICE:+33 1 98 76 54 32"),
                                QStringLiteral("TEL;TYPE=CELL,VOICE:+33 6 12 34 56 78"),
                                QStringLiteral("TEL;TYPE=FAX:+33 1 11 11 11 11"),
                                QStringLiteral("EMAIL;TYPE=INTERNET:zoe@example.fr"),
                                QStringLiteral("BDAY:--10-31"),
                                QStringLiteral("X-ANNIVERSARY:--12-05"),
                            };
}

// Exports two contacts, checks the written lines, then empties the book and imports the file
// again. Every column except the database's own ID, UserID and RowVersion must come back as it
// was.
void tst_contacts::everyColumnRoundTrips() {
    QFETCH(VCardVersion, version);
    QFETCH(QStringList, lines);
    Fixture f;
    // October is stored as 12, December as 11.
    const Fields full{
        {AB::Name, QStringLiteral("Zoë O'Brien; the 2nd, Jr")},
        {AB::Address, QStringLiteral("Flat 3, Rue de l'Église 12\n75001 Paris\\Cedex")},
        {AB::HomePhone, QStringLiteral("+33 1 23 45 67 89")},
        {AB::BusinessPhone, QStringLiteral("+33 1 98 76 54 32")},
        {AB::Mobile, QStringLiteral("+33 6 12 34 56 78")},
        {AB::Fax, QStringLiteral("+33 1 11 11 11 11")},
        {AB::Email, QStringLiteral("zoe@example.fr")},
        {AB::WebSite, QStringLiteral("https://example.fr/?a=1;b=2,3")},
        {AB::Nickname, QStringLiteral("Zozo; \"Z\"")},
        {AB::BirthDay, QStringLiteral("31/12")},
        {AB::Aniversary, QStringLiteral("5/11")}};
    // The full contact carries escapes, an accented name, a multi-line address and both dates.
    f.user().add(AB::table, full);
    // Solo has no dates. Both "-1/-1" and "0/0" count as nothing picked, which is why only the
    // full contact writes date lines.
    f.user().add(AB::table, {{AB::Name, QStringLiteral("Solo")},
                             {AB::BirthDay, QStringLiteral("-1/-1")},
                             {AB::Aniversary, QStringLiteral("0/0")}});
    const QByteArray bytes = f.exported(version);
    const QList<Record> before = f.rows(); // with the UIDs the export gave them
    // No empty line may appear anywhere, including between two cards.
    QVERIFY(!bytes.contains("\n\n"));
    // Every LF must belong to a CRLF, so a bare LF makes the two counts differ.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    // Split only after unfolding, so that a line the export folded is compared as one line.
    const QStringList written = unfolded(bytes).split(QStringLiteral("\r\n"));
    for (const QString& line : lines)
        QVERIFY2(written.contains(line),
                 qPrintable(line + QStringLiteral(" in\n") + written.join(QLatin1Char('\n'))));
    QCOMPARE(written.count(QStringLiteral("BEGIN:VCARD")), 2);
    QCOMPARE(written.count(QStringLiteral("END:VCARD")), 2);
    // Nothing picked is nothing written.
    QCOMPARE(written.filter(QRegularExpression(QStringLiteral("^(BDAY|ANNIVERSARY|X-ANNIVERSARY)")))
                 .size(),
             2);

    // An empty condition removes all of Ann's rows. The cards read back then meet no contact that
    // is already here, and both count as imported.
    f.user().removeWhere(AB::table, {});
    const Report report = f.imported(bytes);
    QCOMPARE(report.imported, 2);
    // An empty list of lines means nothing was dropped or changed on the way in.
    QVERIFY2(report.lines.isEmpty(), qPrintable(report.text()));
    const QList<Record> after = f.rows();
    QCOMPARE(after.size(), 2);
    // Compares rows pairwise by index, relying on the import keeping the file's order.
    for (int i = 0; i < 2; ++i)
        for (const Column& c : AB::kColumns) {
            // The database assigns these columns itself, so they differ after a fresh import.
            if (c == AB::ID || c == AB::UserID || c == AB::RowVersion)
                continue;
            const QString was = f.value(before.at(i), c);
            const QString now = f.value(after.at(i), c);
            // The UID is also compared to the value in `before`. That value was given by the
            // export, so the round trip has to keep it.
            if (c == AB::UID)
                QVERIFY(now.startsWith(QLatin1String("urn:uuid:")));
            // Solo's birthday already reads "-1/-1". Its anniversary went out as "0/0" and comes
            // back as "-1/-1".
            if (c == AB::Aniversary && i == 1)
                QCOMPARE(now, QStringLiteral("-1/-1")); // "0/0": the same empty entries
            else
                QCOMPARE(now, was);
        }
}

// Builds a name of 2-, 3- and 4-byte UTF-8 characters, 22 bytes per repeat, so about 263 bytes
// after trimming. This forces several folds. Each physical line must stay within the limit and
// decode as UTF-8 on its own, which fails if a fold cuts a character.
void tst_contacts::longLinesFoldWithinCharacters() {
    Fixture f;
    QString name;
    for (int i = 0; i < 12; ++i)
        name += QStringLiteral("Ærøskøbing €😀 ");
    name = name.trimmed();
    f.user().add(AB::table, {{AB::Name, name}});
    const QByteArray bytes = f.exported();
    // Splitting on LF leaves the CR on every line except the last, hence the limit of 76 and not
    // 75.
    for (const QByteArray& line : bytes.split('\n')) {
        QVERIFY(line.size() <= 76); // 75 octets and the CR
        // Stateless makes a multi-byte sequence cut off at the end of the line count as an error
        // instead of being held for the next input. A fresh decoder for each line keeps lines from
        // affecting one another.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(line);
        QVERIFY2(!utf8.hasError(), line.constData());
    }
    // Proves that folding happened with CRLF and a space, the form that `unfolded` undoes.
    QVERIFY(bytes.count("\r\n ") > 5);
    f.user().removeWhere(AB::table, {});
    f.imported(bytes);
    // Reading the folded file back must join the pieces into exactly the original name.
    QCOMPARE(f.names(), QStringList{name});
}

// The first export gives a contact without a UID a urn:uuid one and stores it in the row. A UID
// that is already there is kept, and a second export writes the same bytes.
void tst_contacts::uidIsGivenOnceAndKept() {
    Fixture f;
    f.user().add(AB::table, {{AB::Name, QStringLiteral("Ann")}});
    f.user().add(AB::table, {{AB::Name, QStringLiteral("Bob")}, {AB::UID, QStringLiteral("b-1")}});
    const QString first = unfolded(f.exported());
    const QList<Record> rows = f.rows();
    const QString uid = f.value(rows.at(0), AB::UID);
    QVERIFY(uid.startsWith(QLatin1String("urn:uuid:")));
    // A UID that is a URI is written without a VALUE parameter.
    QVERIFY(first.contains(QStringLiteral("\r\nUID:") + uid + QStringLiteral("\r\n")));
    // A UID that is no URI is said to be text.
    QVERIFY(first.contains(QStringLiteral("\r\nUID;VALUE=text:b-1\r\n")));
    QCOMPARE(f.value(rows.at(1), AB::UID), QStringLiteral("b-1"));
    // Identical output shows that the second export neither drew new UIDs nor wrote them
    // differently.
    QCOMPARE(unfolded(f.exported()), first);
}

// Each row names a file in the shared test data and the contacts expected from it, in file order.
// `changed` is the number of contacts the report marks as having lost something. The phone is
// checked in the column named by `phoneColumn`, and the remaining columns hold the first contact's
// values, with "-1/-1" meaning no birthday.
void tst_contacts::realFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("changed"); // contacts with something not kept
    QTest::addColumn<QString>("phoneColumn");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("address");
    const QString none = QStringLiteral("-1/-1");
    // Two cards, of which one is reported as changed.
    QTest::newRow("RFC 2426 (3.0)")
        << QStringLiteral("ez-vcard/rfc2426-example.vcf")
        << QStringList{QStringLiteral("Frank Dawson"), QStringLiteral("Tim Howes")} << 1
        << QStringLiteral("BusinessPhone") << QStringLiteral("+1-919-676-9515")
        << QStringLiteral("Frank_Dawson@Lotus.com") << none
        << QStringLiteral("6544 Battleford Drive\nRaleigh\nNC\n27613-3502\nU.S.A.");
    QTest::newRow("RFC 6350 (4.0)")
        << QStringLiteral("ez-vcard/rfc6350-example.vcf")
        << QStringList{QStringLiteral("Simon Perreault")} << 1 << QStringLiteral("Mobile")
        << QStringLiteral("+1-418-262-6501") << QStringLiteral("simon.perreault@viagenie.ca")
        << QStringLiteral("3/2")
        << QStringLiteral("Suite D2-630\n2875 Laurier\nQuebec\nQC\nG1V 2M2\nCanada");
    // Three contacts with nothing lost and no phone, birthday or address on the first.
    QTest::newRow("Gmail") << QStringLiteral("ez-vcard/gmail-list.vcf")
                           << QStringList{QStringLiteral("Arnold Smith"),
                                          QStringLiteral("Chris Beatle"),
                                          QStringLiteral("Doug White")}
                           << 0 << QStringLiteral("HomePhone") << QString()
                           << QStringLiteral("asmithk@gmail.com") << none << QString();
    QTest::newRow("Outlook 2003 (2.1)")
        << QStringLiteral("ez-vcard/outlook-2003.vcf")
        << QStringList{QStringLiteral("John Doe III")} << 1 << QStringLiteral("Fax")
        << QStringLiteral("BusinessFaxPhone") << QStringLiteral("jdoe@hotmail.com")
        << QStringLiteral("21/3")
        << QStringLiteral("TheOffice\n123 Main St\nAustin\nTX\n12345\nUnited States of America");
    QTest::newRow("Outlook 2007 (2.1)")
        << QStringLiteral("ez-vcard/outlook-2007.vcf")
        << QStringList{QStringLiteral("Mr. Michael Angstadt Jr.")} << 1
        << QStringLiteral("HomePhone") << QStringLiteral("(111) 555-2222")
        << QStringLiteral("mike.angstadt@gmail.com") << QStringLiteral("10/3")
        << QStringLiteral("TheOffice\n222 Broadway\nNew York\nNY\n99999\nUSA");
    QTest::newRow("FullContact (4.0)")
        << QStringLiteral("ez-vcard/fullcontact.vcf")
        << QStringList{QStringLiteral("Prefix FirstName MiddleName LastName Suffix")} << 1
        << QStringLiteral("Mobile") << QStringLiteral("555-555-1113")
        << QStringLiteral("home@example.com") << QStringLiteral("1/8")
        << QStringLiteral("HomeExtended\nHomeStreet\nHomeCity\nHomeState\nHomePostal\nHomeCountry");
    QTest::newRow("Thunderbird (3.0)")
        << QStringLiteral("ez-vcard/thunderbird-MoreFunctionsForAddressBook-extension.vcf")
        << QStringList{QStringLiteral("John Doe")} << 1 << QStringLiteral("BusinessPhone")
        << QStringLiteral("555-555-1111") << QStringLiteral("doe.john@hotmail.com")
        << QStringLiteral("21/9")
        << QStringLiteral("222 Broadway\nSuite 100\nNew York\nNY\n98765\nUSA");
    // One contact with only a name among the checked columns, and nothing reported as lost.
    QTest::newRow("Radicale") << QStringLiteral("vobject/radicale-1587.vcf")
                              << QStringList{QStringLiteral("Given Family")} << 0
                              << QStringLiteral("HomePhone") << QString() << QString() << none
                              << QString();
}

void tst_contacts::realFiles() {
    QFETCH(QString, file);
    QFETCH(QStringList, names);
    QFETCH(int, changed);
    QFETCH(QString, phoneColumn);
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, birthday);
    QFETCH(QString, address);
    // The path is resolved under contacts/ in the shared test data.
    const QString path = nwtest::sharedData(QStringLiteral("contacts/") + file);
    NW_REQUIRE_SHARED_DATA(path);
    Fixture f;
    const Report report = f.imported(readFile(path));
    QCOMPARE(f.names(), names);
    // A contact counts either as imported or as changed, never both. For the RFC 2426 file, 2
    // names with 1 changed means 1 imported.
    QCOMPARE(report.imported + report.changed, int(names.size()));
    QCOMPARE(report.changed, changed);
    QCOMPARE(report.skipped, 0);
    // The first row is the first card in the file.
    const Record first = f.rows().constFirst();
    QCOMPARE(f.value(first, *columnNamed(phoneColumn)), phone);
    QCOMPARE(f.value(first, AB::Email), email);
    QCOMPARE(f.value(first, AB::BirthDay), birthday);
    QCOMPARE(f.value(first, AB::Address), address);
}

// Each row is a card body, a column, the value that column must hold and text that the report's
// first line must contain. An empty note means a clean import.
void tst_contacts::properties_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("noted"); // in the report; empty: nothing noted
    const QString name = QStringLiteral("Name");
    // 2.1: quoted-printable, character sets, bare parameters.
    QTest::newRow("2.1 quoted-printable with a soft line break")
        << QByteArray("VERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen "
                      "M=C3=BC=\r\nller")
        << name << QStringLiteral("Jürgen Müller") << QString();
    // =0D=0A is a line break inside the street. It stays a newline next to the parts split at ';'.
    QTest::newRow("2.1 quoted-printable line breaks in an address")
        << QByteArray("VERSION:2.1\r\nFN:X\r\nADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=C3=9F"
                      "e 1=0D=0AHinterhaus;Berlin;;10115;")
        << QStringLiteral("Address") << QStringLiteral("Hauptstraße 1\nHinterhaus\nBerlin\n10115")
        << QString();
    // QUOTED-PRINTABLE appears as a bare parameter. N's family and given parts are put into the
    // name as given name, then family name.
    QTest::newRow("2.1 bare QUOTED-PRINTABLE in ISO-8859-1")
        << QByteArray("VERSION:2.1\r\nN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:M=FCller;J=FCrgen")
        << name << QStringLiteral("Jürgen Müller") << QString();
    QTest::newRow("2.1 CHARSET=windows-1252")
        << QByteArray("VERSION:2.1\r\nFN;CHARSET=windows-1252:5 \x80 Shop") << name
        << QStringLiteral("5 € Shop") << QString();
    // The bytes are not valid UTF-8, and the expected value shows \xfc read as ü.
    QTest::newRow("8-bit text that is no UTF-8")
        << QByteArray("FN:M\xfcller") << name << QStringLiteral("Müller") << QString();
    QTest::newRow("2.1 TEL;HOME;VOICE")
        << QByteArray("FN:X\r\nTEL;HOME;VOICE:111") << QStringLiteral("HomePhone")
        << QStringLiteral("111") << QString();
    // With WORK and FAX together, the number goes to Fax and not to BusinessPhone.
    QTest::newRow("2.1 TEL;WORK;FAX")
        << QByteArray("FN:X\r\nTEL;WORK;FAX:222") << QStringLiteral("Fax") << QStringLiteral("222")
        << QString();
    QTest::newRow("2.1 TEL;CELL") << QByteArray("FN:X\r\nTEL;CELL:333") << QStringLiteral("Mobile")
                                  << QStringLiteral("333") << QString();
    // 3.0 and 4.0 type spellings.
    QTest::newRow("TYPE=WORK;TYPE=VOICE")
        << QByteArray("FN:X\r\nTEL;TYPE=WORK;TYPE=VOICE:444") << QStringLiteral("BusinessPhone")
        << QStringLiteral("444") << QString();
    QTest::newRow("TYPE=work,voice")
        << QByteArray("FN:X\r\nTEL;TYPE=work,voice:555") << QStringLiteral("BusinessPhone")
        << QStringLiteral("555") << QString();
    QTest::newRow("TYPE=\"cell,voice\"")
        << QByteArray("FN:X\r\nTEL;TYPE=\"cell,voice\":666") << QStringLiteral("Mobile")
        << QStringLiteral("666") << QString();
    QTest::newRow("TYPE=home,fax") << QByteArray("FN:X\r\nTEL;type=home,fax:777")
                                   << QStringLiteral("Fax") << QStringLiteral("777") << QString();
    // A phone with no type is kept as a home phone.
    QTest::newRow("no type") << QByteArray("FN:X\r\nTEL:888") << QStringLiteral("HomePhone")
                             << QStringLiteral("888") << QString();
    // With VALUE=uri, the "tel:" scheme is removed and only the number is kept.
    QTest::newRow("tel: URI") << QByteArray("FN:X\r\nTEL;VALUE=uri;TYPE=work:tel:+1-555-0100")
                              << QStringLiteral("BusinessPhone") << QStringLiteral("+1-555-0100")
                              << QString();
    // The "item1." group prefix is ignored, and so is the label property of that group.
    QTest::newRow("group prefix") << QByteArray(
                                         "FN:X\r\nitem1.EMAIL;type=INTERNET:ann@example.org\r\n"
                                         "item1.X-ABLabel:_$!<Other>!$_")
                                  << QStringLiteral("Email") << QStringLiteral("ann@example.org")
                                  << QString();
    // The value begins at the first colon outside quotes, so "a:b" stays inside the parameter.
    QTest::newRow("a colon in a quoted parameter")
        << QByteArray("FN:X\r\nEMAIL;X-LABEL=\"a:b\":ann@example.org") << QStringLiteral("Email")
        << QStringLiteral("ann@example.org") << QString();
    // Escapes and folding.
    QTest::newRow("escaped comma and semicolon")
        << QByteArray("FN:X\r\nNICKNAME:Smith\\, Jones\\; and co") << QStringLiteral("Nickname")
        << QStringLiteral("Smith, Jones; and co") << QString();
    QTest::newRow("escapes inside an address")
        << QByteArray("FN:X\r\nADR:;;1 Main St\\nFlat 2\\; rear\\\\b;Town;;;")
        << QStringLiteral("Address") << QStringLiteral("1 Main St\nFlat 2; rear\\b\nTown")
        << QString();
    // Unfolding removes the CRLF and one whitespace character only. "Ann\r\n  Lee" keeps one space
    // and gives "Ann Lee", and the tab before "-Smith" goes entirely.
    QTest::newRow("folded by a space and by a tab")
        << QByteArray("FN:Ann\r\n  Lee\r\n\t-Smith") << name << QStringLiteral("Ann Lee-Smith")
        << QString();
    // The body already ends in "\n", so card() adds no further line end.
    QTest::newRow("LF line ends") << QByteArray("VERSION:3.0\nFN:X\nEMAIL:a@example.org\n")
                                  << QStringLiteral("Email") << QStringLiteral("a@example.org")
                                  << QString();
    // Addresses.
    QTest::newRow("every part of an address")
        << QByteArray("FN:X\r\nADR:PO Box 7;Suite 5;1 Main St;Springfield;IL;62701;USA")
        << QStringLiteral("Address")
        << QStringLiteral("PO Box 7\nSuite 5\n1 Main St\nSpringfield\nIL\n62701\nUSA") << QString();
    // A part made only of a space counts as empty and leaves no line.
    QTest::newRow("empty parts of an address")
        << QByteArray("FN:X\r\nADR;TYPE=home:;;1 Main St;; ;;Canada") << QStringLiteral("Address")
        << QStringLiteral("1 Main St\nCanada") << QString();
    // With no ADR present, the 2.1 LABEL fills the address.
    QTest::newRow("a label without an address")
        << QByteArray("VERSION:2.1\r\nFN:X\r\nLABEL;ENCODING=QUOTED-PRINTABLE:1 Main St=0D=0ATown")
        << QStringLiteral("Address") << QStringLiteral("1 Main St\nTown") << QString();
    // Several of one kind.
    QTest::newRow("a second home phone")
        << QByteArray("FN:X\r\nTEL;TYPE=HOME:111\r\nTEL;TYPE=HOME:222")
        << QStringLiteral("HomePhone") << QStringLiteral("111") << QStringLiteral("222");
    // A preferred value wins over an earlier one, which is then noted instead.
    QTest::newRow("the preferred phone")
        << QByteArray("FN:X\r\nTEL;TYPE=HOME:111\r\nTEL;TYPE=HOME,PREF:222")
        << QStringLiteral("HomePhone") << QStringLiteral("222") << QStringLiteral("111");
    QTest::newRow("PREF=1") << QByteArray(
                                   "FN:X\r\nEMAIL:a@example.org\r\nEMAIL;PREF=1:b@example.org")
                            << QStringLiteral("Email") << QStringLiteral("b@example.org")
                            << QStringLiteral("a@example.org");
    // An identical second value is not noted, even when its type differs.
    QTest::newRow("the same twice")
        << QByteArray("FN:X\r\nURL;TYPE=HOME:http://a.example\r\nURL;TYPE=WORK:http://a.example")
        << QStringLiteral("WebSite") << QStringLiteral("http://a.example") << QString();
    QTest::newRow("a second address")
        << QByteArray("FN:X\r\nADR:;;1 Main St;;;;\r\nADR:;;2 Side St;;;;")
        << QStringLiteral("Address") << QStringLiteral("1 Main St") << QStringLiteral("2 Side St");
    // Unknown or unkept properties, including a folded picture, are passed over without any note.
    QTest::newRow("unknown properties")
        << QByteArray("FN:X\r\nX-FOO;BAR=1:zzz\r\nPHOTO;ENCODING=b:AAAA\r\n AAAA\r\nNOTE:hi\r\n"
                      "CATEGORIES:a,b")
        << name << QStringLiteral("X") << QString();
    QTest::newRow("UID") << QByteArray("FN:X\r\nUID:urn:uuid:1234") << QStringLiteral("UID")
                         << QStringLiteral("urn:uuid:1234") << QString();
    // Whom the contact is about, without a formatted name.
    QTest::newRow("N alone") << QByteArray("N:Lee;Ann;Marie;Dr.;PhD") << name
                             << QStringLiteral("Dr. Ann Marie Lee PhD") << QString();
    QTest::newRow("N with empty parts")
        << QByteArray("N:Smith;Arnold;;;") << name << QStringLiteral("Arnold Smith") << QString();
    QTest::newRow("a nickname alone")
        << QByteArray("NICKNAME:Annie") << name << QStringLiteral("Annie") << QString();
    // Only the first part of ORG names the contact, with its escaped comma read back as ','.
    QTest::newRow("an organization alone") << QByteArray("ORG:Acme\\, Inc.;Sales") << name
                                           << QStringLiteral("Acme, Inc.") << QString();
    QTest::newRow("an e-mail address alone") << QByteArray("EMAIL:ann@example.org") << name
                                             << QStringLiteral("ann@example.org") << QString();
}

// Imports one card. With no note expected, the report must be empty and count the card as
// imported. Otherwise it must count the card as changed and name the dropped value in its first
// line.
void tst_contacts::properties() {
    QFETCH(QByteArray, body);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, noted);
    Fixture f;
    const Report report = f.imported(card(body));
    QCOMPARE(f.rows().size(), 1);
    QCOMPARE(f.value(f.rows().constFirst(), *columnNamed(column)), value);
    if (noted.isEmpty()) {
        QVERIFY2(report.lines.isEmpty(), qPrintable(report.text()));
        QCOMPARE(report.imported, 1);
    } else {
        QCOMPARE(report.changed, 1);
        QVERIFY2(report.lines.constFirst().contains(noted), qPrintable(report.text()));
    }
}

// Dates are stored as day/month, with -1 where a part is missing. A year is dropped and noted. A
// date that cannot be kept is stored as "-1/-1" and its text noted.
void tst_contacts::dates_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("anniversary");
    QTest::addColumn<QString>("noted");
    const QString none = QStringLiteral("-1/-1");
    QTest::newRow("basic with a year")
        << QByteArray("BDAY:19700315") << QStringLiteral("15/3") << none << QStringLiteral("1970");
    QTest::newRow("extended with a year") << QByteArray("BDAY:1970-03-15") << QStringLiteral("15/3")
                                          << none << QStringLiteral("1970");
    QTest::newRow("basic without a year")
        << QByteArray("BDAY:--0315") << QStringLiteral("15/3") << none << QString();
    QTest::newRow("extended without a year")
        << QByteArray("BDAY:--03-15") << QStringLiteral("15/3") << none << QString();
    // The time and zone are dropped without a note. Only the year is named.
    QTest::newRow("October with a time")
        << QByteArray("BDAY:1970-10-05T10:30:00Z") << QStringLiteral("5/12") << none
        << QStringLiteral("1970");
    QTest::newRow("basic date and time")
        << QByteArray("BDAY:19701031T103000") << QStringLiteral("31/12") << none
        << QStringLiteral("1970");
    QTest::newRow("December") << QByteArray("BDAY:--1231") << QStringLiteral("31/11") << none
                              << QString();
    QTest::newRow("a month alone")
        << QByteArray("BDAY:--11") << QStringLiteral("-1/10") << none << QString();
    QTest::newRow("a day alone") << QByteArray("BDAY:---07") << QStringLiteral("7/-1") << none
                                 << QString();
    // The year given in X-APPLE-OMIT-YEAR matches the date's year, so the year counts as absent
    // and nothing is noted. 29 February is still kept.
    QTest::newRow("a stand-in year") << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29")
                                     << QStringLiteral("29/2") << none << QString();
    // There is no 30 February, so no birthday is stored and the raw text appears in the note.
    QTest::newRow("no such day") << QByteArray("BDAY:--0230") << none << none
                                 << QStringLiteral("--0230");
    QTest::newRow("text") << QByteArray("BDAY;VALUE=text:circa 1800") << none << none
                          << QStringLiteral("circa 1800");
    QTest::newRow("4.0 anniversary") << QByteArray("ANNIVERSARY:19900430") << none
                                     << QStringLiteral("30/4") << QStringLiteral("1990");
    // The 3.0 X-ANNIVERSARY lands in the same column as the 4.0 ANNIVERSARY.
    QTest::newRow("3.0 anniversary")
        << QByteArray("X-ANNIVERSARY:--10-05") << none << QStringLiteral("5/12") << QString();
}

void tst_contacts::dates() {
    QFETCH(QByteArray, line);
    QFETCH(QString, birthday);
    QFETCH(QString, anniversary);
    QFETCH(QString, noted);
    Fixture f;
    // FN is added in front so that the card names a contact and only the date line is tested.
    const Report report = f.imported(card("FN:X\r\n" + line));
    const Record row = f.rows().constFirst();
    QCOMPARE(f.value(row, AB::BirthDay), birthday);
    QCOMPARE(f.value(row, AB::Aniversary), anniversary);
    QCOMPARE(report.changed, noted.isEmpty() ? 0 : 1);
    if (!noted.isEmpty())
        QVERIFY2(report.lines.constFirst().contains(noted), qPrintable(report.text()));
}

// `refused` means the import throws and adds nothing. Otherwise `names` are the contacts read, and
// `skipped` is text naming the one card left out.
void tst_contacts::brokenFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("skipped"); // in the report; empty: nothing skipped
    // A fixed sequence of 4000 bytes, identical on every run.
    QByteArray junk;
    for (int i = 0; i < 4000; ++i)
        junk += char((i * 7919) % 256);
    const QByteArray ann = card("VERSION:3.0\r\nFN:Ann");
    const QStringList onlyAnn{QStringLiteral("Ann")};
    // None of these three rows contain a card, so the whole import is refused.
    QTest::newRow("empty") << QByteArray() << true << QStringList() << QString();
    QTest::newRow("binary junk") << junk << true << QStringList() << QString();
    QTest::newRow("text, no vCard")
        << QByteArray("Name: Ann\r\nPhone: 1\r\n") << true << QStringList() << QString();
    QTest::newRow("junk around a card")
        << junk + "\r\n" + ann + junk << false << onlyAnn << QString();
    // Newlines in the junk become spaces so it forms one bad line. Lines with no usable property
    // are ignored without skipping the card.
    QTest::newRow("junk inside a card")
        << card("FN:Ann\r\n" + junk.left(500).replace('\n', ' ') + "\r\n;;;:::\r\n:\r\n=") << false
        << onlyAnn << QString();
    // A card that never ends is skipped and named by its FN. The finished card before it is still
    // read.
    QTest::newRow("the last card has no end")
        << ann + "BEGIN:VCARD\r\nFN:Bob\r\nTEL:1" << false << onlyAnn << QStringLiteral("Bob");
    // A BEGIN inside Bob's open card abandons Bob's card. The nested card, Ann's, is read.
    QTest::newRow("a card begins inside another")
        << "BEGIN:VCARD\r\nFN:Bob\r\n" + ann << false << onlyAnn << QStringLiteral("Bob");
    // Without a name, the report refers to the skipped card by the line where it begins.
    QTest::newRow("one card without an end") << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\n")
                                             << false << QStringList() << QStringLiteral("line 1");
    QTest::newRow("no name at all")
        << card("TEL:1") << false << QStringList() << QStringLiteral("line 1");
    // The nested card given to AGENT yields no contact of its own and does not end Ann's card.
    QTest::newRow("a 2.1 agent's own card")
        << card("VERSION:2.1\r\nFN:Ann\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Agent "
                "Smith\r\nEND:VCARD\r\nEMAIL:ann@example.org")
        << false << onlyAnn << QString();
    // A 300 KiB FN is set aside and the name comes from N, without the card being skipped.
    QTest::newRow("an over-long name") << card("FN:" + QByteArray(300 * 1024, 'a') + "\r\nN:;Ann")
                                       << false << onlyAnn << QString();
    // Builds a picture of 40000 folded lines of 72 bytes each, about 2.9 MB, that must not keep
    // the card from being read.
    QByteArray photo("PHOTO;ENCODING=b;TYPE=JPEG:");
    for (int i = 0; i < 40000; ++i)
        photo += "\r\n " + QByteArray(72, 'Q');
    QTest::newRow("a large picture") << card("FN:Ann\r\n" + photo) << false << onlyAnn << QString();
    QTest::newRow("CR line ends") << QByteArray("BEGIN:VCARD\rVERSION:3.0\rFN:Ann\rEND:VCARD\r")
                                  << false << onlyAnn << QString();
    // Each "=" continues the line into the next one up to the end of the input, so the last card
    // never ends. It is skipped and reported by its text.
    QTest::newRow("soft line breaks to the end")
        << ann + "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;QUOTED-PRINTABLE:B=\r\n=\r\n=\r\n=" << false
        << onlyAnn << QStringLiteral("B=");
}

void tst_contacts::brokenFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, refused);
    QFETCH(QStringList, names);
    QFETCH(QString, skipped);
    Fixture f;
    // Refused input must throw and leave the address book empty.
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(ExchangeError, f.import(bytes));
        QCOMPARE(f.rows().size(), 0);
        return;
    }
    const Report report = f.imported(bytes);
    QCOMPARE(f.names(), names);
    // Each row skips at most one card.
    QCOMPARE(report.skipped, skipped.isEmpty() ? 0 : 1);
    if (!skipped.isEmpty())
        QVERIFY2(report.lines.join(QLatin1Char('\n')).contains(skipped), qPrintable(report.text()));
}

// Imports 10000 cards with distinct UIDs. Before the first import none are here, so nothing is
// asked, and the export writes every birthday back. A second import finds all 10000 already here,
// asks once, and returns no report because it is cancelled.
void tst_contacts::tenThousandContacts() {
    Fixture f;
    QByteArray bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += card(QStringLiteral("VERSION:3.0\r\nUID:c-%1\r\nFN:Person %1\r\nTEL;TYPE=CELL:+1 "
                                     "555 %1\r\nEMAIL:p%1@example.org\r\nBDAY:--0704")
                          .arg(i)
                          .toUtf8());
    const Report report = f.imported(bytes);
    QCOMPARE(report.imported, 10000);
    QVERIFY(f.asked.isEmpty());
    // Counts the rows in the database directly, across all users, rather than through Ann's
    // session.
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("AddressBook")), 10000);
    QCOMPARE(unfolded(f.exported()).count(QStringLiteral("BDAY:--0704")), 10000);
    // All of them here already: asked once.
    QVERIFY(!f.import(bytes, std::nullopt));
    QCOMPARE(f.asked, QList<int>{10000});
}

// `here` is Ann's book before the import, and `fresh` is what any answer other than cancel adds.
// "Carl" appears in both because the file's Carl is a different contact. Skip leaves out the 3
// duplicates, while add keeps them under the names the file gives.
void tst_contacts::duplicatesAskedOnce_data() {
    QTest::addColumn<std::optional<Duplicates>>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("skipped");
    const QStringList here{QStringLiteral("Ann Lee"), QStringLiteral("Bob Stone"),
                           QStringLiteral("Carl"), QStringLiteral("Gus")};
    const QStringList fresh{QStringLiteral("Carl"), QStringLiteral("Dora"), QStringLiteral("Eve"),
                            QStringLiteral("Finn")};
    QTest::newRow("cancel") << std::optional<Duplicates>() << here << 0;
    QTest::newRow("skip") << std::optional<Duplicates>(Duplicates::Skip) << here + fresh << 3;
    QTest::newRow("add") << std::optional<Duplicates>(Duplicates::Add)
                         << here +
                                QStringList{QStringLiteral("ANN LEE"),
                                            QStringLiteral("Robert Stone"), QStringLiteral("gus")} +
                                fresh
                         << 0;
}

// Ann's book gets four contacts and Zed's two, and then one file of seven cards is imported.
// Exactly three are duplicates: "ANN LEE", by a name compared without case against a contact that
// has no UID; "Robert Stone", by the UID u-1; and "gus", whose card has no UID.
void tst_contacts::duplicatesAskedOnce() {
    QFETCH(std::optional<Duplicates>, answer);
    QFETCH(QStringList, names);
    QFETCH(int, skipped);
    Fixture f;
    // A second account, so that its contacts sit in the same table under another user.
    const qint64 zed = UserAccounts(f.data.db()).add(QStringLiteral("Zed"), QStringLiteral("x"));
    // Zed's Dora holds u-9, the same UID as a card in the file. Only Ann's contacts count as here,
    // so that card is not a duplicate.
    UserData(f.data.db(), zed)
        .add(AB::table, {{AB::Name, QStringLiteral("Dora")}, {AB::UID, QStringLiteral("u-9")}});
    UserData(f.data.db(), zed).add(AB::table, {{AB::Name, QStringLiteral("Eve")}});
    f.user().add(AB::table, {{AB::Name, QStringLiteral("Ann Lee")}});
    f.user().add(AB::table,
                 {{AB::Name, QStringLiteral("Bob Stone")}, {AB::UID, QStringLiteral("u-1")}});
    f.user().add(AB::table, {{AB::Name, QStringLiteral("Carl")}, {AB::UID, QStringLiteral("u-7")}});
    f.user().add(AB::table, {{AB::Name, QStringLiteral("Gus")}, {AB::UID, QStringLiteral("u-4")}});
    // Here already: the same UID, or the same name where one of the two
    // has no UID; not a namesake with another UID, nor another user's.
    const QByteArray file = card("UID:u-3\r\nFN:ANN LEE") + card("UID:u-1\r\nFN:Robert Stone") +
                            card("UID:u-8\r\nFN:Carl") + card("UID:u-9\r\nFN:Dora") +
                            card("FN:Eve") + card("FN:gus") + card("FN:Finn");
    // With cancel, no report comes back and no row is added.
    const std::optional<Report> report = f.import(file, answer);
    QCOMPARE(f.asked, QList<int>{3});
    QCOMPARE(report.has_value(), answer.has_value());
    // Sorted on both sides because this check is about which names exist, not their order.
    QStringList sorted = f.names();
    sorted.sort();
    names.sort();
    QCOMPARE(sorted, names);
    if (!report)
        return;
    QCOMPARE(report->skipped, skipped);
    // The four contacts that were here beforehand are not imported. Skip imports 8 − 4 = 4, and
    // add imports 11 − 4 = 7.
    QCOMPARE(report->imported, int(names.size()) - 4);
    // Every UID stays one contact's.
    QSet<QString> uids;
    for (const Record& row : f.rows())
        if (const QString uid = f.value(row, AB::UID); !uid.isEmpty()) {
            QVERIFY2(!uids.contains(uid), qPrintable(uid));
            uids.insert(uid);
        }
}

// An export writes only the session user's contacts and gives UIDs only to those. Another user's
// row must be neither written nor changed.
void tst_contacts::anotherUsersContactsStayTheirs() {
    Fixture f;
    const qint64 zed = UserAccounts(f.data.db()).add(QStringLiteral("Zed"), QStringLiteral("x"));
    UserData(f.data.db(), zed).add(AB::table, {{AB::Name, QStringLiteral("Zed's Friend")}});
    f.user().add(AB::table, {{AB::Name, QStringLiteral("Ann's Friend")}});
    const QString written = unfolded(f.exported());
    QVERIFY(written.contains(QStringLiteral("Ann's Friend")));
    // Checking for "Zed" also catches "Zed's Friend" appearing anywhere in the output.
    QVERIFY(!written.contains(QStringLiteral("Zed")));
    // Zed's contact got no UID from Ann's export.
    QCOMPARE(
        UserData(f.data.db(), zed).list(AB::table).constFirst().text(AB::UID).value_or(QString()),
        QString());
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_contacts)
#include "tst_contacts.moc"
