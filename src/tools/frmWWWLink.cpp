/*
 * Implements the web-link list window and its editor. A rating is stored as an index into five
 * labels, and the list shows it through ratingLabel. The editor's combo stores that index, stores
 * -1 when nothing is chosen, and clears on Delete or Backspace. Open URL reads the selected
 * record's address from the data file and hands it to Desktop::openAddress.
 */
#include "tools/frmWWWLink.h"

#include "desktop/Commands.h"
#include "desktop/Desktop.h"
#include "desktop/Dialogs.h"
#include "data/Session.h"
#include "kit/WindowNames.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

namespace nw {

namespace W = tbl::WWW;

namespace {

// The position of each label is its stored value, from 0 for "Very Good" to 4 for "Very Poor";
// reordering the list would change what every stored rating means.
QStringList ratings() {
    return {QStringLiteral("Very Good"), QStringLiteral("Good"), QStringLiteral("Avarage"),
            QStringLiteral("Poor"), QStringLiteral("Very Poor")};
}

RecordListDesign linksList() {
    return {
        .name = windows::frmWWWLink,
        .caption = QStringLiteral("WWW Links"),
        .title = QStringLiteral(" WWW Links"),
        .list = "lstWWW",
        .menu = "mnuWWW",
        .commands = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
        .table = &W::table,
        .reads = {W::Name, W::URL, W::Rating},
        .columns = {{QStringLiteral("Name"), 40},
                    {QStringLiteral("URL"), 50},
                    {QStringLiteral("Rating"), 10}},
        .help = QStringLiteral("Store your Fav. WWW Links in single place so you wont miss them "
                               "again. Right Click to Add/Edit/Delete WWW Links."),
    };
}

} // namespace

QString ratingLabel(const QVariant& stored) {
    bool ok = false;
    // A stored 2 gives "Avarage", while -1, 5 or a value that is not a number gives an empty cell.
    const qint64 index = stored.toLongLong(&ok);
    return ok && index >= 0 && index < ratings().size() ? ratings().at(int(index)) : QString();
}

frmAddWWW::frmAddWWW(const ToolContext& context)
    : RecordEditor({"frmAddWWW", QStringLiteral("WWW Links"), QSize(7005, 4710)}, W::table,
                   context),
      WWWID(idText()) {
    addLine("txtName", QStringLiteral("Name :"), W::Name);
    addLine("txtLink", QStringLiteral("Link :"), W::URL);
    cboRating =
        addCombo("cboRating", QStringLiteral("Rating :"), W::Rating, ratings(), ComboStores::Index);
    cboRating->setCurrentIndex(-1); // nothing chosen at first
    // Delete or Backspace takes the rating away again.
    cboRating->installEventFilter(this);
    addText("txtDetails", QStringLiteral("Details :"), W::Details);
}

bool frmAddWWW::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the combo are intercepted here; every other event goes on to the base
    // class.
    if (watched == cboRating && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            cboRating->setCurrentIndex(-1);
            // Returning true consumes the key, so the combo does not also act on it.
            return true;
        }
    }
    return RecordEditor::eventFilter(watched, event);
}

Fields frmAddWWW::fieldsToSave() const {
    // No rating chosen is stored as -1, as stored links have it.
    Fields fields = RecordEditor::fieldsToSave();
    // Base values are kept, except that Rating becomes -1 when the combo shows no choice, for
    // example after a Delete. Otherwise Rating keeps the index the base stored.
    for (Field& field : fields)
        if (field.column == W::Rating && cboRating->currentIndex() < 0)
            field.value = -1;
    return fields;
}

frmWWWLink::frmWWWLink(const ToolContext& context) : RecordListWindow(linksList(), context) {
    // Open URL is added to the list's popup menu beside Add, Edit and Delete.
    addCommand(popupMenu(), "mnuOpenURL", QStringLiteral("Open URL"), this, [this] { OpenURL(); });
    LoadWWW();
}

RecordRow frmWWWLink::rowFor(const Record& row) const {
    return {row.id(),
            {row.text(W::Name).value_or(QString()), row.text(W::URL).value_or(QString()),
             ratingLabel(row.value(W::Rating))}};
}

void frmWWWLink::OpenURL() {
    const qint64 id = selectedId();
    // An id of 0 means no row is selected, and nothing opens.
    if (id == 0)
        return;
    std::optional<Record> row;
    // The address is read from the data file for the selected id, not from the list's cell. A
    // failed read or a record that no longer exists opens nothing.
    if (!guarded(this, QStringLiteral("The link could not be read."),
                 [&] { row = context().session.data().load(W::table, id, {W::URL}); }) ||
        !row)
        return;
    // A record with no URL passes an empty string to openAddress.
    Desktop::openAddress(this, row->text(W::URL).value_or(QString()));
}

} // namespace nw
