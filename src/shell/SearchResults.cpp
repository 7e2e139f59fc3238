/*
 * Turns search hits into rows of a results list and draws them. describeHits gives each hit a kind
 * and picture taken from the side bar tool that opens its window, a writer for shared kinds and a
 * short locale date. SearchResultModel holds those rows and hands their parts out through display,
 * decoration, tooltip, accessibility and two custom roles. SearchResultDelegate reads only those
 * roles and paints each row on two lines, using snippetRuns to split the snippet at the index's
 * match marks. spokenResult gives the same content as one sentence for tooltips and screen
 * readers.
 */
#include "shell/SearchResults.h"

#include "controls/InkedIcon.h"
#include "kit/ToolRegistry.h"
#include "shell/SideBarTools.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QPainter>

namespace nw {

namespace {

// Pixels between the row's edges, the icon and the two lines; sizeHint counts three of them, so
// with a 16-pixel line a row is 2*16 + 3*4 = 44 pixels high.
constexpr int kPad = 4;

QString oneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Kind, author and date as the first line shows them at its right.
QString detailOf(const SearchResult& r) {
    // The kind is always present; author and date are added only when set, so a row with neither
    // shows the kind alone.
    QStringList parts{r.kind};
    if (!r.author.isEmpty())
        parts << r.author;
    if (!r.date.isEmpty())
        parts << r.date;
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace

// Each mark closes the current run, dropped when empty, and starts a new one: bold after
// kMatchStart, plain after kMatchEnd. The marks never reach the text. For a snippet "a", start
// mark, "b", end mark, "c" the runs are plain "a", bold "b", plain "c".
QList<SnippetRun> snippetRuns(const QString& snippet) {
    QList<SnippetRun> runs;
    SnippetRun current;
    for (const QChar c : snippet) {
        if (c == search::kMatchStart || c == search::kMatchEnd) {
            if (!current.text.isEmpty())
                runs << current;
            current = SnippetRun{{}, c == search::kMatchStart};
            continue;
        }
        current.text += c == QLatin1Char('\n') ? QLatin1Char(' ') : c;
    }
    if (!current.text.isEmpty())
        runs << current;
    return runs;
}

// Joining the run texts strips the match marks, and simplified() collapses the spaces left by line
// breaks, giving e.g. "Title, Daily Diary, by Writer, date: snippet text".
QString spokenResult(const SearchResult& r) {
    QString snippet;
    for (const SnippetRun& run : snippetRuns(r.hit.snippet))
        snippet += run.text;
    QStringList parts{oneLine(r.hit.title), r.kind};
    if (!r.author.isEmpty())
        parts << QStringLiteral("by ") + r.author;
    if (!r.date.isEmpty())
        parts << r.date;
    return parts.join(QStringLiteral(", ")) + QStringLiteral(": ") + snippet.simplified();
}

QList<SearchResult> describeHits(const QList<search::Hit>& hits, const ToolRegistry& tools,
                                 qint64 user, const QHash<qint64, QString>& authors) {
    QList<SearchResult> results;
    results.reserve(hits.size());
    for (const search::Hit& hit : hits) {
        SearchResult r;
        r.hit = hit;
        // When no enabled side bar tool opens that window, the kind falls back to the raw table
        // name and the picture stays empty, so the row has no icon.
        r.window = tools.windowShowing(hit.table);
        if (const SideBarTool* tool = sideBarToolOpening(r.window)) {
            r.kind = QString::fromLatin1(tool->caption);
            r.picture = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(tool->picture));
        } else {
            r.kind = hit.table;
        }
        // Only shared kinds get an author; for the user's own rows it is whatever the map holds
        // for the user, and another owner missing from the map reads "(removed user)".
        const search::Kind* kind = search::kindOf(hit.table);
        if (kind && kind->shared)
            r.author = hit.owner == user
                           ? authors.value(user)
                           : authors.value(hit.owner, QStringLiteral("(removed user)"));
        // An invalid date leaves the date empty, so both the detail and the spoken text leave it
        // out.
        if (hit.date.isValid())
            r.date = QLocale().toString(hit.date, QLocale::ShortFormat);
        results << r;
    }
    return results;
}

void SearchResultModel::setResults(QList<SearchResult> results) {
    // The reset around the swap makes attached views drop every row and read the new list afresh.
    beginResetModel();
    results_ = std::move(results);
    endResetModel();
}

// Out-of-range rows, including -1 from an invalid index, give nullptr, which data() turns into an
// empty QVariant.
const SearchResult* SearchResultModel::result(int row) const {
    return row >= 0 && row < results_.size() ? &results_[row] : nullptr;
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(results_.size());
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    const SearchResult* r = result(index.row());
    if (!r)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return oneLine(r->hit.title);
    case Qt::DecorationRole:
        return r->picture.isEmpty() ? QVariant() : QVariant(inkedIcon(r->picture));
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return spokenResult(*r);
    // The raw snippet keeps its match marks; the delegate splits it into runs itself.
    case SnippetRole:
        return r->hit.snippet;
    case DetailRole:
        return detailOf(*r);
    default:
        return {};
    }
}

// Every row gets the same two-line height whatever its content.
QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    Q_UNUSED(index)
    const int line = option.fontMetrics.height();
    return {option.rect.width(), 2 * line + 3 * kPad};
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // Text and icon are cleared so the style paints only the background, selection and focus, and
    // the delegate draws the content over it.
    panel.text.clear();
    panel.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor text =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QRect area = option.rect.adjusted(kPad, kPad, -kPad, -kPad);
    const int line = option.fontMetrics.height();
    // The icon is a square two lines high, centred in the row; text starts after its space plus
    // two pads even when the row has no icon.
    const int iconSize = 2 * line;

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        icon.paint(painter, QRect(area.left(), area.top() + (area.height() - iconSize) / 2,
                                  iconSize, iconSize));
    const int left = area.left() + iconSize + 2 * kPad;
    const int width = area.right() - left;
    // A row narrower than the icon and its pads leaves no room for text, so nothing more is drawn.
    if (width <= 0) {
        painter->restore();
        return;
    }

    // First line: the title at the left, what it is and when at the right.
    QFont plain = option.font;
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetrics plainMetrics(plain);
    const QFontMetrics boldMetrics(bold);
    const QString detail = index.data(SearchResultModel::DetailRole).toString();
    // The detail takes at most half the width. With 300 pixels free and a 200-pixel detail, the
    // detail is elided to 150 and the title gets 300 - 150 - 8 = 142.
    const int detailWidth = std::min(plainMetrics.horizontalAdvance(detail), width / 2);
    painter->setPen(text);
    painter->setFont(plain);
    const QRect top(left, area.top(), width, line);
    painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter,
                      plainMetrics.elidedText(detail, Qt::ElideRight, detailWidth));
    painter->setFont(bold);
    painter->drawText(top.adjusted(0, 0, -(detailWidth + 2 * kPad), 0),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      boldMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                             width - detailWidth - 2 * kPad));

    // Second line: the snippet, its matched words in bold, cut where it
    // runs out of room.
    int x = left;
    const int y = area.top() + line + kPad;
    for (const SnippetRun& run :
         snippetRuns(index.data(SearchResultModel::SnippetRole).toString())) {
        const QFontMetrics& metrics = run.bold ? boldMetrics : plainMetrics;
        painter->setFont(run.bold ? bold : plain);
        // Runs are laid left to right; the first that does not fit is elided into the room left,
        // and the remaining runs are dropped.
        const int room = left + width - x;
        const int needed = metrics.horizontalAdvance(run.text);
        if (needed > room) {
            painter->drawText(QRect(x, y, room, line), Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(run.text, Qt::ElideRight, room));
            break;
        }
        painter->drawText(QRect(x, y, needed, line), Qt::AlignLeft | Qt::AlignVCenter, run.text);
        x += needed;
    }
    painter->restore();
}

} // namespace nw
