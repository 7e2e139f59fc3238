/*
 * Describes the interesting-things list window and its editor. The list shows one column of titles
 * read from tbl::Intresting, and the editor has a title line and a details text. The window loads
 * its rows as soon as it is built, and rowFor maps each record to its title.
 */
#include "tools/frmIntresting.h"

#include "kit/WindowNames.h"

namespace nw {

namespace I = tbl::Intresting;

namespace {

RecordListDesign intrestingList() {
    return {
        .name = windows::frmIntresting,
        .caption = QStringLiteral("Intresting Things"),
        .title = QStringLiteral(" Intresting Things"),
        .list = "lstIntresting",
        .menu = "mnuIntresting",
        .commands = {QStringLiteral("&New Entry"), QStringLiteral("&Edit Entry"),
                     QStringLiteral("&Delete")},
        .table = &I::table,
        .reads = {I::Title},
        .icon = QStringLiteral(":/icons/intrest.svg"),
        .help = QStringLiteral(
            "Make a List of Intresting things. Right Click to Add/Edit/Delete Items."),
    };
}

} // namespace

// IntrestingID refers to the string that idText() returns, so it always reads the editor's current
// id.
frmAddIntresting::frmAddIntresting(const ToolContext& context)
    : RecordEditor({"frmAddIntresting", QStringLiteral("Intresting Things"), QSize(7140, 4560)},
                   I::table, context),
      IntrestingID(idText()) {
    addLine("txtTitle", QStringLiteral("Title :"), I::Title);
    addText("txtIntresting", QStringLiteral("Details :"), I::Details);
}

frmIntresting::frmIntresting(const ToolContext& context)
    : RecordListWindow(intrestingList(), context) {
    LoadIntresting();
}

RecordRow frmIntresting::rowFor(const Record& row) const {
    // A record with no title shows an empty cell instead of failing.
    return {row.id(), {row.text(I::Title).value_or(QString())}};
}

} // namespace nw
