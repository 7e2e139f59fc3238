#pragma once

#include "data/BackgroundSearch.h"
#include "shell/SearchResults.h"

#include <QWidget>

class QAction;
class QLabel;
class QListView;
class QMenuBar;

namespace nw {

class Session;
class Timer;
class ToolRegistry;

// The results of the main window's search box, shown beside the open tool
// as the user types: newest first among equally good matches.
class frmSearch : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 150; // typing pauses this long before a search

    frmSearch(Session& session, const ToolRegistry& tools, QWidget* owner);

    // What the user typed, searched once typing pauses.
    void setQuery(const QString& typed);
    // Asks at once for what was typed, when a search is still to come. The
    // answer comes later (searched()), on the search's own thread.
    void searchNow();
    // True while the answer for what was typed is still to come.
    bool searching() const;
    int resultCount() const;
    // The chosen result, else the first; nullptr when there is none.
    const SearchResult* currentResult() const;

    // The keyboard moves into the results, the first one chosen.
    void focusResults();
    // Searches what is still to be searched, then asks for the chosen
    // result (else the first) to be opened, once the answer is there:
    // Enter in the search box.
    void openCurrent();
    // The row the user chose, as the list shows it now.
    void openChosen();
    // Fills the index again from every record, then searches again.
    void Rebuild();

Q_SIGNALS:
    void openRequested(const nw::SearchResult& result);
    // Up from the first result, Escape or Ctrl+F: back to typing.
    void backToSearchBox();
    // What the status line says ("2 found."), for the search box to tell.
    void statusChanged(const QString& text);
    // The answer for what was typed is shown.
    void searched();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void search();
    void showAnswer(quint64 question, const SearchAnswer& answer);
    void focusFirstResult();
    void showStatus(const QString& text);

    Session& session_;
    const ToolRegistry& tools_;
    QString typed_;
    QString searched_;
    Timer* pause_ = nullptr;
    BackgroundSearch* background_ = nullptr;
    quint64 question_ = 0; // the answer awaited, else 0
    // What the keyboard asked for before the answer came.
    bool openWhenAnswered_ = false;
    bool focusWhenAnswered_ = false;
    SearchResultModel* model_ = nullptr;

    QMenuBar* mnuBar = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuRebuild = nullptr;
    QListView* lstResults = nullptr;
    QLabel* lblStatus = nullptr;
};

} // namespace nw
