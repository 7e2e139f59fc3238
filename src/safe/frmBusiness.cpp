/*
 * Business data windows: a list showing each record's title, and an editor with a one-line title
 * and a free-text details box, both over the business table.
 */
#include "safe/frmBusiness.h"

#include "kit/WindowNames.h"

namespace nw {

namespace B = tbl::Business;

namespace {

RecordListDesign businessList() {
    return {
        .name = windows::frmBusiness,
        .caption = QStringLiteral("Business Data"),
        .title = QStringLiteral(" Business Data"),
        .list = "lstBusiness",
        .menu = "mnuBusiness",
        .commands = {QStringLiteral("&New Entry"), QStringLiteral("&Edit Entry"),
                     QStringLiteral("&Delete")},
        .table = &B::table,
        .reads = {B::Title},
        .icon = QStringLiteral(":/icons/business.svg"),
        .help = QStringLiteral("To Add Business Data Right Click and Select Add. Enter any "
                               "Business Data. viz. Bank Account Details, ATM Card Details, "
                               "Client Details, Project Details etc. "),
    };
}

} // namespace

frmAddBusiness::frmAddBusiness(const ToolContext& context)
    : RecordEditor({"frmAddBusiness", QStringLiteral("Business Data"), QSize(7320, 4590)}, B::table,
                   context),
      BusinessID(idText()) {
    addLine("txtTitle", QStringLiteral("Title :"), B::Title);
    addText("txtBusiness", QStringLiteral("Details :"), B::Details);
}

frmBusiness::frmBusiness(const ToolContext& context) : RecordListWindow(businessList(), context) {
    LoadBusiness();
}

// One column: the title, or an empty string when the record has none.
RecordRow frmBusiness::rowFor(const Record& row) const {
    return {row.id(), {row.text(B::Title).value_or(QString())}};
}

} // namespace nw
