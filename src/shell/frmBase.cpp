/*
 * Builds the welcome page on a white ground: the welcome picture, a greeting with the user's name
 * and today's date, and, when given a ToolContext and a ToolRegistry, a list of the day read by
 * readAgenda. A one-second timer notices a new date, rewrites the greeting and rereads;
 * RecordChanges reports for the day's tables reread too. Read only reads while the page is
 * visible, and showEvent always reads, so a hidden page catches up when shown again. Each list row
 * carries its index into lines_, which is how the current line is kept across a reread and how a
 * row is opened.
 */
#include "shell/frmBase.h"

#include "data/Clock.h"
#include "data/Twips.h"
#include "desktop/Dialogs.h"
#include "kit/RecordChanges.h"
#include "kit/ToolContext.h"
#include "kit/ToolRegistry.h"
#include "shell/WelcomeLayout.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSvgWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace nw {

namespace {
constexpr int kImageWidth = 6000; // twips
// The picture's size in twips, scaled to pixels in resizeEvent with the rest of the layout.
constexpr int kImageHeight = 3045;
const QColor kGreetingBlue(0, 0, 192);
// The page is painted white by build, so its text colours are fixed rather than taken from the
// theme.
const QColor kPageText(0x1a, 0x1a, 0x1a); // on the page's white, whatever the theme

// The tables whose changes change the day.
bool tellsOfTheDay(const QString& table) {
    // A change to any other table leaves the agenda as it is.
    return table == tbl::Reminders::table.text() || table == tbl::Snoozes::table.text() ||
           table == tbl::ToDo::table.text() || table == tbl::AddressBook::table.text();
}

QString whenOf(const AgendaLine& line) {
    // An overdue to-do shows that word instead of a time; a line without a valid time is an
    // all-day one.
    if (line.kind == AgendaLine::Overdue)
        return frmBase::tr("Overdue");
    if (!line.time.isValid())
        return frmBase::tr("All day");
    return QLocale().toString(line.time, QLocale::ShortFormat);
}

QString whatOf(const AgendaLine& line) {
    const QString text = line.text.simplified();
    switch (line.kind) {
    case AgendaLine::Snoozed:
        return frmBase::tr("%1 (snoozed)").arg(text);
    case AgendaLine::Task:
        return frmBase::tr("To do: %1").arg(text);
    case AgendaLine::Overdue:
        return frmBase::tr("To do: %1 (due %2)")
            .arg(text, QLocale().toString(line.due, QLocale::ShortFormat));
    case AgendaLine::Reminder:
    case AgendaLine::Birthday:
        break;
    }
    return text;
}

void paintText(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

QString frmBase::greeting(const QString& userName) {
    return QStringLiteral("Welcome, ") + userName + QStringLiteral("! Today is : ") +
           QLocale().toString(Clock::today(), QLocale::LongFormat);
}

QColor frmBase::overdueColour(const QColor& ground) {
    // Dark red on a light ground, light red on a dark one: a white list (lightness 255) gets
    // 0xb00000.
    return ground.lightness() >= 128 ? QColor(0xb0, 0x00, 0x00) : QColor(0xff, 0x6b, 0x6b);
}

// Without a context and a registry the page shows only the picture and the greeting, because build
// returns before the agenda.
frmBase::frmBase(const QString& userName, QWidget* parent)
    : QWidget(parent), userName_(userName) {
    build();
}

frmBase::frmBase(const QString& userName, const ToolContext& context, const ToolRegistry& tools,
                 QWidget* parent)
    : QWidget(parent), userName_(userName), context_(&context), tools_(&tools) {
    build();
}

void frmBase::build() {
    setObjectName(QStringLiteral("frmBase"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    day_ = Clock::today();

    Image1 = new QSvgWidget(QStringLiteral(":/pictures/welcome.svg"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAccessibleName(QStringLiteral("Welcome picture"));

    lblWelCome = new QLabel(greeting(userName_), this);

    lblWelCome->setTextFormat(Qt::PlainText); // a person's own text, never markup
    lblWelCome->setObjectName(QStringLiteral("lblWelCome"));
    lblWelCome->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(12.75);
    font.setBold(true);
    font.setItalic(true);
    lblWelCome->setFont(font);
    paintText(lblWelCome, kGreetingBlue);
    // Translucent, so the label does not paint over the picture where the two overlap.
    lblWelCome->setAttribute(Qt::WA_TranslucentBackground);

    // The greeting names the day: past midnight it names the new one.
    tmrDay = new Timer(this);
    tmrDay->setInterval(1000);
    // newDay has already rewritten the greeting; Read then rereads the agenda if the page is
    // visible.
    connect(tmrDay, &Timer::timeout, this, [this] {
        if (newDay())
            Read();
    });
    tmrDay->start();

    // From here on the agenda widgets exist only with a context; otherwise fraToday, lstToday and
    // lblNothing stay null, which later methods check.
    if (!context_ || !tools_)
        return;
    fraToday = new QWidget(this);
    fraToday->setObjectName(QStringLiteral("fraToday"));
    lblToday = new QLabel(tr("Your day"), fraToday);
    lblToday->setObjectName(QStringLiteral("lblToday"));
    QFont heading = lblToday->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.15);
    lblToday->setFont(heading);
    paintText(lblToday, kGreetingBlue);

    lstToday = new QTreeWidget(fraToday);
    lstToday->setObjectName(QStringLiteral("lstToday"));
    lstToday->setAccessibleName(tr("Your day"));
    lstToday->setColumnCount(2);
    lstToday->setHeaderLabels({tr("When"), tr("What")});
    lstToday->setRootIsDecorated(false);
    lstToday->setUniformRowHeights(true);
    lstToday->setAllColumnsShowFocus(true);
    lstToday->setSelectionMode(QAbstractItemView::SingleSelection);
    lstToday->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstToday->header()->setStretchLastSection(true);
    // The time column fits its contents and the text column takes the rest.
    lstToday->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The filter makes Return and Enter open the current line, like a double click.
    lstToday->installEventFilter(this);
    connect(lstToday, &QTreeWidget::itemDoubleClicked, this, [this] { openChosen(); });

    lblNothing = new QLabel(fraToday);
    lblNothing->setObjectName(QStringLiteral("lblNothing"));
    lblNothing->setTextFormat(Qt::PlainText);
    lblNothing->setWordWrap(true);
    lblNothing->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paintText(lblNothing, kPageText);
    lblNothing->hide();

    auto* layout = new QVBoxLayout(fraToday);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblToday);
    // Both take the stretch; fill shows exactly one of them.
    layout->addWidget(lstToday, 1);
    layout->addWidget(lblNothing, 1);
    setFocusProxy(lstToday);

    // changes may be null; the page then rereads only on a new day or on showing.
    if (context_->changes)
        connect(context_->changes, &RecordChanges::changed, this, [this](const QString& table) {
            if (tellsOfTheDay(table))
                Read();
        });
}

// Empty unless the page is showing its failure or empty-day text.
QString frmBase::message() const {
    return lblNothing && !lblNothing->isHidden() ? lblNothing->text() : QString();
}

void frmBase::Read() {
    // Hidden, it reads when it shows again.
    if (isVisible())
        readNow();
}

void frmBase::readNow() {
    // newDay runs first, so day_ holds today's date when the agenda is read.
    newDay();
    if (!fraToday)
        return;
    // The keyboard stays on its line, wherever the line moves.
    RecordRef chosen;
    // The row's user data is its index into the old lines_, read before lines_ is replaced.
    if (const QTreeWidgetItem* item = lstToday->currentItem())
        chosen = lines_.value(item->data(0, Qt::UserRole).toInt()).record;
    // Nothing may leave a handler: a failing read is told on the page.
    QString failure;
    try {
        lines_ = readAgenda(*tools_, *context_, day_);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = tr("Unknown error.");
    }
    failed_ = !failure.isNull();
    if (failed_) {
        // A failed read shows as an empty list, and the error text goes into the label's tooltip
        // and accessible description.
        lines_.clear();
        lblNothing->setToolTip(failure);
        lblNothing->setAccessibleDescription(failure);
    } else {
        lblNothing->setToolTip(QString());
        lblNothing->setAccessibleDescription(QString());
    }
    fill(chosen);
}

void frmBase::fill(const RecordRef& chosen) {
    lstToday->clear();
    for (int i = 0; i < lines_.size(); ++i) {
        const AgendaLine& line = lines_.at(i);
        auto* item = new QTreeWidgetItem(lstToday, {whenOf(line), whatOf(line)});
        // Row i carries i, which readNow and openChosen use to find its AgendaLine.
        item->setData(0, Qt::UserRole, i);
        item->setToolTip(1, whatOf(line));
    }
    colourLines();
    const bool empty = lines_.isEmpty();
    // The failure text wins; failed_ always comes with an empty lines_, so the label is shown.
    if (failed_)
        lblNothing->setText(tr("Your day could not be read just now."));
    else if (empty)
        lblNothing->setText(tr("Nothing is planned for today."));
    lstToday->setVisible(!empty);
    lblNothing->setVisible(empty);
    if (!empty) {
        QTreeWidgetItem* current = lstToday->topLevelItem(0);
        // The first line with the chosen record's table and key becomes current; with no chosen
        // record, or none matching, the first row does.
        for (int i = 0; i < lines_.size() && !chosen.table.isEmpty(); ++i)
            if (lines_.at(i).record.table == chosen.table &&
                lines_.at(i).record.key == chosen.key) {
                current = lstToday->topLevelItem(i);
                break;
            }
        // The keyboard's place, not a selection: the lines keep their colours.
        lstToday->selectionModel()->setCurrentIndex(lstToday->indexFromItem(current),
                                                    QItemSelectionModel::NoUpdate);
    }
}

void frmBase::colourLines() {
    if (!lstToday)
        return;
    // The red is picked against the list's own base colour, and changeEvent reruns this on a
    // palette change.
    const QColor red = overdueColour(lstToday->palette().color(QPalette::Base));
    for (int i = 0; i < lstToday->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstToday->topLevelItem(i);
        // Row i is lines_[i], because fill adds one row per line in order.
        const bool overdue = lines_.at(i).kind == AgendaLine::Overdue;
        for (int column = 0; column < 2; ++column)
            item->setForeground(column, overdue ? QBrush(red) : QBrush());
    }
}

bool frmBase::newDay() {
    const QDate today = Clock::today();
    // Returns true only on the first call after the date changes, and the greeting changes with
    // it.
    if (today == day_)
        return false;
    day_ = today;
    lblWelCome->setText(greeting(userName_));
    return true;
}

void frmBase::openChosen() {
    QTreeWidgetItem* item = lstToday ? lstToday->currentItem() : nullptr;
    // lstToday exists only when build had a context, so context_ is set once this test passes.
    if (!item || !context_->showRecord)
        return;
    const RecordRef record = lines_.value(item->data(0, Qt::UserRole).toInt()).record;
    if (record.table.isEmpty())
        return; // a snoozed alarm whose event is gone: nothing to open
    // Opening the record's window closes this page: nothing of it is used after.
    QWidget* owner = context_->owner;
    const auto showRecord = context_->showRecord;
    guarded(owner, tr("The record could not be opened."), [&] {
        if (showRecord(record) == RecordShown::Missing)
            Dialogs::information(owner, tr("That record is no longer there."));
    });
}

void frmBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double dx = logicalDpiX();
    const double dy = logicalDpiY();
    // The greeting's height comes from its size hint, so the layout fits its font.
    const int labelHeight = pixelsToTwips(lblWelCome->sizeHint().height(), dy);
    const WelcomeLayout layout =
        welcomeLayout(pixelsToTwips(width(), dx), pixelsToTwips(height(), dy), kImageWidth,
                      kImageHeight, labelHeight);
    const auto toPixels = [dx, dy](const QRect& r) {
        return QRect(twipsToPixels(r.x(), dx), twipsToPixels(r.y(), dy),
                     twipsToPixels(r.width(), dx), twipsToPixels(r.height(), dy));
    };
    Image1->setGeometry(toPixels(layout.image));
    lblWelCome->setGeometry(toPixels(layout.greeting));
    if (fraToday)
        fraToday->setGeometry(twipsToPixels(layout.agenda, dx, dy));
}

void frmBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again (from the tray, after the lock): whatever changed meanwhile.
    readNow();
}

void frmBase::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A theme switch changes the list's base colour, so the overdue red is picked again.
    if (event->type() == QEvent::PaletteChange)
        colourLines();
}

bool frmBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstToday && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter on the list opens the current line and is consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openChosen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nw
