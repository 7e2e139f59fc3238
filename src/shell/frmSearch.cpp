#include "shell/frmSearch.h"

#include "core/Clock.h"
#include "core/Commands.h"
#include "core/Database.h"
#include "core/Session.h"
#include "shell/SearchBuild.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QVBoxLayout>

namespace nw {

namespace {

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

    pause_ = new Timer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &Timer::timeout, this, &frmSearch::search);

    showStatus(QStringLiteral("Type a word to find it in everything you wrote."));
    resize(560, 420);
}

void frmSearch::setQuery(const QString& typed) {
    typed_ = typed;
    pause_->start();
}

void frmSearch::searchNow() {
    if (pause_->isActive() || typed_ != searched_) {
        pause_->stop();
        search();
    }
}

int frmSearch::resultCount() const {
    return model_->rowCount();
}

const SearchResult* frmSearch::currentResult() const {
    const QModelIndex current = lstResults->currentIndex();
    return model_->result(current.isValid() ? current.row() : 0);
}

void frmSearch::focusResults() {
    searchNow();
    if (model_->rowCount() == 0)
        return;
    if (!lstResults->currentIndex().isValid())
        lstResults->setCurrentIndex(model_->index(0, 0));
    activateWindow();
    lstResults->setFocus(Qt::OtherFocusReason);
}

void frmSearch::openCurrent() {
    searchNow();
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
    if (rebuildSearchIndex(session_.db(), this)) {
        searched_.clear(); // the same words may find more now
        searchNow();
    }
}

void frmSearch::search() {
    searched_ = typed_;
    if (typed_.trimmed().isEmpty()) {
        model_->setResults({});
        showStatus(QStringLiteral("Type a word to find it in everything you wrote."));
        return;
    }
    QList<SearchResult> results;
    try {
        if (!search::isBuilt(session_.db())) {
            model_->setResults({});
            showStatus(QStringLiteral("The search index is not ready. Choose \"Rebuild search "
                                      "index\" in the Search menu to prepare it."));
            return;
        }
        QHash<qint64, QString> authors;
        for (const UserAccount& user : UserAccounts(session_.db()).list())
            authors.insert(user.id, user.name);
        results = describeHits(search::find(session_.db(), session_.userId(), typed_, kLimit),
                               tools_, session_.userId(), authors);
    } catch (const DbError& e) {
        // No results of an earlier search may pass for these.
        model_->setResults({});
        showStatus(QStringLiteral("The search could not be done: ") + e.message());
        return;
    }
    const int count = int(results.size());
    model_->setResults(std::move(results));
    if (count > 0)
        lstResults->setCurrentIndex(model_->index(0, 0));
    if (count == 0)
        showStatus(QStringLiteral("Nothing found for \u201c%1\u201d.")
                       .arg(QFontMetrics(lblStatus->font())
                                .elidedText(typed_.simplified(), Qt::ElideRight, 300)));
    else if (count == 1)
        showStatus(QStringLiteral("1 found."));
    else if (count >= kLimit)
        showStatus(QStringLiteral("The best %1 found.").arg(count));
    else
        showStatus(QStringLiteral("%1 found.").arg(count));
}

void frmSearch::showStatus(const QString& text) {
    lblStatus->setText(text);
    Q_EMIT statusChanged(text);
}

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
