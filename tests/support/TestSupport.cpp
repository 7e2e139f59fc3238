/*
 * Supplies test helpers that stand in for dialogs and inspect what the program shows.
 * MessageAnswers, FileAnswer and ColorAnswer install handlers in nw::Dialogs that record each
 * request and return a scripted answer for as long as they live; ModalAnswers instead polls for
 * real modal windows and acts on each new one. accessibilityFaults walks a widget tree for unnamed
 * controls and unreadable labels using contrastRatio, the palette helpers set up light and dark
 * runs, and the printed-table and PDF helpers read back report output.
 */
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nwtest {

MessageAnswers::MessageAnswers(QMessageBox::StandardButton fb) : fallback(fb) {
    // Every request is recorded; answers come from the queue in order, then fallback once it is
    // empty. The handler installed before is kept and put back on destruction, so these can nest.
    previous_ = nw::Dialogs::setMessageHandler([this](const nw::MessageRequest& request) {
        messages << request;
        return next.isEmpty() ? fallback : next.dequeue();
    });
}

MessageAnswers::~MessageAnswers() {
    nw::Dialogs::setMessageHandler(std::move(previous_));
}

QStringList MessageAnswers::texts() const {
    QStringList all;
    for (const auto& m : messages)
        all << m.text;
    return all;
}

FileAnswer::FileAnswer(const QString& a) : answer(a) {
    nw::Dialogs::setFileHandler([this](const nw::FileRequest& request) {
        requests << request;
        return answer;
    });
}

FileAnswer::~FileAnswer() {
    // Leaves no file handler installed afterwards, whatever was set before.
    nw::Dialogs::setFileHandler({});
}

ColorAnswer::ColorAnswer(std::optional<QColor> a) : answer(std::move(a)) {
    nw::Dialogs::setColorHandler([this](const nw::ColorRequest& request) {
        requests << request;
        return answer;
    });
}

ColorAnswer::~ColorAnswer() {
    nw::Dialogs::setColorHandler({});
}

QString spokenName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // Empty when Qt has no accessible interface for the widget.
    return face ? face->text(QAccessible::Name) : QString();
}

namespace {

// The inner parts of Qt's own composite controls are named by the control.
bool insideComposite(const QWidget* widget, const QWidget* root) {
    // Walks the ancestors up to, but not including, root, so a composite control that is root
    // itself does not hide its own children.
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QCalendarWidget*>(w) || qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

QString describe(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

} // namespace

QStringList accessibilityFaults(QWidget* root) {
    QStringList faults;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // Skipped: widgets hidden within root, Qt's internal widgets named qt_…, parts of
        // composite controls, and scroll bars.
        if (!w->isVisibleTo(root) || w->objectName().startsWith(QLatin1String("qt_")) ||
            insideComposite(w, root) || qobject_cast<QScrollBar*>(w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QString text = label->text();
            // Mnemonic markers are removed, so "&Save" is compared as "Save".
            text.remove(QLatin1Char('&'));
            // A label on a ground of its own keeps its text readable.
            const QPalette colours = label->palette();
            // Contrast is checked only when the label paints its own background; 4.5 is the usual
            // minimum for normal text, e.g. #777777 on white gives about 4.48 and fails.
            if (!text.isEmpty() && label->autoFillBackground() &&
                contrastRatio(colours.color(label->backgroundRole()),
                              colours.color(label->foregroundRole())) < 4.5)
                faults << describe(w) + QStringLiteral(" is hard to read: %1 on %2")
                                            .arg(colours.color(label->foregroundRole()).name(),
                                                 colours.color(label->backgroundRole()).name());
            if (!text.isEmpty() && !label->accessibleName().isEmpty() &&
                label->accessibleName() != text)
                faults << describe(w) + QStringLiteral(" shows \"%1\" but is read as \"%2\"")
                                            .arg(text, label->accessibleName());
            // Labels get no name check of their own, so the rest of the loop is for other widgets.
            continue;
        }
        // Qt leaves the calendar's month arrows without names.
        if (auto* calendar = qobject_cast<QCalendarWidget*>(w))
            for (const char* arrow : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"})
                if (auto* button = calendar->findChild<QToolButton*>(QLatin1String(arrow));
                    button && button->accessibleName().isEmpty())
                    faults << describe(w) + QStringLiteral(" has a month arrow with no name");
        // Only enabled widgets reachable by Tab must be named; a name of spaces only counts as
        // none.
        const bool used = (w->focusPolicy() & Qt::TabFocus) && w->isEnabled();
        if (used && spokenName(w).trimmed().isEmpty())
            faults << describe(w) + QStringLiteral(" has no name");
        // A combo box that takes typing is typed into through its own box,
        // which the bus reads as a text of its own.
        if (auto* combo = qobject_cast<QComboBox*>(w);
            used && combo && combo->isEditable() && combo->lineEdit() &&
            spokenName(combo->lineEdit()).trimmed().isEmpty())
            faults << describe(w) + QStringLiteral(" has a text box with no name");
    }
    return faults;
}

// Relative luminance per channel, then (lighter + 0.05) / (darker + 0.05), so the order of a and b
// does not matter. Black on white gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette lightPalette() {
    // QPalette's (button, window) constructor derives the other roles from these two; only the
    // button text is set over that.
    QPalette light(QColor(0xef, 0xef, 0xef), QColor(0xff, 0xff, 0xff));
    light.setColor(QPalette::ButtonText, QColor(0x10, 0x10, 0x10));
    return light;
}

QPalette darkPalette() {
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    // Window, button, text and base colours are set explicitly over what the constructor derives.
    for (auto role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, QColor(0x35, 0x35, 0x35));
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    return dark;
}

void addPaletteRows() {
    // Adds a column, so it must be called from a test's _data function; the test then runs once
    // per palette.
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << lightPalette();
    QTest::newRow("dark") << darkPalette();
}

// Keeps the application palette in force and restores it when the scope ends.
PaletteScope::PaletteScope(const QPalette& palette) : previous_(QApplication::palette()) {
    QApplication::setPalette(palette);
}

PaletteScope::~PaletteScope() {
    QApplication::setPalette(previous_);
}

ModalAnswers::ModalAnswers() {
    // Every 5 ms, including while the test's code waits in a modal loop, poll checks for a new
    // modal window.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

ModalAnswers::~ModalAnswers() {
    timer_.stop();
    if (!actions_.isEmpty())
        qWarning("%d modal window(s) expected but never shown", int(actions_.size()));
}

void ModalAnswers::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        last_ = nullptr; // the same dialog may be shown again later
    // One action per showing: a modal already answered is left alone until it disappears, and
    // nothing is done once the queue is empty.
    if (!modal || modal == last_ || actions_.isEmpty() || !modal->isVisible())
        return;
    last_ = modal;
    ++answered_;
    const Action action = actions_.dequeue();
    action(modal);
    // After a failed check inside the action, open dialogs are rejected so the test function can
    // return and report it.
    if (QTest::currentTestFailed())
        closeModalWindows();
}

void closeModalWindows() {
    // Topmost first: each ends its own event loop, so the test function
    // returns and reports the failure instead of waiting for the timeout.
    QWidget* previous = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        // Stops at a modal that is not a QDialog, or when rejecting did not change the active
        // modal, so the loop cannot spin forever.
        if (!dialog || modal == previous)
            break;
        dialog->done(QDialog::Rejected);
        previous = modal;
    }
}

namespace {

QTextTable* firstTable(const QTextDocument& doc) {
    // Only direct children of the root frame are searched, and the first table wins.
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

QString cellText(const QTextTableCell& cell) {
    QTextCursor cursor = cell.firstCursorPosition();
    // The selection spans the whole cell; selectedText marks paragraph breaks within it with
    // U+2029.
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

QList<QStringList> printedTable(const QTextDocument& doc) {
    QList<QStringList> rows;
    QTextTable* table = firstTable(doc);
    // No table gives an empty list.
    for (int r = 0; table && r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c)
            cells << cellText(table->cellAt(r, c));
        rows << cells;
    }
    return rows;
}

bool printedRowBold(const QTextDocument& doc, int row) {
    QTextTable* table = firstTable(doc);
    if (!table || row >= table->rows())
        return false;
    for (int c = 0; c < table->columns(); ++c) {
        QTextCursor cursor = table->cellAt(row, c).firstCursorPosition();
        // Moved past the first character, because a cursor's charFormat is that of the character
        // before it.
        cursor.movePosition(QTextCursor::NextCharacter);
        // A row counts as bold only if every cell's first character is at least QFont::Bold.
        if (cursor.charFormat().fontWeight() < QFont::Bold)
            return false;
    }
    return true;
}

QString pdfText(const QString& path) {
    QProcess pdftotext;
    // The "-" argument sends the text to standard output instead of a file.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // A failure returns a marked error text rather than an empty string, so a comparison prints
    // why; success collapses all whitespace into single spaces.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitStatus() != QProcess::NormalExit ||
        pdftotext.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1 %2>")
            .arg(pdftotext.errorString(), QString::fromUtf8(pdftotext.readAllStandardError()));
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

} // namespace nwtest
