/*
 * Shows search results for the text typed in the main window's search box. setQuery stores the
 * text and restarts a single-shot pause timer, whose timeout runs search(); search() hands the
 * text to a BackgroundSearch on a second database connection and keeps the returned question
 * number in question_. showAnswer accepts only the answer whose number matches, fills the model
 * and the status line, then carries out any open or focus request the keyboard made while waiting.
 * typed_ differing from searched_ means a search is still due, and a nonzero question_ means an
 * answer is still awaited.
 */
#include "shell/frmSearch.h"

#include "data/Clock.h"
#include "desktop/Commands.h"
#include "data/Database.h"
#include "data/SecondConnection.h"
#include "data/Session.h"
#include "shell/SearchBuild.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QVBoxLayout>

namespace nw {

namespace {

// The most hits asked of each background search; an answer with this many is reported as "The best
// N found." instead of as a plain count.
constexpr int kLimit = 200;

} // namespace

frmSearch::frmSearch(Session& session, const ToolRegistry& tools, QWidget* owner)
    : QWidget(owner, Qt::Tool), session_(session), tools_(tools) {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setAccessibleName(windowTitle());

    mnuBar = new QMenuBar(this);
    mnuBar->setObjectName(QStringLiteral("mnuBar"));
    QMenu* menu = mnuBar->addMenu(QStringLiteral("&Search"));
    menu->setObjectName(QStringLiteral("mnuSearch"));
    mnuOpen = addCommand(menu, "mnuOpen", QStringLiteral("&Open"), this, [this] { openChosen(); });
    menu->addSeparator();
    mnuRebuild = addCommand(menu, "mnuRebuild", QStringLiteral("&Rebuild search index"), this,
                            [this] { Rebuild(); });

    model_ = new SearchResultModel(this);
    lstResults = new QListView(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setAccessibleName(QStringLiteral("Results"));
    lstResults->setModel(model_);
    lstResults->setItemDelegate(new SearchResultDelegate(lstResults));
    lstResults->setUniformItemSizes(true);
    lstResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstResults->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Installed so that eventFilter sees Enter, Escape and Up on the list before the list does.
    lstResults->installEventFilter(this);
    connect(lstResults, &QListView::doubleClicked, this, [this] { openChosen(); });

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    // Whatever it says, the label never widens the window.
    lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(mnuBar);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lstResults, 1);
    layout->addWidget(lblStatus);

    // Each setQuery restarts this timer, so keys typed less than kPauseMs apart give one search:
    // "a", "ab", "abc" typed 100 ms apart search only "abc", 150 ms after the last key.
    pause_ = new Timer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &Timer::timeout, this, &frmSearch::search);

    // Answers come back through answered, tagged with the number that ask returned, which
    // showAnswer compares with question_.
    background_ = new BackgroundSearch(secondConnection(session_.db()), this);
    connect(background_, &BackgroundSearch::answered, this, &frmSearch::showAnswer);

    showStatus(QStringLiteral("Type a word to find it in everything you wrote."));
    resize(560, 420);
}

void frmSearch::setQuery(const QString& typed) {
    typed_ = typed;
    // Only what is typed now is answered, and the keyboard's wishes were
    // for what was typed before.
    question_ = 0;
    openWhenAnswered_ = false;
    focusWhenAnswered_ = false;
    pause_->start();
}

void frmSearch::hideEvent(QHideEvent* event) {
    // Put away: nothing opens or takes the keyboard when the answer comes.
    openWhenAnswered_ = false;
    focusWhenAnswered_ = false;
    QWidget::hideEvent(event);
}

void frmSearch::searchNow() {
    // When the pause is not running and the text was already searched, nothing is asked again, so
    // a repeated Enter does not start a second search.
    if (pause_->isActive() || typed_ != searched_) {
        pause_->stop();
        search();
    }
}

bool frmSearch::searching() const {
    // Also true before the pause ends, so a caller sees a search as pending from the first
    // keystroke, not only once it has been asked.
    return question_ != 0 || pause_->isActive() || typed_ != searched_;
}

int frmSearch::resultCount() const {
    return model_->rowCount();
}

const SearchResult* frmSearch::currentResult() const {
    const QModelIndex current = lstResults->currentIndex();
    // With no current row this falls back to row 0, and model_->result decides what an empty list
    // gives.
    return model_->result(current.isValid() ? current.row() : 0);
}

void frmSearch::focusResults() {
    searchNow();
    // searchNow may have just asked a question; then the focus waits for showAnswer, else it moves
    // at once.
    if (question_ != 0)
        focusWhenAnswered_ = true;
    else
        focusFirstResult();
}

void frmSearch::focusFirstResult() {
    // With no results the keyboard stays where it is.
    if (model_->rowCount() == 0)
        return;
    if (!lstResults->currentIndex().isValid())
        lstResults->setCurrentIndex(model_->index(0, 0));
    activateWindow();
    lstResults->setFocus(Qt::OtherFocusReason);
}

void frmSearch::openCurrent() {
    searchNow();
    if (question_ != 0)
        openWhenAnswered_ = true;
    else
        openChosen();
}

void frmSearch::openChosen() {
    // A copy: the list may change while the record opens (a question).
    if (const SearchResult* result = currentResult()) {
        const SearchResult chosen = *result;
        Q_EMIT openRequested(chosen);
    }
}

void frmSearch::Rebuild() {
    // Only after a successful rebuild. Clearing searched_ makes the typed text differ from it, so
    // searchNow asks again even for unchanged words; with empty text both are empty and nothing is
    // asked.
    if (rebuildSearchIndex(session_.db(), this)) {
        searched_.clear(); // the same words may find more now
        searchNow();
    }
}

void frmSearch::search() {
    // Recorded before asking so that searchNow does not repeat the search; resetting question_
    // makes any answer still coming for older text fail the check in showAnswer.
    searched_ = typed_;
    question_ = 0;
    // Blank or whitespace-only text is answered at once, without a background question, so
    // question_ stays 0.
    if (typed_.trimmed().isEmpty()) {
        model_->setResults({});
        showStatus(QStringLiteral("Type a word to find it in everything you wrote."));
        Q_EMIT searched();
        return;
    }
    question_ = background_->ask(session_.userId(), typed_, kLimit);
}

void frmSearch::showAnswer(quint64 question, const SearchAnswer& answer) {
    // Answers to earlier questions, or any answer arriving after setQuery reset question_ to 0,
    // are dropped.
    if (question != question_)
        return;
    question_ = 0;
    // Both requests are taken and cleared before the early returns, so an error or an unbuilt
    // index also cancels a pending open or focus.
    const bool open = std::exchange(openWhenAnswered_, false);
    const bool focus = std::exchange(focusWhenAnswered_, false);
    if (!answer.error.isEmpty()) {
        // No results of an earlier search may pass for these.
        model_->setResults({});
        showStatus(QStringLiteral("The search could not be done: ") + answer.error);
        Q_EMIT searched();
        return;
    }
    if (!answer.built) {
        model_->setResults({});
        showStatus(QStringLiteral("The search index is not ready. Choose \"Rebuild search "
                                  "index\" in the Search menu to prepare it."));
        Q_EMIT searched();
        return;
    }
    QList<SearchResult> results =
        describeHits(answer.hits, tools_, session_.userId(), answer.authors);
    const int count = int(results.size());
    model_->setResults(std::move(results));
    // The best match is made current so that Enter, or a pending open, opens it.
    if (count > 0)
        lstResults->setCurrentIndex(model_->index(0, 0));
    QString status;
    // For example, 0 hits show the searched text elided to 300 pixels, 1 shows "1 found.", and 200
    // hits with kLimit 200 show "The best 200 found."
    if (count == 0)
        status = QStringLiteral("Nothing found for \u201c%1\u201d.")
                     .arg(QFontMetrics(lblStatus->font())
                              .elidedText(searched_.simplified(), Qt::ElideRight, 300));
    else if (count == 1)
        status = QStringLiteral("1 found.");
    else if (count >= kLimit)
        status = QStringLiteral("The best %1 found.").arg(count);
    else
        status = QStringLiteral("%1 found.").arg(count);
    // Text with more different words than kMostWords gets a note that only the first ones were
    // looked for.
    if (search::wordsLeftOut(searched_) > 0)
        status += QLatin1Char(' ') +
                  tr("Only the first %1 different words were looked for.").arg(search::kMostWords);
    showStatus(status);
    Q_EMIT searched();
    // When both were asked for, opening wins over focusing.
    if (open)
        openChosen();
    else if (focus)
        focusFirstResult();
}

void frmSearch::showStatus(const QString& text) {
    lblStatus->setText(text);
    Q_EMIT statusChanged(text);
}

// Enter and Return open the chosen row, Escape hides the window and returns to the search box, and
// Up from the top row returns there too; each is consumed, while every other key reaches the list.
bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstResults && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openChosen();
            return true;
        case Qt::Key_Escape:
            hide();
            Q_EMIT backToSearchBox();
            return true;
        case Qt::Key_Up:
            // Row 0, or -1 when there is no current row, has nothing above it.
            if (lstResults->currentIndex().row() <= 0) {
                Q_EMIT backToSearchBox();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace nw
