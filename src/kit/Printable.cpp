/*
 * Turns a list view into a printable QTextDocument, as it is shown on screen. listPrintout writes
 * the heading through addPrintHeading. It then takes the columns from shownColumns and the rows
 * that rowShown passes, and fills one table cell per row and column through putCell. Tree views
 * give their visible header sections. List views give their single model column, and any other
 * view gives column 0. The widths the view shows become each column's share of the page.
 */
#include "kit/Printable.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QListView>
#include <QTextCursor>
#include <QTextTable>
#include <QTreeView>

namespace nw {

namespace {

// Where the list's columns are: the model's columns in the order shown,
// with the width each shows at (0 when unknown).
struct ShownColumn {
    int column;
    int width;
};

// `header` comes back true only for a tree view whose header is not hidden.
QList<ShownColumn> shownColumns(const QAbstractItemView& view, bool& header) {
    QList<ShownColumn> columns;
    header = false;
    if (const auto* tree = qobject_cast<const QTreeView*>(&view)) {
        const QHeaderView* sections = tree->header();
        // Walking visual positions and mapping each to its logical column keeps sections the user
        // dragged in their shown order.
        for (int visual = 0; visual < sections->count(); ++visual) {
            const int logical = sections->logicalIndex(visual);
            if (!sections->isSectionHidden(logical))
                columns.append({logical, sections->sectionSize(logical)});
        }
        header = !sections->isHidden();
    } else if (const auto* list = qobject_cast<const QListView*>(&view)) {
        columns.append({list->modelColumn(), 0});
    } else {
        columns.append({0, 0});
    }
    return columns;
}

// Tree rows are checked under the view's root index. Views other than trees and lists print every
// row.
bool rowShown(const QAbstractItemView& view, int row) {
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        return !tree->isRowHidden(row, view.rootIndex());
    if (const auto* list = qobject_cast<const QListView*>(&view))
        return !list->isRowHidden(row);
    return true;
}

void putCell(QTextTable& table, int row, int column, const QString& text, bool bold) {
    QTextCharFormat chars;
    if (bold)
        chars.setFontWeight(QFont::Bold);
    table.cellAt(row, column).firstCursorPosition().insertText(text, chars);
}

} // namespace

void addPrintHeading(QTextDocument& doc, const QString& text) {
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    // A fresh document already holds one empty block, so a new block is added only after existing
    // content, with no blank line above a first heading.
    if (!doc.isEmpty())
        cursor.insertBlock();
    QTextBlockFormat block;
    block.setHeadingLevel(1);
    block.setBottomMargin(8);
    QTextCharFormat chars;
    chars.setFontWeight(QFont::Bold);
    // A font sized in pixels reports no point size, so 10 points is assumed. The heading is then
    // 16 points (10 × 1.6).
    const qreal base = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 10;
    chars.setFontPointSize(base * 1.6);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(chars);
    cursor.insertText(text, chars);
}

std::unique_ptr<QTextDocument> listPrintout(const QString& heading, const QAbstractItemView& view) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setMetaInformation(QTextDocument::DocumentTitle, heading);
    addPrintHeading(*doc, heading);
    const QAbstractItemModel* model = view.model();
    // Without a model, the printout is the heading alone.
    if (!model)
        return doc;

    bool header = false;
    const QList<ShownColumn> columns = shownColumns(view, header);
    QList<int> rows;
    for (int r = 0; r < model->rowCount(view.rootIndex()); ++r)
        if (rowShown(view, r))
            rows << r;
    // Empty only for a tree with every section hidden: nothing is printed beyond the heading.
    if (columns.isEmpty())
        return doc;

    QTextCursor cursor(doc.get());
    cursor.movePosition(QTextCursor::End);
    const int top = header ? 1 : 0;
    // A shown header row alone still makes a table. With neither a header nor rows, only the note
    // below follows.
    if (top + rows.size() > 0) {
        QTextTableFormat format;
        format.setHeaderRowCount(top); // repeated on every page
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::darkGray);
        format.setBorderCollapse(true);
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // The columns share the page as they share the list.
        qint64 total = 0;
        for (const ShownColumn& c : columns)
            total += c.width;
        // Shown widths of 100 and 300 become 25% and 75%. If every width is 0, as for list views,
        // Qt sizes the columns itself.
        if (total > 0) {
            QList<QTextLength> widths;
            for (const ShownColumn& c : columns)
                widths << QTextLength(QTextLength::PercentageLength, 100.0 * c.width / total);
            format.setColumnWidthConstraints(widths);
        }
        QTextTable* table = cursor.insertTable(top + int(rows.size()), int(columns.size()), format);
        if (header)
            for (int c = 0; c < columns.size(); ++c)
                putCell(*table, 0, c,
                        model->headerData(columns.at(c).column, Qt::Horizontal).toString(), true);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns.size(); ++c) {
                const QModelIndex index =
                    model->index(rows.at(r), columns.at(c).column, view.rootIndex());
                // A cell prints bold when the model gives it a bold font.
                const QVariant font = index.data(Qt::FontRole);
                putCell(*table, top + r, c, index.data(Qt::DisplayRole).toString(),
                        font.isValid() && font.value<QFont>().bold());
            }
        // The cursor moves out of the table, so the note below lands after it.
        cursor.movePosition(QTextCursor::End);
    }
    if (rows.isEmpty()) {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(QCoreApplication::translate("nw::Printable", "Nothing is listed here."));
    }
    return doc;
}

} // namespace nw
