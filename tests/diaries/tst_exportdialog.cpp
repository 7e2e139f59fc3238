// File → Export… as a person uses it: the choices, and what a failed,
// refused or finished export leaves of them.
#include "diaries/Registration.h"
#include "diaries/frmExport.h"
#include "diaries/store/DailyDiaryStore.h"
#include "diaries/store/FreeFormStore.h"
#include "kit/WindowNames.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace nw;
using book::Format;
using book::What;

class tst_exportdialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choicesMakeTheRequest();
    void failuresKeepTheChoices();
};

namespace {

std::unique_ptr<frmExport> openDialog(nwtest::WindowFixture& f) {
    registerDiaryTools(f.tools);
    QDialog* dialog = f.tools.createDialog(QLatin1String(windows::frmExport), f.context, &f.owner);
    return std::unique_ptr<frmExport>(qobject_cast<frmExport*>(dialog));
}

} // namespace

void tst_exportdialog::choicesMakeTheRequest() {
    nwtest::WindowFixture f;
    const UserData ann = f.data.session().data();
    DailyDiaryStore(ann).save(QDate(2024, 2, 29), {QStringLiteral("leap"), {}, 1});
    const FreeFormStore freeForm(ann);
    freeForm.addFolder(QStringLiteral("Recipes"));
    const qint64 travel = freeForm.addFolder(QStringLiteral("Travel"));
    const auto dialog = openDialog(f);
    QVERIFY(dialog);
    auto* what = nwtest::find<QComboBox>(dialog.get(), "cboWhat");
    auto* folder = nwtest::find<QComboBox>(dialog.get(), "cboFolder");
    auto* from = nwtest::find<QDateEdit>(dialog.get(), "dtpFrom");
    auto* format = nwtest::find<QComboBox>(dialog.get(), "cboFormat");
    auto* file = nwtest::find<QLineEdit>(dialog.get(), "txtFile");

    // Every day is the first offer; a range starts from the first day
    // written to today.
    auto* allDays = nwtest::find<QCheckBox>(dialog.get(), "chkAllDays");
    book::Request request = dialog->request();
    QCOMPARE(request.what, What::Daily);
    QVERIFY(request.from.isNull() && request.to.isNull());
    QVERIFY(!from->isEnabled());
    allDays->setChecked(false);
    request = dialog->request();
    QCOMPARE(request.from, QDate(2024, 2, 29));
    QCOMPARE(request.to, QDate(2026, 12, 12));
    QVERIFY(!folder->isEnabled());
    QVERIFY(file->text().endsWith(QLatin1String("/Daily Diary.pdf")));

    // A folder of the free-form diary; its days do not apply.
    what->setCurrentIndex(what->findData(int(What::FreeForm)));
    QVERIFY(folder->isEnabled() && !from->isEnabled());
    folder->setCurrentIndex(folder->findText(QStringLiteral("Travel")));
    request = dialog->request();
    QCOMPARE(request.folder, std::optional<qint64>(travel));
    QVERIFY(request.from.isNull() && request.to.isNull());
    folder->setCurrentIndex(0);
    QVERIFY(!dialog->request().folder); // "All Folders"
    what->setCurrentIndex(what->findData(int(What::Daily)));
    QVERIFY(!dialog->request().folder); // a folder chosen before counts no more

    // The file's ending follows the format; a name of the user's own stays.
    format->setCurrentIndex(format->findData(int(Format::Markdown)));
    QVERIFY(file->text().endsWith(QLatin1String("/Daily Diary.md")));
    QCOMPARE(dialog->request().format, Format::Markdown);
    file->setText(QStringLiteral("/tmp/diary.backup"));
    format->setCurrentIndex(format->findData(int(Format::Html)));
    QCOMPARE(file->text(), QStringLiteral("/tmp/diary.backup"));
}

void tst_exportdialog::failuresKeepTheChoices() {
    nwtest::WindowFixture f;
    DailyDiaryStore(f.data.session().data())
        .save(QDate(2026, 12, 1), {QStringLiteral("Snowfall"), {}, 1});
    const auto dialog = openDialog(f);
    auto* from = nwtest::find<QDateEdit>(dialog.get(), "dtpFrom");
    auto* to = nwtest::find<QDateEdit>(dialog.get(), "dtpTo");
    auto* format = nwtest::find<QComboBox>(dialog.get(), "cboFormat");
    auto* file = nwtest::find<QLineEdit>(dialog.get(), "txtFile");
    format->setCurrentIndex(format->findData(int(Format::Text)));
    nwtest::find<QCheckBox>(dialog.get(), "chkAllDays")->setChecked(false);
    dialog->show();

    // A target in a "folder" that is a file: the reason, and every choice kept.
    const QString blocker = f.data.path(QStringLiteral("blocker"));
    QFile(blocker).open(QIODevice::WriteOnly);
    file->setText(blocker + QStringLiteral("/diary.txt"));
    {
        nwtest::MessageAnswers answers;
        QVERIFY(!dialog->Export());
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(answers.messages.first().icon, QMessageBox::Critical);
        QVERIFY2(answers.messages.first().text.contains(QStringLiteral("blocker/diary.txt")),
                 qPrintable(answers.messages.first().text));
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(file->text(), blocker + QStringLiteral("/diary.txt"));
    QCOMPARE(dialog->request().format, Format::Text);

    // Days the wrong way round are refused before anything is written.
    const QString target = f.data.path(QStringLiteral("diary.txt"));
    file->setText(target);
    from->setDate(QDate(2026, 12, 10));
    to->setDate(QDate(2026, 12, 1));
    {
        nwtest::MessageAnswers answers;
        QVERIFY(!dialog->Export());
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(!QFile::exists(target));
    }
    from->setDate(QDate(2026, 12, 1));

    // A file that is there already is replaced only when the user says so.
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("mine");
    }
    {
        nwtest::MessageAnswers answers(QMessageBox::No);
        QVERIFY(!dialog->Export());
        QCOMPARE(answers.messages.first().icon, QMessageBox::Question);
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("mine"));
    }
    {
        nwtest::MessageAnswers answers(QMessageBox::Yes);
        QVERIFY(dialog->Export());
        QCOMPARE(answers.messages.size(), 2); // replace?, then where it went
        QCOMPARE(answers.messages.last().icon, QMessageBox::Information);
        QVERIFY(answers.messages.last().text.contains(target));
    }
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QFile book(target);
    QVERIFY(book.open(QIODevice::ReadOnly));
    QVERIFY(book.readAll().contains("Snowfall"));
}

QTEST_MAIN(tst_exportdialog)
#include "tst_exportdialog.moc"
