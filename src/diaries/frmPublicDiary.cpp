#include "diaries/frmPublicDiary.h"

#include "kit/TitleLabel.h"
#include "core/Clock.h"
#include "core/Dialogs.h"
#include "core/HelpText.h"
#include "core/Records.h"
#include "core/Session.h"
#include "core/Twips.h"
#include "kit/RecordList.h"
#include "kit/WindowNames.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTreeView>

namespace nw {

namespace P = tbl::PublicDiary;

namespace {

constexpr int kGap = 100;            // twips between the list, the buttons and the box
constexpr int kListWidth = 3600;     // twips; the list keeps it at any window size
const QSize kButtonTwips(1215, 375); // at least; a larger font makes them larger
const QList<int> kColumnShares{60, 40};

const QString& title() {
    static const QString text = QStringLiteral(" Public Diary");
    return text;
}

const QString& newEntryText() {
    static const QString text = QStringLiteral("Type Here");
    return text;
}

} // namespace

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

QString publicDiaryDateText(const QDate& day) {
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QDate publicDiaryDateFromText(const QString& stored) {
    const QString text = stored.trimmed();
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    if (text.size() > 10 && (text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' '))) {
        // The day as written, whatever zone the time may carry.
        QString iso = text;
        iso[10] = QLatin1Char('T');
        const QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
        return moment.isValid() ? moment.date() : QDate();
    }
    return {};
}

QString publicDiaryDateShown(const std::optional<QString>& stored, const QLocale& locale) {
    if (!stored)
        return {};
    const QDate day = publicDiaryDateFromText(*stored);
    return day.isValid() ? locale.toString(day, QLocale::ShortFormat) : *stored;
}

frmPublicDiary::frmPublicDiary(const ToolContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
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
    lstPublicList->header()->setStretchLastSection(false);
    lstPublicList->header()->setSectionsClickable(false);
    lstPublicList->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPublicList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPublicList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPublicList->installEventFilter(this);
    lstPublicList->viewport()->installEventFilter(this);
    setHelpText(lstPublicList,
                QStringLiteral("Public Diary is visible to All Persons Using Nookwell on this "
                               "Computer. You can also use it go keep Public Notes. Right Click "
                               "to Add/Edit/Delete Items."));
    // Mouse or keyboard: whatever makes a row current shows its text.
    connect(lstPublicList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { ShowEntry(current); });

    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAccessibleName(QStringLiteral("Save"));
    connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });

    cmdClear = new QPushButton(QStringLiteral("&Clear"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClear->setAccessibleName(QStringLiteral("Clear"));
    connect(cmdClear, &QPushButton::clicked, this, [this] { Clear(); });

    // Plain text only: what the box shows is exactly what is stored.
    rtfPublic = new QPlainTextEdit(this);
    rtfPublic->setObjectName(QStringLiteral("rtfPublic"));
    rtfPublic->setAccessibleName(QStringLiteral("Entry"));
    rtfPublic->setTabChangesFocus(true);
    setHelpText(rtfPublic, QStringLiteral("Save your Contents before moving on. Click Save to Save "
                                          "Details. Clear to Clear Contents of TextBox."));
    connect(rtfPublic, &QPlainTextEdit::textChanged, this, [this] { setSaved(false); });

    mnuPOP = new QMenu(this);
    mnuPOP->setObjectName(QStringLiteral("mnuPOP"));
    mnuAdd = mnuPOP->addAction(QStringLiteral("&Add"));
    mnuAdd->setObjectName(QStringLiteral("mnuAdd"));
    connect(mnuAdd, &QAction::triggered, this, [this] { Add(); });
    mnuDelete = mnuPOP->addAction(QStringLiteral("&Delete"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    connect(mnuDelete, &QAction::triggered, this, [this] { Delete(); });

    setTabOrder(lstPublicList, cmdSave);
    setTabOrder(cmdSave, cmdClear);
    setTabOrder(cmdClear, rtfPublic);
    setFocusProxy(lstPublicList);

    LoadPublicDiary();
}

void frmPublicDiary::LoadPublicDiary() {
    QList<Record> rows;
    // Read before the list is touched: a failed read leaves it as it was.
    if (!guarded(this, QStringLiteral("The public diary could not be read."),
                 [&] { rows = context_.session.data().listPublic({{P::ID}}); }))
        return;
    quiet_ = true;
    model_->removeRows(0, model_->rowCount());
    for (const Record& row : std::as_const(rows))
        appendRow(row.id(), row.text(P::UserName).value_or(QString()),
                  publicDiaryDateShown(row.text(P::Date)));
    quiet_ = false;
}

void frmPublicDiary::appendRow(qint64 id, const QString& user, const QString& date) {
    auto* name = new QStandardItem(user);
    name->setData(id, Qt::UserRole);
    name->setEditable(false);
    auto* day = new QStandardItem(date);
    day->setEditable(false);
    model_->appendRow({name, day});
}

int frmPublicDiary::rowOf(qint64 id) const {
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->item(r, 0)->data(Qt::UserRole).toLongLong() == id)
            return r;
    return -1;
}

qint64 frmPublicDiary::currentId() const {
    const QModelIndex current = lstPublicList->currentIndex();
    return current.isValid() ? current.siblingAtColumn(0).data(Qt::UserRole).toLongLong() : 0;
}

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
    // The view makes a row current without selecting it when the list takes
    // the focus; the shown entry is always the highlighted one.
    lstPublicList->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    const qint64 id = current.siblingAtColumn(0).data(Qt::UserRole).toLongLong();
    std::optional<Record> row;
    if (!guarded(this, QStringLiteral("The entry could not be read."),
                 [&] { row = context_.session.data().loadPublic(id); })) {
        // The box still holds the entry it showed: so does the list.
        selectQuietly(shownId_);
        return;
    }
    // Unsaved text of the entry shown before is dropped. An entry deleted
    // meanwhile shows empty, and "Save" then says it is gone.
    shownId_ = id;
    rtfPublic->setPlainText(row ? row->text(P::Entry).value_or(QString()) : QString());
}

void frmPublicDiary::Add() {
    const QString user = context_.session.userName();
    const QDate today = Clock::today();
    qint64 id = 0;
    if (!guarded(this, QStringLiteral("The entry could not be added."), [&] {
            id = context_.session.data().add(P::table, {{P::UserName, user},
                                                        {P::Date, publicDiaryDateText(today)},
                                                        {P::Entry, newEntryText()}});
        }))
        return;
    appendRow(id, user, publicDiaryDateShown(publicDiaryDateText(today)));
    selectQuietly(id);
    shownId_ = id;
    rtfPublic->setPlainText(newEntryText());
    // Typing replaces the placeholder.
    rtfPublic->selectAll();
    rtfPublic->setFocus();
}

void frmPublicDiary::Delete() {
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (!guarded(this, QStringLiteral("The entry could not be deleted."),
                 [&] { context_.session.data().removePublic(id); }))
        return;
    quiet_ = true;
    const int row = rowOf(id);
    if (row >= 0)
        model_->removeRow(row);
    lstPublicList->selectionModel()->clear();
    quiet_ = false;
    // Nothing is selected now, so no later "Save" can put this text anywhere.
    shownId_ = 0;
    rtfPublic->clear();
}

void frmPublicDiary::Save() {
    // Only the entry the box shows, and only while it is the current row.
    if (shownId_ == 0 || currentId() != shownId_)
        return;
    const QString text = rtfPublic->toPlainText();
    if (guarded(this, QStringLiteral("The entry could not be saved."),
                [&] { context_.session.data().savePublic(shownId_, text); }))
        setSaved(true);
}

void frmPublicDiary::Clear() {
    rtfPublic->clear();
}

void frmPublicDiary::setSaved(bool saved) {
    const QString text = saved ? title() + QStringLiteral(" - Saved") : title();
    lblTitle->setText(text);
    lblTitle->setAccessibleName(text.trimmed());
}

bool frmPublicDiary::eventFilter(QObject* watched, QEvent* event) {
    QWidget* viewport = lstPublicList->viewport();
    if ((watched == lstPublicList || watched == viewport) && event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        QPoint global = request->globalPos();
        if (request->reason() == QContextMenuEvent::Mouse) {
            // A right click on an entry makes it the one the commands act on.
            const QPoint at = watched == viewport
                                  ? request->pos()
                                  : viewport->mapFrom(lstPublicList, request->pos());
            const QModelIndex index = lstPublicList->indexAt(at);
            if (index.isValid())
                lstPublicList->setCurrentIndex(index);
        } else {
            const QRect item = lstPublicList->visualRect(lstPublicList->currentIndex());
            global = item.isValid() ? viewport->mapToGlobal(item.center())
                                    : lstPublicList->mapToGlobal(QPoint(0, 0));
        }
        mnuPOP->popup(global);
        return true;
    }
    if (watched == viewport && event->type() == QEvent::Resize) {
        // The columns share what the list shows, scroll bar or not.
        const QList<int> widths = columnWidths(viewport->width(), kColumnShares);
        for (qsizetype i = 0; i < widths.size(); ++i)
            lstPublicList->setColumnWidth(int(i), widths.at(i));
    }
    return QWidget::eventFilter(watched, event);
}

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
