/*
 * Shows the public diary as a two-column list of writer and date beside a plain-text box. Making a
 * row current runs ShowEntry, which first lets the window leave the shown entry, saving or
 * dropping its changes as the user says, then reads the new entry into the box through showText,
 * which opens the edit session keyed by the entry id (0: none). quiet_ is raised around every
 * change the code itself makes to the list, so the selection changes that follow do not reach
 * ShowEntry. Save writes only while the highlighted row is the entry in the session, and Add and
 * Delete change the store first and the list only once the store succeeded. Layout is worked out
 * in twips by publicDiaryLayout and turned into pixels on each resize.
 */
#include "diaries/frmPublicDiary.h"

#include "controls/ContextMenu.h"
#include "data/Clock.h"
#include "desktop/Commands.h"
#include "desktop/Dialogs.h"
#include "desktop/HelpText.h"
#include "data/Session.h"
#include "data/Twips.h"
#include "diaries/export/Book.h"
#include "kit/RecordList.h"
#include "kit/TitleLabel.h"
#include "kit/WindowNames.h"

#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTextDocument>
#include <QTreeView>

namespace nw {

namespace {

constexpr int kGap = 100;            // twips between the list, the buttons and the box
constexpr int kListWidth = 3600;     // twips; the list keeps it at any window size
const QSize kButtonTwips(1215, 375); // at least; a larger font makes them larger
// Percent of the list's viewport width for the User and Date columns.
const QList<int> kColumnShares{60, 40};

const QString& title() {
    static const QString text = QStringLiteral(" Public Diary");
    return text;
}

} // namespace

// All in twips. The list fills the left under the title; Save and Clear sit one gap right of the
// list and one gap under the title, a gap apart; the text box takes the rest below them, starting
// at the list's edge. Example: inner 9000×6000, title 400, list 3600, button 1215×375 give save at
// (3700, 500), clear at (5015, 500) and the text at (3600, 975) sized 5400×5025. Sizes that would
// go negative are held at 0.
PublicDiaryLayout publicDiaryLayout(const QSize& inner, int titleHeight, int listWidth,
                                    const QSize& button) {
    const int w = qMax(0, inner.width());
    const int h = qMax(0, inner.height());
    PublicDiaryLayout layout;
    layout.title = QRect(0, 0, w, titleHeight);
    layout.list = QRect(0, titleHeight, listWidth, qMax(0, h - titleHeight));
    layout.save = QRect(listWidth + kGap, titleHeight + kGap, button.width(), button.height());
    layout.clear = QRect(layout.save.x() + layout.save.width() + kGap, layout.save.y(),
                         button.width(), button.height());
    const int textTop = layout.save.y() + layout.save.height() + kGap;
    layout.text = QRect(listWidth, textTop, qMax(0, w - listWidth), qMax(0, h - textTop));
    return layout;
}

// No stored date shows blank; text that parses as a date shows in the locale's short form;
// anything else shows exactly as stored, so an unreadable date stays visible.
QString publicDiaryDateShown(const std::optional<QString>& stored, const QLocale& locale) {
    if (!stored)
        return {};
    const QDate day = publicDiaryDateFromText(*stored);
    return day.isValid() ? locale.toString(day, QLocale::ShortFormat) : *stored;
}

frmPublicDiary::frmPublicDiary(const ToolContext& context, QWidget* parent)
    : PageWindow(parent), context_(context), session_(this, [this] { showText(session_.key()); }) {
    setObjectName(QLatin1String(windows::frmPublicDiary));
    setWindowTitle(QStringLiteral("Public Diary"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));

    lblTitle = makeTitleLabel(title(), this);

    model_ = new QStandardItemModel(0, 2, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("User"), QStringLiteral("Date")});
    lstPublicList = new QTreeView(this);
    lstPublicList->setObjectName(QStringLiteral("lstPublicList"));
    lstPublicList->setAccessibleName(QStringLiteral("Public Diary"));
    lstPublicList->setModel(model_);
    lstPublicList->setRootIsDecorated(false);
    lstPublicList->setUniformRowHeights(true);
    lstPublicList->setItemsExpandable(false);
    lstPublicList->setAllColumnsShowFocus(true);
    // No stretching: the event filter sizes both columns from the viewport instead.
    lstPublicList->header()->setStretchLastSection(false);
    lstPublicList->header()->setSectionsClickable(false);
    lstPublicList->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPublicList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPublicList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets eventFilter see the viewport's resizes.
    lstPublicList->viewport()->installEventFilter(this);
    setHelpText(lstPublicList,
                QStringLiteral("Public Diary is visible to All Persons Using Nookwell on this "
                               "Computer. You can also use it go keep Public Notes. Right Click "
                               "to Add/Edit/Delete Items."));
    // Mouse or keyboard: whatever makes a row current shows its text.
    connect(lstPublicList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowEntry(current); });

    cmdSave = makeButton("cmdSave", QStringLiteral("&Save"), this);
    connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });

    cmdClear = makeButton("cmdClear", QStringLiteral("&Clear"), this);
    connect(cmdClear, &QPushButton::clicked, this, [this] { Clear(); });

    // Plain text only: what the box shows is exactly what is stored.
    rtfPublic = new QPlainTextEdit(this);
    rtfPublic->setObjectName(QStringLiteral("rtfPublic"));
    rtfPublic->setAccessibleName(QStringLiteral("Entry"));
    rtfPublic->setTabChangesFocus(true);
    setHelpText(rtfPublic, QStringLiteral("Save your Contents before moving on. Click Save to Save "
                                          "Details. Clear to Clear Contents of TextBox."));
    connect(rtfPublic, &QPlainTextEdit::textChanged, this, [this] { lblTitle->setSaved(false); });

    mnuPOP = new QMenu(this);
    mnuPOP->setObjectName(QStringLiteral("mnuPOP"));
    mnuAdd = addCommand(mnuPOP, "mnuAdd", QStringLiteral("&Add"), this, [this] { Add(); });
    mnuDelete =
        addCommand(mnuPOP, "mnuDelete", QStringLiteral("&Delete"), this, [this] { Delete(); });
    contextMenu::attach(lstPublicList, mnuPOP);

    // Tab runs list, Save, Clear, box; the box passes Tab on because tabChangesFocus is set.
    setTabOrder(lstPublicList, cmdSave);
    setTabOrder(cmdSave, cmdClear);
    setTabOrder(cmdClear, rtfPublic);
    setFocusProxy(lstPublicList);

    LoadPublicDiary();
}

void frmPublicDiary::LoadPublicDiary() {
    QList<PublicEntry> entries;
    // Read before the list is touched: a failed read leaves it as it was.
    if (!guarded(this, QStringLiteral("The public diary could not be read."),
                 [&] { entries = PublicDiaryStore(context_.session.data()).list(); }))
        return;
    // Removing and re-adding rows moves the current index; quiet_ keeps that from reaching
    // ShowEntry. The session and the box are left alone, so the entry on show stays on show.
    quiet_ = true;
    model_->removeRows(0, model_->rowCount());
    for (const PublicEntry& entry : std::as_const(entries))
        appendRow(entry.id, entry.user, entry.date);
    quiet_ = false;
}

// The writer's item carries the entry id and the date item the parsed day, both under
// Qt::UserRole; rowOf, currentId and printout read them back.
void frmPublicDiary::appendRow(qint64 id, const QString& user, const std::optional<QString>& date) {
    auto* name = new QStandardItem(user);
    name->setData(id, Qt::UserRole);
    name->setEditable(false);
    auto* day = new QStandardItem(publicDiaryDateShown(date));
    day->setData(publicDiaryDateFromText(date.value_or(QString())), Qt::UserRole);
    day->setEditable(false);
    model_->appendRow({name, day});
}

// Linear search by id over column 0; -1 when no row has it.
int frmPublicDiary::rowOf(qint64 id) const {
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->item(r, 0)->data(Qt::UserRole).toLongLong() == id)
            return r;
    return -1;
}

// Only a numeric key of the public diary table can be found. Making its row current runs
// ShowEntry, which may ask about leaving the shown entry, so the result is Shown only if the
// session holds that id afterwards; otherwise Stayed, as when the user kept the old entry or the
// read failed.
RecordShown frmPublicDiary::showRecord(const RecordRef& record) {
    bool number = false;
    const qint64 id = record.key.toLongLong(&number);
    const int row = number && record.table == tbl::PublicDiary::table.text() ? rowOf(id) : -1;
    if (row < 0)
        return RecordShown::Missing;
    const QModelIndex index = model_->index(row, 0);
    lstPublicList->setCurrentIndex(index);
    lstPublicList->scrollTo(index);
    return session_.key() == id ? RecordShown::Shown : RecordShown::Stayed;
}

std::unique_ptr<QTextDocument> frmPublicDiary::printout() const {
    // Nothing to print while no entry is on show.
    if (session_.key() == 0)
        return nullptr;
    std::unique_ptr<QTextDocument> doc(rtfPublic->document()->clone());
    book::Section section;
    const int row = rowOf(session_.key());
    const QDate day = row < 0 ? QDate() : model_->item(row, 1)->data(Qt::UserRole).toDate();
    // A row whose date did not parse, or an entry whose row is gone, prints as Undated; the writer
    // line appears only when the row exists.
    section.heading = day.isValid() ? book::dayHeading(day) : tr("Undated");
    if (row >= 0)
        section.detail = tr("Written by %1").arg(model_->item(row, 0)->text());
    book::frame(*doc, section);
    doc->setMetaInformation(QTextDocument::DocumentTitle, section.heading);
    return doc;
}

qint64 frmPublicDiary::currentId() const {
    // The highlighted entry: a right click on empty space leaves none.
    const QModelIndexList selected = lstPublicList->selectionModel()->selectedRows();
    // 0 when no row is highlighted, the same value the session uses for no entry.
    return selected.isEmpty() ? 0 : selected.first().data(Qt::UserRole).toLongLong();
}

// Moves the highlight to the entry, or clears it when the id has no row, without ShowEntry
// reacting.
void frmPublicDiary::selectQuietly(qint64 id) {
    quiet_ = true;
    const int row = rowOf(id);
    if (row < 0)
        lstPublicList->selectionModel()->clear();
    else
        lstPublicList->setCurrentIndex(model_->index(row, 0));
    quiet_ = false;
}

void frmPublicDiary::ShowEntry(const QModelIndex& current) {
    if (quiet_ || !current.isValid())
        return;
    // Whichever cell became current, the id is read from column 0 of its row.
    const qint64 id = current.siblingAtColumn(0).data(Qt::UserRole).toLongLong();
    // The view makes a row current without selecting it when the list takes
    // the focus; the shown entry is always the highlighted one.
    const auto highlight = [&] {
        lstPublicList->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    };
    if (id == session_.key()) {
        highlight(); // another cell of the entry on show: it stays as typed
        return;
    }
    // The entry on show is left first: its changes are saved or dropped as
    // the user says, or it stays on show.
    if (!leave(Leaving::Window)) {
        // Quiet, so moving the highlight back does not enter ShowEntry again.
        selectQuietly(session_.key());
        return;
    }
    highlight();
    if (!showText(id))
        selectQuietly(session_.key()); // the box still holds the entry it showed: so does the list
}

// False after a failed read, which guarded reports; the session and the box then keep what they
// held.
bool frmPublicDiary::showText(qint64 id) {
    std::optional<Versioned<QString>> text;
    if (!guarded(this, QStringLiteral("The entry could not be read."),
                 [&] { text = PublicDiaryStore(context_.session.data()).readText(id); }))
        return false;
    // An entry deleted meanwhile shows empty, and "Save" then says it is gone.
    session_.open(id, text.value_or(Versioned<QString>{}));
    // The box shows the session's loaded text, and clearing the modified flag makes this load
    // count as no change.
    rtfPublic->setPlainText(session_.loaded());
    rtfPublic->document()->setModified(false);
    return true;
}

// Leaves the shown entry first; the new entry is stored under the current user and today's date
// with the store's placeholder text, and only then appended to the list and highlighted quietly.
void frmPublicDiary::Add() {
    if (!leave(Leaving::Window))
        return;
    const QString user = context_.session.userName();
    const QDate today = Clock::today();
    qint64 id = 0;
    if (!guarded(this, QStringLiteral("The entry could not be added."), [&] {
            id = PublicDiaryStore(context_.session.data()).add(user, today, PublicDiaryStore::newEntry());
        }))
        return;
    appendRow(id, user, publicDiaryDateText(today));
    selectQuietly(id);
    // Opening the session as version 1 lets the first Save pass the version the store gave the new
    // row.
    session_.open(id, {PublicDiaryStore::newEntry(), 1}); // as it was made
    rtfPublic->setPlainText(PublicDiaryStore::newEntry());
    rtfPublic->document()->setModified(false);
    // Typing replaces the placeholder.
    rtfPublic->selectAll();
    rtfPublic->setFocus();
}

void frmPublicDiary::Delete() {
    // Acts on the highlighted entry, which may differ from the one in the box; with nothing
    // highlighted nothing happens.
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (!guarded(this, QStringLiteral("The entry could not be deleted."),
                 [&] { PublicDiaryStore(context_.session.data()).remove(id); }))
        return;
    quiet_ = true;
    const int row = rowOf(id);
    // The row goes only after the store removed the entry; a missing row is simply skipped.
    if (row >= 0)
        model_->removeRow(row);
    lstPublicList->selectionModel()->clear();
    quiet_ = false;
    // Nothing is selected now, so no later "Save" can put this text anywhere.
    session_.close();
    rtfPublic->clear();
    rtfPublic->document()->setModified(false);
}

bool frmPublicDiary::Save() {
    // Only the entry the box shows, and only while it is the highlighted row.
    if (currentId() != session_.key())
        return false;
    // A right click on another row highlights it without changing the box, and then this returns
    // false instead of writing the box under the wrong entry.
    return writeShown();
}

bool frmPublicDiary::writeShown() {
    // With no entry on show there is nothing to write.
    if (session_.key() == 0)
        return false;
    const QString text = rtfPublic->toPlainText();
    const SaveOutcome outcome =
        session_.save(QStringLiteral("The entry could not be saved."), text, [&](qint64 seen) {
            return PublicDiaryStore(context_.session.data()).save(session_.key(), text, seen);
        });
    if (outcome != SaveOutcome::Saved)
        return false;
    lblTitle->setSaved(true);
    rtfPublic->document()->setModified(false);
    return true;
}

void frmPublicDiary::Clear() {
    // Only the box is emptied, which marks the title unsaved; the stored entry keeps its text
    // until Save.
    rtfPublic->clear();
}

bool frmPublicDiary::hasChanges() const {
    // With no entry on show, typing in the box never counts as a change, so leaving asks nothing.
    return session_.key() != 0 && rtfPublic->document()->isModified();
}

void frmPublicDiary::forgetChanges() {
    rtfPublic->document()->setModified(false);
}

bool frmPublicDiary::eventFilter(QObject* watched, QEvent* event) {
    QWidget* viewport = lstPublicList->viewport();
    if (watched == viewport && event->type() == QEvent::Resize) {
        // The columns share what the list shows, scroll bar or not.
        const QList<int> widths = columnWidths(viewport->width(), kColumnShares);
        for (qsizetype i = 0; i < widths.size(); ++i)
            lstPublicList->setColumnWidth(int(i), widths.at(i));
    }
    // The event is passed on, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Works in twips: the buttons take the larger of their minimum size and the larger of the two size
// hints, the window size is converted, laid out, and each rectangle converted back with the
// horizontal and vertical DPI. At 96 DPI a pixel is 15 twips, so a 100-pixel hint gives 1500
// twips, wider than the 1215 minimum.
void frmPublicDiary::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double dx = logicalDpiX();
    const double dy = logicalDpiY();
    const QSize hint = cmdSave->sizeHint().expandedTo(cmdClear->sizeHint());
    const QSize button = kButtonTwips.expandedTo(
        QSize(pixelsToTwips(hint.width(), dx), pixelsToTwips(hint.height(), dy)));
    const PublicDiaryLayout layout =
        publicDiaryLayout(QSize(pixelsToTwips(width(), dx), pixelsToTwips(height(), dy)),
                          kTitleHeightTwips, kListWidth, button);
    const auto toPixels = [dx, dy](const QRect& r) { return twipsToPixels(r, dx, dy); };
    lblTitle->setGeometry(toPixels(layout.title));
    lstPublicList->setGeometry(toPixels(layout.list));
    cmdSave->setGeometry(toPixels(layout.save));
    cmdClear->setGeometry(toPixels(layout.clear));
    rtfPublic->setGeometry(toPixels(layout.text));
}

} // namespace nw
