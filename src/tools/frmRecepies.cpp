/*
 * Describes the recipes list window and its editor. The list reads name and cooking time from
 * tbl::Recepies into two columns. The editor has lines for name and cooking time and longer texts
 * for ingredients and procedure. The window loads its rows as soon as it is built, and rowFor
 * fills the two cells in column order.
 */
#include "tools/frmRecepies.h"

#include "kit/WindowNames.h"

namespace nw {

namespace Rc = tbl::Recepies;

namespace {

// The reads list holds exactly the two columns rowFor uses; the longer texts are read only by the
// editor.
RecordListDesign recipesList() {
    return {
        .name = windows::frmRecepies,
        .caption = QStringLiteral("Recepies"),
        .title = QStringLiteral(" Recepies"),
        .list = "lstRecepies",
        .menu = "mnuRecepies",
        .commands = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
        .table = &Rc::table,
        .reads = {Rc::Name, Rc::CookingTime},
        .columns = {{QStringLiteral("Name"), 70}, {QStringLiteral("Cooking Time"), 30}},
        .help = QStringLiteral("Add your Favorite Recepies and get they anytime by a Single "
                               "Click. Right Click on Add/Edit/Delete Recepies."),
    };
}

} // namespace

frmAddRecepie::frmAddRecepie(const ToolContext& context)
    : RecordEditor({"frmAddRecepie", QStringLiteral("Recepies"), QSize(7005, 4695)}, Rc::table,
                   context),
      RecepiesID(idText()) {
    // Fields are added in the order the editor shows them: the two short lines first, then the two
    // texts.
    addLine("txtName", QStringLiteral("Name :"), Rc::Name);
    addLine("txtCookingTime", QStringLiteral("Cooking Time :"), Rc::CookingTime);
    addText("txtIng", QStringLiteral("Ingredients :"), Rc::Ingradients);
    addText("txtProcedure", QStringLiteral("Procedure :"), Rc::Procedure);
}

frmRecepies::frmRecepies(const ToolContext& context) : RecordListWindow(recipesList(), context) {
    LoadRecepies();
}

RecordRow frmRecepies::rowFor(const Record& row) const {
    // The cells follow the column order, name then cooking time, and either value when missing
    // shows as an empty cell.
    return {
        row.id(),
        {row.text(Rc::Name).value_or(QString()), row.text(Rc::CookingTime).value_or(QString())}};
}

} // namespace nw
