// Insurance records: the item label, the type that takes typing and the
// maturity date kept as stored.
#include "data/Tables.h"
#include "kit/WindowNames.h"
#include "safe/Registration.h"
#include "safe/frmInsurance.h"
#include "support/WindowFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace nw;
using nwtest::find;
namespace In = tbl::Insurance;

namespace {

// Window fixture for the insurance tests. Registering the safe tools lets open() build
// frmInsurance by its window name. The helpers plant rows, read the list back and reload what was
// stored.
struct Fixture : nwtest::WindowFixture {
    Fixture() { registerSafeTools(tools); }
    // Adds a row straight to the insurance table through the session's data, without going through
    // the window, and returns the new row's id.
    qint64 policy(const Fields& fields) const {
        return data.session().data().add(In::table, fields);
    }
    frmInsurance* open() { return WindowFixture::open<frmInsurance>(windows::frmInsurance); }
    // Reads column 0 of every row of lstInsurance's model, in model order, so tests compare the
    // labels as the list shows them.
    QStringList shown() const {
        QStringList texts;
        auto* model = get<QAbstractItemView>("lstInsurance")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 0).data().toString();
        return texts;
    }
    // Dereferences the load result, so the id must belong to an existing row.
    Record stored(qint64 id) const { return *data.session().data().load(In::table, id); }
};

} // namespace

class tst_insurance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labelsJoinTypeAndCompany();
    void maturityIsKeptAsStored();
};

void tst_insurance::labelsJoinTypeAndCompany() {
    Fixture f;
    f.policy({{In::Type, QStringLiteral("Life Insurance")}, {In::Company, QStringLiteral("Acme")}});
    f.policy({{In::Company, QStringLiteral("No type")}});
    f.open();
    QCOMPARE(f.window->windowTitle(), QStringLiteral(" My Insurance Details"));
    // The label is the type, a hyphen, then the company. A row with no type still gets the hyphen,
    // so its label starts with it.
    QCOMPARE(f.shown(),
             QStringList({QStringLiteral("Life Insurance-Acme"), QStringLiteral("-No type")}));
    // A type of one's own is typed into the list and kept as typed.
    f.inEditor(0, [](QWidget* editor) {
        // Four preset types are offered before anything is typed.
        QCOMPARE(find<QComboBox>(editor, "cboType")->count(), 4);
        QTest::keyClicks(find<QLineEdit>(editor, "txtCompany"), QStringLiteral("Harbour Mutual"));
        // The type is typed into the editable combo rather than picked, so the save must take the
        // combo's text.
        QTest::keyClicks(find<QComboBox>(editor, "cboType"), QStringLiteral("Pet Insurance"));
        QTest::keyClicks(find<QLineEdit>(editor, "txtAmount"), QStringLiteral("about 5000"));
        // A new policy matures today until the user picks a date.
        QCOMPARE(find<QDateEdit>(editor, "dtMaturity")->date(), QDate(2026, 12, 12));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QVERIFY(f.shown().contains(QStringLiteral("Pet Insurance-Harbour Mutual")));
    // Filtering by company picks out only the row just saved.
    const QList<Record> rows = f.data.session().data().listWhere(
        In::table, {{In::Company, QStringLiteral("Harbour Mutual")}});
    QCOMPARE(rows.size(), 1);
    // The amount is free text and is stored unparsed.
    QCOMPARE(rows.first().text(In::Amount), QStringLiteral("about 5000"));
    // The untouched date editor's value is written as month/day/year text.
    QCOMPARE(rows.first().text(In::MaturityDate), QStringLiteral("12/12/2026"));
}

void tst_insurance::maturityIsKeptAsStored() {
    Fixture f;
    // One maturity that is not a date at all, next to one already in the stored month/day/year
    // form.
    const qint64 odd = f.policy({{In::Company, QStringLiteral("Odd")},
                                 {In::MaturityDate, QStringLiteral("sometime in 2030")}});
    const qint64 dated = f.policy(
        {{In::Company, QStringLiteral("Dated")}, {In::MaturityDate, QStringLiteral("03/15/2031")}});
    f.open();
    // Other fields saved: the maturity stays exactly as stored.
    for (const qint64 id : {odd, dated}) {
        f.inEditor(id, [](QWidget* editor) {
            // Only the agent changes, so the save must leave the maturity text alone, even the one
            // the editor could not parse.
            QTest::keyClicks(find<QLineEdit>(editor, "txtAgent"), QStringLiteral("J. Smith"));
            find<QPushButton>(editor, "cmdSave")->click();
        });
    }
    QCOMPARE(f.stored(odd).text(In::MaturityDate), QStringLiteral("sometime in 2030"));
    QCOMPARE(f.stored(dated).text(In::MaturityDate), QStringLiteral("03/15/2031"));
    QCOMPARE(f.stored(odd).text(In::Agent), QStringLiteral("J. Smith"));
    // A date picked for it replaces it.
    f.inEditor(odd, [](QWidget* editor) {
        // An explicitly picked date is written in the same month-first form and replaces the free
        // text.
        find<QDateEdit>(editor, "dtMaturity")->setDate(QDate(2030, 6, 1));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.stored(odd).text(In::MaturityDate), QStringLiteral("06/01/2030"));
}

QTEST_MAIN(tst_insurance)
#include "tst_insurance.moc"
