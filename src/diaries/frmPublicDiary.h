#pragma once

#include "diaries/store/PageStores.h"
#include "kit/EditSession.h"
#include "kit/PageWindow.h"
#include "kit/Printable.h"
#include "kit/ShowRecord.h"
#include "kit/ToolContext.h"

#include <QDate>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QAction;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace nw {

class TitleLabel;

// Where the page's controls go for an inner size, all in twips: the title
// across the top, the list at the left under it (its own width kept), the
// two buttons right of the list and the text box below them to the corner.
struct PublicDiaryLayout {
    QRect title;
    QRect list;
    QRect save;
    QRect clear;
    QRect text;
};
PublicDiaryLayout publicDiaryLayout(const QSize& inner, int titleHeight, int listWidth,
                                    const QSize& button);

// The "Date" column: the short date; a stored text that is no date is shown
// as it is rather than hidden.
QString publicDiaryDateShown(const std::optional<QString>& stored,
                             const QLocale& locale = QLocale());

// The diary every user of the computer shares: anyone may add, rewrite or
// delete any entry. Entries are plain text. Leaving an entry with unsaved
// changes asks whether to save them.
class frmPublicDiary : public PageWindow, public ShowsRecords, public Printable {
    Q_OBJECT
public:
    explicit frmPublicDiary(const ToolContext& context, QWidget* parent = nullptr);

    // Shows the entry, as a click on its row does.
    RecordShown showRecord(const RecordRef& record) override;

    // The entry in the box as shown, under its day and writer; nullptr
    // while the box shows none.
    std::unique_ptr<QTextDocument> printout() const override;

protected:
    bool hasChanges() const override;
    // Leaving an entry saves the entry on show, wherever the list moved.
    bool saveChanges() override { return writeShown(); }
    void forgetChanges() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPublicDiary();
    void ShowEntry(const QModelIndex& current);
    void Add();
    void Delete();
    bool Save();
    bool writeShown();
    // Reads entry `id` into the box; false (told) when it cannot be read.
    bool showText(qint64 id);
    void Clear();

    // The entry the commands act on: the highlighted row; 0 for none.
    qint64 currentId() const;
    void selectQuietly(qint64 id);
    int rowOf(qint64 id) const;
    // `date` as stored; the row keeps the day itself for the printout.
    void appendRow(qint64 id, const QString& user, const std::optional<QString>& date);

    ToolContext context_;
    TitleLabel* lblTitle = nullptr;
    QTreeView* lstPublicList = nullptr;
    QStandardItemModel* model_ = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClear = nullptr;
    QPlainTextEdit* rtfPublic = nullptr;
    QMenu* mnuPOP = nullptr;
    QAction* mnuAdd = nullptr;
    QAction* mnuDelete = nullptr;

    // The entry whose text the box holds (0 for none), as read. "Save"
    // writes here only while it is still the current row.
    EditSession<qint64, QString> session_;
    // Set while the window moves the current row itself, so that the move
    // does not read the entry again.
    bool quiet_ = false;
};

} // namespace nw
