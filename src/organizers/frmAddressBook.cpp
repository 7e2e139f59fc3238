/*
 * Holds the address book list window and the editor for one contact. The list design names the
 * table, the four columns read and their headers. It marks the list as changing alarms, since
 * birthdays and anniversaries ring. The editor binds each field to a column. A birthday or
 * anniversary is split into a day list and a month list that load from and save to one column.
 * vCard import and export are added to the list's popup menu, and a successful import reloads the
 * list and the alarms.
 */
#include "organizers/frmAddressBook.h"

#include "data/Session.h"
#include "desktop/Dialogs.h"
#include "exchange/Contacts.h"
#include "kit/ExchangeCommands.h"
#include "kit/WindowNames.h"
#include "data/ContactDates.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace nw {

namespace AB = tbl::AddressBook;

namespace {

// The order of `.reads` matches the cells built in `rowFor` and the four columns. The widths 40,
// 20, 20 and 20 sum to 100.
RecordListDesign addressList() {
    return {
        .name = windows::frmAddressBook,
        .caption = QStringLiteral("Address Book"),
        .title = QStringLiteral(" Address Book"),
        .list = "lstAddressBook",
        .menu = "mnuAddress",
        .commands = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
        .table = &AB::table,
        .reads = {AB::Name, AB::Email, AB::HomePhone, AB::BusinessPhone},
        .columns = {{QStringLiteral("Name"), 40},
                    {QStringLiteral("E-mail"), 20},
                    {QStringLiteral("Home Phone"), 20},
                    {QStringLiteral("Business Phone"), 20}},
        .sortable = true,
        .help = QStringLiteral("To Add Contact Details in Address Book. Right Click on Address "
                               "List and Click on Add. Edit/Delete Options are also available "
                               "through Right Click Menu."),
        // A contact's birthday and anniversary ring as alarms.
        .changesAlarms = true,
        .reloadsAfterEditor = true,
    };
}

// The list is a child of `line`, so it is laid out and destroyed with that row. Its object name
// lets it be found by name.
QComboBox* pickList(const char* name, const QStringList& items, QWidget* line) {
    auto* box = new QComboBox(line);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(-1); // nothing picked until the user picks
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

} // namespace

// `AddressID` refers to the editor's own id text rather than a copy.
frmAddAddress::frmAddAddress(const ToolContext& context)
    : RecordEditor({"frmAddAddress", QStringLiteral("Address Book"), QSize(7920, 5250),
                    EditorDesign::Buttons::SaveClose, true, true},
                   AB::table, context),
      AddressID(idText()) {
    beginFrame("fName", QString());
    addLine("txtName", QStringLiteral("Name :"), AB::Name);
    addText("txtAddress", QStringLiteral("Address :"), AB::Address);
    endFrame();

    beginFrame("fPhones", QString());
    addLine("txtPhoneR", QStringLiteral("Phone : (R)"), AB::HomePhone);
    nextColumn();
    addLine("txtPhoneO", QStringLiteral("(O)"), AB::BusinessPhone);
    nextColumn();
    addLine("txtMobile", QStringLiteral("Mobile :"), AB::Mobile);
    endFrame();

    beginFrame("fOther", QString());
    addLine("txtFax", QStringLiteral("Fax :"), AB::Fax);
    addLine("txtEmail", QStringLiteral("E-Mail :"), AB::Email);
    addLine("txtWebSite", QStringLiteral("Website :"), AB::WebSite);
    nextColumn();
    addLine("txtNick", QStringLiteral("Nickname :"), AB::Nickname);
    // Each of these dates is one column holding a day and a month, with no year.
    addDayMonth(QStringLiteral("Birthdate :"), AB::BirthDay, "cboBDateDay", "cboBDateMonth");
    addDayMonth(QStringLiteral("Aniversary :"), AB::Aniversary, "cboAniDay", "cboAniMonth");
    endFrame();
}

void frmAddAddress::addDayMonth(const QString& label, const Column& column, const char* dayName,
                                const char* monthName) {
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    // The day list's index is set straight from the parsed day. The month goes through
    // `monthPlace` on load and `storedMonth` on save, so the list's order need not match the
    // stored month numbers.
    QComboBox* day = pickList(dayName, contacts::dayLabels(), line);
    QComboBox* month = pickList(monthName, contacts::monthLabels(), line);
    layout->addWidget(day);
    layout->addWidget(month);
    layout->addStretch(1);
    // Focus given to the whole row, from its label or by tabbing, lands on the day list.
    line->setFocusProxy(day);
    // Each binding gives the column, the widget, a loader that fills both lists from the stored
    // text and a saver that builds the text back from both lists.
    addBinding(label,
               {column, line,
                [day, month](const QVariant& stored) {
                    // An unpicked list reports index -1, and the saver passes that on to
                    // `contacts::text` as it is.
                    const contacts::DayMonth date = contacts::parse(stored.toString());
                    day->setCurrentIndex(date.day);
                    month->setCurrentIndex(contacts::monthPlace(date.month));
                },
                [day, month] {
                    return QVariant(contacts::text(
                        {day->currentIndex(), contacts::storedMonth(month->currentIndex())}));
                }});
    // Each list carries the field's name; the line around them none.
    day->setAccessibleName(line->accessibleName());
    month->setAccessibleName(line->accessibleName() + QStringLiteral(" month"));
    line->setAccessibleName(QString());
}

frmAddressBook::frmAddressBook(const ToolContext& context)
    : RecordListWindow(addressList(), context) {
    // Fills the list from the table once, as the window opens.
    LoadAdd();
    // Import and Export join the popup menu, each run by one of the two lambdas.
    exchanging::addCommands(
        popupMenu(), this, [this] { importContacts(); }, [this] { exportContacts(); });
}

void frmAddressBook::importContacts() {
    // The shared helper is given the file dialog's title, start name and filter, the message shown
    // on failure, the work to run on the chosen path, and what to do after it succeeds.
    exchanging::importFile(
        this, {tr("Import Contacts"), QString(), tr("vCard (*.vcf *.vcard);;All Files (*)")},
        tr("The contacts could not be imported; nothing was stored."),
        [this](const QString& path) {
            // Reads the file and stores its contacts in the current user's data. When some are
            // duplicates, the user is asked, with their count, whether to add them.
            return exchange::importContacts(context().session.data(), exchange::readFile(path),
                                            exchange::asking([this](int count) {
                                                return exchanging::askAddDuplicates(this, count);
                                            }));
        },
        [this] {
            // Reloads the list so the imported contacts show.
            Load();
            // Their birthdays ring from today on.
            if (context().LoadAlarms)
                context().LoadAlarms();
        });
}

void frmAddressBook::exportContacts() {
    exchanging::exportFile(
        this, {tr("Export Contacts"), QStringLiteral("contacts.vcf"), tr("vCard (*.vcf *.vcard)")},
        tr("The contacts could not be exported."),
        [this](const QString& path) { exchange::exportContacts(context().session.data(), path); });
}

// The cells follow the column order. A missing value shows as an empty cell.
RecordRow frmAddressBook::rowFor(const Record& row) const {
    return {row.id(),
            {row.text(AB::Name).value_or(QString()), row.text(AB::Email).value_or(QString()),
             row.text(AB::HomePhone).value_or(QString()),
             row.text(AB::BusinessPhone).value_or(QString())}};
}

} // namespace nw
