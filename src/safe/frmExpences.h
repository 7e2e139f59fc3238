#pragma once

#include "kit/EditSession.h"
#include "kit/Printable.h"
#include "kit/ShowRecord.h"
#include "kit/ToolContext.h"
#include "safe/store/ExpenseList.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace nw {

class Calculator;
class TitleLabel;

// Daily expenses: for each day the things bought, what each cost and the
// total, with a quick calculator for side sums. Each day is one row of its
// own, made when the day is first shown; every change is stored at once.
class frmExpences : public QWidget, public ShowsRecords, public Printable {
    Q_OBJECT
public:
    explicit frmExpences(const ToolContext& context, QWidget* parent = nullptr);

    // Shows the day, making its row when it has none. A day that cannot be
    // read leaves the window on the day it showed.
    void LoadExpenses(const QDate& day);
    // The day on show; invalid until one could be read.
    QDate shownDay() const { return session_.key(); }

    // The day of the record.
    RecordShown showRecord(const RecordRef& record) override;

    // The day's heading, its list as shown and the total.
    std::unique_ptr<QTextDocument> printout() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();
    void Delete();
    // Writes `list` as the row of the day on show, making the row again if
    // it has gone; once saved it is the list on show.
    SaveOutcome storeDay(const ExpenseList& list, const QString& failure);
    void refuse(const QString& message, QLineEdit* box);
    void showList(int selectRow = -1);
    void UpdateTotal();
    // The day's list in its stored form.
    QString BuildExpenseList() const { return session_.loaded().text(); }
    int selectedRow() const;
    void layoutParts();

    const ToolContext context_;
    // The day on show (invalid until one could be read) and its list.
    EditSession<QDate, ExpenseList> session_;

    TitleLabel* lblTitle;
    QCalendarWidget* MonthView1;
    QGroupBox* fAdd;
    QLineEdit* txtName;
    QLineEdit* txtValue;
    QPushButton* cmdDelete;
    QPushButton* cmdSave;
    Calculator* Calculator1;
    QTreeWidget* lstExpense;
    QLabel* lblTotal;
    QLabel* lblTotalVal;
};

} // namespace nw
