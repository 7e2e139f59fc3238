// WWW links: the rating and "Open URL" under the program's address rule.
#include "desktop/Desktop.h"
#include "data/Tables.h"
#include "kit/WindowNames.h"
#include "support/WindowFixture.h"
#include "tools/Registration.h"
#include "tools/frmWWWLink.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace nw;
using nwtest::find;
namespace W = tbl::WWW;

namespace {

struct Fixture : nwtest::WindowFixture {
    Fixture() {
        registerOtherToolTools(tools);
        // Installs a desktop handler that records each URL in opened instead of launching it, and
        // returns true so the window treats the open as successful.
        Desktop::setHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    // The handler captures this, so it is cleared before the fixture is destroyed.
    ~Fixture() override { Desktop::setHandler({}); }
    // Inserts a row named "site" straight into the data and returns its id; the default rating of
    // -1 is the "no rating" value that ratingRoundTrip checks.
    qint64 link(const QString& url, const QVariant& rating = -1) const {
        return data.session().data().add(
            W::table, {{W::Name, QStringLiteral("site")}, {W::URL, url}, {W::Rating, rating}});
    }
    frmWWWLink* open() { return WindowFixture::open<frmWWWLink>(windows::frmWWWLink); }
    // Valid only after open(), since it casts whatever window the fixture holds.
    frmWWWLink* list() const { return static_cast<frmWWWLink*>(window.get()); }
    // Reads display text from the list; column 2 shows the rating name, or an empty string when
    // there is none.
    QString cell(int row, int column) const {
        return get<QAbstractItemView>("lstWWW")->model()->index(row, column).data().toString();
    }
    // Goes through the same selection and menu action a user would.
    void openUrl(qint64 id) {
        list()->selectId(id);
        find<QAction>(get<QMenu>("mnuWWW"), "mnuOpenURL")->trigger();
    }
    QList<QUrl> opened;
};

} // namespace

class tst_wwwlinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ratingRoundTrip();
    void openUrlFollowsTheAddressRule();
};

// Three queued editor answers run in order: save with no rating, set "Good" (stored as 1), then
// clear it with Delete (back to -1).
void tst_wwwlinks::ratingRoundTrip() {
    Fixture f;
    f.open();
    // Saved without a rating: -1, an empty column, nothing chosen again.
    nwtest::ModalAnswers modal;
    modal.then([](QWidget* editor) {
        QCOMPARE(find<QComboBox>(editor, "cboRating")->currentIndex(), -1);
        QTest::keyClicks(find<QLineEdit>(editor, "txtName"), QStringLiteral("Plain"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // Add opens the editor, which the first queued answer fills and saves.
    f.list()->Add();
    QCOMPARE(f.data.session().data().list(W::table).first().value(W::Rating).toInt(), -1);
    QCOMPARE(f.cell(0, 2), QString());
    const qint64 id = f.data.session().data().list(W::table).first().id();
    modal.then([](QWidget* editor) {
        auto* rating = find<QComboBox>(editor, "cboRating");
        QCOMPARE(rating->currentIndex(), -1);
        rating->setCurrentIndex(rating->findText(QStringLiteral("Good")));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    // Selecting the id first makes Edit load that row; the later Edit relies on the selection
    // staying put.
    f.list()->selectId(id);
    f.list()->Edit();
    QCOMPARE(f.data.session().data().load(W::table, id)->value(W::Rating).toInt(), 1);
    QCOMPARE(f.cell(0, 2), QStringLiteral("Good"));
    // Delete takes the rating away again.
    modal.then([](QWidget* editor) {
        auto* rating = find<QComboBox>(editor, "cboRating");
        QCOMPARE(rating->currentText(), QStringLiteral("Good"));
        QTest::keyClick(rating, Qt::Key_Delete);
        QCOMPARE(rating->currentIndex(), -1);
        find<QPushButton>(editor, "cmdSave")->click();
    });
    f.list()->Edit();
    // Confirms every queued answer was used, so no editor was skipped.
    QCOMPARE(modal.answered(), 3);
    QCOMPARE(f.data.session().data().load(W::table, id)->value(W::Rating).toInt(), -1);
}

void tst_wwwlinks::openUrlFollowsTheAddressRule() {
    Fixture f;
    nwtest::MessageAnswers answers;
    const qint64 web = f.link(QStringLiteral("www.example.com/a?b=c"), 0);
    const qint64 local = f.link(QStringLiteral("/usr/bin/xterm"));
    f.open();
    // Nothing selected: nothing opens.
    find<QAction>(f.get<QMenu>("mnuWWW"), "mnuOpenURL")->trigger();
    QVERIFY(f.opened.isEmpty());
    f.openUrl(web);
    QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/a?b=c"))});
    QVERIFY(answers.texts().isEmpty());
    // A local program is never handed to the desktop; the user is told.
    f.openUrl(local);
    // The count stays at 1: the local path never reached the handler.
    QCOMPARE(f.opened.size(), 1);
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY(answers.texts().first().contains(QStringLiteral("/usr/bin/xterm")));
}

QTEST_MAIN(tst_wwwlinks)
#include "tst_wwwlinks.moc"
