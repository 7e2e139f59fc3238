/*
 * Describes the insurance window for the record-list kit and the editor for one policy.
 * insuranceList gives the list window its names, menu commands, table and the two columns it
 * reads, and rowFor turns each read row into one caption. createEditor hands the kit a
 * frmAddInsurance built on the same tool context, whose six boxes are each bound to one column of
 * the table.
 */
#include "safe/frmInsurance.h"

#include "kit/WindowNames.h"

namespace nw {

namespace In = tbl::Insurance;

namespace {

RecordListDesign insuranceList() {
    return {
        .name = windows::frmInsurance,
        .caption = QStringLiteral(" My Insurance Details"),
        .title = QStringLiteral(" My Insurance Details"),
        .list = "lstInsurance",
        .menu = "mnuInsurance",
        .commands = {QStringLiteral("&New Entry"), QStringLiteral("&Edit Entry"),
                     QStringLiteral("&Delete")},
        .table = &In::table,
        .reads = {In::Type, In::Company},
        .icon = QStringLiteral(":/icons/insurance.svg"),
        .help = QStringLiteral("Keep Track on your Insurance Details. It will remind you about "
                               "your Insurance Maturity, Premium Date etc. To add Item Right Click "
                               "on List and Click Add."),
    };
}

} // namespace

// A new policy's maturity starts at today; a stored maturity the picker
// cannot show is kept unless the user picks a date.
frmAddInsurance::frmAddInsurance(const ToolContext& context)
    : RecordEditor({"frmAddInsurance", QStringLiteral("My Insurance Details"), QSize(7320, 4830),
                    EditorDesign::Buttons::CloseSave},
                   In::table, context),
      InsuranceID(idText()) {
    addLine("txtCompany", QStringLiteral("Insurance Company :"), In::Company);
    // The four kinds are only offers: the combo is editable, so a kind that is not in the list can
    // be typed as well.
    addEditableCombo("cboType", QStringLiteral("Insurance Type :"), In::Type,
                     {QStringLiteral("Life Insurance"), QStringLiteral("Automobile Insurance"),
                      QStringLiteral("Property Insurance"), QStringLiteral("Medical Insurance")});
    addLine("txtAgent", QStringLiteral("Insurance Agent :"), In::Agent);
    addLine("txtAmount", QStringLiteral("Total Amount :"), In::Amount);
    addDate("dtMaturity", QStringLiteral("Maturity Date :"), In::MaturityDate);
    addText("txtDetails", QStringLiteral("Plan Details :"), In::Plan);
}

frmInsurance::frmInsurance(const ToolContext& context)
    : RecordListWindow(insuranceList(), context) {
    // The list is filled as soon as the window is built.
    LoadInsurance();
}

RecordRow frmInsurance::rowFor(const Record& row) const {
    // The caption is the type, a hyphen, then the company, with a missing value read as empty; a
    // row with type "Medical Insurance" and no company shows as "Medical Insurance-".
    return {row.id(),
            {row.text(In::Type).value_or(QString()) + QLatin1Char('-') +
             row.text(In::Company).value_or(QString())}};
}

} // namespace nw
