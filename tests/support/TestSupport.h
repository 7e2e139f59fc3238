#pragma once

#include "data/Clock.h"
#include "desktop/Dialogs.h"
#include "support/TempData.h"

#include <QList>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QQueue>
#include <QTimer>

class QTextDocument;

#include <functional>

namespace nwtest {

// Answers every message box shown within its scope and remembers what was
// asked. Each message takes the next queued answer, else the fallback.
struct MessageAnswers {
    explicit MessageAnswers(QMessageBox::StandardButton fallback = QMessageBox::Ok);
    ~MessageAnswers();
    void setNextAnswer(QMessageBox::StandardButton answer) { next.enqueue(answer); }
    QStringList texts() const;

    QList<nw::MessageRequest> messages;
    QQueue<QMessageBox::StandardButton> next;
    QMessageBox::StandardButton fallback;

private:
    nw::Dialogs::MessageHandler previous_;
};

// Answers every file dialog with a fixed path and remembers the requests.
struct FileAnswer {
    explicit FileAnswer(const QString& answer);
    ~FileAnswer();
    QString answer;
    QList<nw::FileRequest> requests;
};

// Answers every colour dialog with a fixed colour (std::nullopt: the user
// cancels) and remembers the requests.
struct ColorAnswer {
    explicit ColorAnswer(std::optional<QColor> answer);
    ~ColorAnswer();
    std::optional<QColor> answer;
    QList<nw::ColorRequest> requests;
};

// Runs the queued actions, one each, on the next modal windows that open
// within the scope (an editor's exec(), a colour dialog), from inside their
// own event loops. An action left over when the scope ends fails the test;
// an action that failed the test closes every modal window, so the test
// ends at once.
class ModalAnswers : public QObject {
public:
    using Action = std::function<void(QWidget* modal)>;
    ModalAnswers();
    ~ModalAnswers() override;
    void then(Action action) { actions_.enqueue(std::move(action)); }
    int pending() const { return int(actions_.size()); }
    int answered() const { return answered_; }

private:
    void poll();
    QQueue<Action> actions_;
    QTimer timer_;
    QPointer<QWidget> last_;
    int answered_ = 0;
};

// Ends every modal dialog open, the topmost first, as rejected.
void closeModalWindows();

// The program's locale for the scope; the previous default comes back after.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// The program's clock for the scope: nw::ManualClock (it restores the
// previous clock when it ends).
using ClockScope = nw::ManualClock;

// What the accessibility bus reads as the widget's name.
QString spokenName(QWidget* widget);
// What a person who listens could not use in the shown window `root`: a
// label showing a value under a fixed name that hides it, a control a
// person uses that has no name. One line each, empty when all is well.
QStringList accessibilityFaults(QWidget* root);

// How far apart two colours are for reading, as WCAG measures it: 1 (the
// same) to 21 (black on white). Text wants 4.5.
double contrastRatio(const QColor& a, const QColor& b);

// A light and a dark desktop palette, as the two kinds of theme give them.
QPalette lightPalette();
QPalette darkPalette();
// Rows "light" and "dark" of a column "palette": a test run under both.
void addPaletteRows();

// The application's palette for the scope; the previous one comes back after.
class PaletteScope {
public:
    explicit PaletteScope(const QPalette& palette);
    ~PaletteScope();
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;

private:
    QPalette previous_;
};

// A printout's first table, cell texts row by row; empty when it has none.
QList<QStringList> printedTable(const QTextDocument& doc);
// Whether every cell of the table's row `row` is bold.
bool printedRowBold(const QTextDocument& doc, int row);
// A PDF file's text as pdftotext reads it, white space simplified; a text
// saying what went wrong when pdftotext is missing or fails.
QString pdfText(const QString& path);

// The first child of `parent` with this objectName; fails the test if none.
template <class W> W* find(const QObject* parent, const char* name) {
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (!w)
        qFatal("no %s named %s", W::staticMetaObject.className(), name);
    return w;
}

} // namespace nwtest
