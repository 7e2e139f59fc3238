#pragma once

#include "data/SearchIndex.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStyledItemDelegate>

namespace nw {

class ToolRegistry;

// One found record as the results list shows it.
struct SearchResult {
    search::Hit hit;
    QString window;  // the tool window that shows it
    QString kind;    // what it is, as the side bar calls its window
    QString picture; // the side bar's picture of that window
    QString author;  // a shared row's writer; empty for the user's own rows
    QString date;    // the record's day in the locale's short form, if any
};

// A piece of a snippet: the matched words are bold.
struct SnippetRun {
    QString text;
    bool bold = false;
};
// The snippet on one line, cut at the match marks of the index.
QList<SnippetRun> snippetRuns(const QString& snippet);

// How a screen reader reads the row: title, kind, author, date, then the
// snippet without its marks.
QString spokenResult(const SearchResult& result);

// What the user's hits are shown as. `authors` names the writers of shared
// rows by user ID; one missing (a removed user) reads "(removed user)".
QList<SearchResult> describeHits(const QList<search::Hit>& hits, const ToolRegistry& tools,
                                 qint64 user, const QHash<qint64, QString>& authors);

class SearchResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SnippetRole = Qt::UserRole + 1, DetailRole };

    using QAbstractListModel::QAbstractListModel;
    void setResults(QList<SearchResult> results);
    const SearchResult* result(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SearchResult> results_;
};

// Draws a result on two lines: its picture, the title in bold with the
// kind and date at the right, and the snippet with its matched words bold.
class SearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace nw
