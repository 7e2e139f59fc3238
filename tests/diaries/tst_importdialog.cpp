// File → Import… as a person uses it: the folder chosen, the question
// about days that have a page, the report, and an open diary that shows
// the imported day.
#include "controls/RichTextBox.h"
#include "diaries/Registration.h"
#include "diaries/frmDailyDiary.h"
#include "diaries/frmImport.h"
#include "diaries/store/DailyDiaryStore.h"
#include "kit/WindowNames.h"
#include "rtf/Rtf.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using namespace nw;

class tst_importdialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsTheChosenFolder();
    void aCancelledImportKeepsTheFolder();
};

namespace {

// Creates the dialog through the tool registry by its window name. If the dialog is not an
// frmImport, qobject_cast gives null, which the caller checks. The unique_ptr deletes the dialog
// when the test ends.
std::unique_ptr<frmImport> openDialog(nwtest::WindowFixture& f) {
    QDialog* dialog = f.tools.createDialog(QLatin1String(windows::frmImport), f.context, &f.owner);
    return std::unique_ptr<frmImport>(qobject_cast<frmImport*>(dialog));
}

// Creates any missing folders before writing. On failure, QVERIFY returns only from this helper.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Turns plain text into RTF the same way a saved page holds it, so a seeded day looks like one the
// diary wrote.
QString rtfOf(const QString& text) {
    QTextDocument doc;
    doc.setPlainText(text);
    return rtf::write(doc);
}

// "(no page)" tells a missing day apart from a page whose text is empty.
QString entryText(const UserData& data, const QDate& day) {
    const std::optional<DayPage> page = DailyDiaryStore(data).page(day);
    return page ? rtf::toPlainText(page->entry) : QStringLiteral("(no page)");
}

// Answers the messages: a question about a day with `clash`, its check
// box ticked as `forAll`; anything else with OK.
struct Answers {
    // Every message is recorded. A request with a check box (checked set) is taken as the question
    // about a day that already has a page. Its box is ticked as forAll and clash is returned,
    // while any other message gets OK. The destructor puts back the previous handler.
    Answers(QMessageBox::StandardButton clash, bool forAll)
        : previous(Dialogs::setMessageHandler([this, clash, forAll](const MessageRequest& r) {
              messages << r;
              if (!r.checked)
                  return QMessageBox::Ok;
              *r.checked = forAll;
              return clash;
          })) {}
    ~Answers() { Dialogs::setMessageHandler(previous); }
    QList<MessageRequest> messages;
    Dialogs::MessageHandler previous;
};

} // namespace

void tst_importdialog::importsTheChosenFolder() {
    nwtest::WindowFixture f;
    registerDiaryTools(f.tools);
    const UserData ann = f.data.session().data();
    for (int day : {1, 3})
        DailyDiaryStore(ann).save(QDate(2026, 12, day), {rtfOf(QStringLiteral("old")), {}, 1});
    const QString folder = f.data.path(QStringLiteral("elsewhere"));
    // Writes, for example, "2026-12-01.md" for day 1: the day is padded to two digits. Day 2 has
    // no page yet.
    for (int day : {1, 2, 3, 12})
        write(QStringLiteral("%1/2026-12-%2.md").arg(folder).arg(day, 2, 10, QLatin1Char('0')),
              "**new**");
    // The diary is open on today's new page.
    auto* diary = f.open<frmDailyDiary>(windows::frmDailyDiary);
    QVERIFY(diary);
    const auto dialog = openDialog(f);
    QVERIFY(dialog);
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

    {
        nwtest::FileAnswer chosen(folder);
        // Alt+B reaches the folder button by its mnemonic, and FileAnswer supplies the folder to
        // the request that follows.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_B, Qt::AltModifier);
        // QTRY waits, since the request can be made from the event loop.
        QTRY_COMPARE(chosen.requests.size(), 1);
        QCOMPARE(chosen.requests.first().kind, FileRequest::Folder);
    }
    auto* txtFolder = nwtest::find<QLineEdit>(dialog.get(), "txtFolder");
    QCOMPARE(txtFolder->text(), QDir::toNativeSeparators(folder));

    // Enter imports; the first day that has a page is asked about, the
    // answer for all of them.
    QSignalSpy told(&f.changes, &RecordChanges::changed);
    // Yes with the box ticked answers for every clashing day. Only two messages should appear: the
    // question for December 1, then the report.
    Answers answers(QMessageBox::Yes, true);
    txtFolder->setFocus();
    QTest::keyClick(txtFolder, Qt::Key_Return);
    QCOMPARE(answers.messages.size(), 2);
    const MessageRequest& clash = answers.messages.first();
    QVERIFY2(clash.text.contains(QStringLiteral("December 1, 2026")), qPrintable(clash.text));
    QCOMPARE(clash.buttons,
             QMessageBox::Yes | QMessageBox::No | QMessageBox::Discard | QMessageBox::Cancel);
    QVERIFY(!clash.checkBox.isEmpty());
    // Days 1, 2, 3 and 12 make the four imported.
    QVERIFY(answers.messages.last().text.contains(QStringLiteral("4 imported")));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    // On a clash with Yes, the new text goes after the old one with a blank line between. The
    // markdown's "**new**" arrives as the plain text "new".
    QCOMPARE(entryText(ann, QDate(2026, 12, 1)), QStringLiteral("old\n\nnew"));
    QCOMPARE(entryText(ann, QDate(2026, 12, 2)), QStringLiteral("new"));
    QCOMPARE(entryText(ann, QDate(2026, 12, 3)), QStringLiteral("old\n\nnew"));
    // The whole import raises one change signal.
    QCOMPARE(told.size(), 1);
    QCOMPARE(diary->findChild<RichTextBox*>(QStringLiteral("rtfDailyDiary"))->toPlainText(),
             QStringLiteral("new"));
}

// Only day 2 has a page. Cancel on its question stops the whole import. Day 1 comes first in the
// folder and has no clash, yet it is not stored either.
void tst_importdialog::aCancelledImportKeepsTheFolder() {
    nwtest::WindowFixture f;
    registerDiaryTools(f.tools);
    const UserData ann = f.data.session().data();
    DailyDiaryStore(ann).save(QDate(2026, 12, 2), {rtfOf(QStringLiteral("old")), {}, 1});
    const QString folder = f.data.path(QStringLiteral("elsewhere"));
    write(folder + QStringLiteral("/2026-12-01.txt"), "one");
    write(folder + QStringLiteral("/2026-12-02.txt"), "two");
    const auto dialog = openDialog(f);
    auto* txtFolder = nwtest::find<QLineEdit>(dialog.get(), "txtFolder");
    txtFolder->setText(folder);
    dialog->show();

    Answers answers(QMessageBox::Cancel, false);
    // Import() returns false, and the dialog stays open with its folder text kept.
    QVERIFY(!dialog->Import());
    QCOMPARE(answers.messages.size(), 2); // the day, then that nothing was imported
    QVERIFY(dialog->isVisible());
    QCOMPARE(txtFolder->text(), folder);
    QCOMPARE(DailyDiaryStore(ann).days(), QList<QDate>{QDate(2026, 12, 2)});
    QCOMPARE(entryText(ann, QDate(2026, 12, 2)), QStringLiteral("old"));
}

QTEST_MAIN(tst_importdialog)
#include "tst_importdialog.moc"
