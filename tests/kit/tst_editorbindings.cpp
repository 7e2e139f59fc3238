// The editor's bindings: each kind of field loads a stored value, shows it
// and gives back what is stored, and keeps a value it cannot show.
#include "controls/PictureField.h"
#include "controls/SecretBox.h"
#include "data/Tables.h"
#include "kit/RecordEditor.h"
#include "support/TestMembers.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace nw;
using nwtest::NoteEditor;
using nwtest::NoteList;
using nwtest::PolicyEditor;
using nwtest::PolicyList;

namespace T = tbl::ToDo;
namespace Ph = tbl::PhotoAlbum;
namespace Pw = tbl::Passwords;

namespace {

// A task with a field of every kind, the last four in a frame.
class TaskEditor : public RecordEditor {
public:
    // The order of the add calls is the order the editor shows and tabs through: the tests expect
    // focus to start in txtName and chkHigh, the last field added, to lead straight to cmdSave.
    // The QSize is passed through to RecordEditor unchanged.
    explicit TaskEditor(const ToolContext& context)
        : RecordEditor({"frmAddTask", QStringLiteral("Task"), QSize(7000, 6000)}, T::table,
                       context) {
        addLine("txtName", QStringLiteral("Title :"), T::Name);
        addText("txtDescription", QStringLiteral("Description :"), T::Description);
        // With ComboStores::Index the stored value is the position in this list: choosing "In
        // Progress" stores 1, a stored 2 shows "Completed", and a stored 9 that matches no entry
        // shows no selection (index -1) and is written back as 9.
        addCombo("cboStatus", QStringLiteral("Status :"), T::Status,
                 {QStringLiteral("Not Started"), QStringLiteral("In Progress"),
                  QStringLiteral("Completed")},
                 ComboStores::Index);
        // Fields added between beginFrame and endFrame land inside a QGroupBox named fDue with
        // this title; the tests check that chkHigh is inside it and that the date sits above the
        // time.
        beginFrame("fDue", QStringLiteral("Due"));
        addDate("dtDate", QStringLiteral("Date :"), T::DueDate);
        // The time is a plain QLineEdit whose text is parsed on save and stored as "HH:mm:ss"
        // text. Typed text that is not a time refuses the save, while a stored text it cannot
        // parse, such as "teatime", is shown as it is.
        addTime("txtTime", QStringLiteral("Time :"), T::DueTime);
        // Shown in a QSpinBox limited to 0 through 100, but PercentCompleted is a text column, so
        // 50 is written as "50". A stored "abc" is kept unless the user sets a value.
        addNumber("txtPercent", QStringLiteral("% Done :"), T::PercentCompleted, 0, 100);
        // A ticked box is stored as -1, not 1, and a stored -1 loads as ticked.
        addCheck("chkHigh", QStringLiteral("&High Priority"), T::HighPriority);
        endFrame();
    }
    using RecordEditor::Save;
};

// A title that can be typed freely beside a picture field; it backs the check that picture bytes
// are written back unchanged.
class PhotoEditor : public RecordEditor {
public:
    explicit PhotoEditor(const ToolContext& context)
        : RecordEditor({"frmAddPhoto", QStringLiteral("Photo"), QSize(6000, 5000)}, Ph::table,
                       context) {
        // Being editable, the combo shows a stored title that is not in the list, such as "Beach",
        // and saves whatever edit text it holds, not just the listed entries.
        addEditableCombo("cboTitle", QStringLiteral("Title :"), Ph::Title,
                         {QStringLiteral("Holiday"), QStringLiteral("Family")});
        // The field is a PictureField: it shows the decoded image, reports a problem when the
        // bytes do not decode, and in both cases saves the bytes it was given.
        addPicture("imgPhoto", QStringLiteral("Photo :"), Ph::Photo);
    }
    using RecordEditor::Save;
};

// Only a SecretBox, used to check masking and saving of a password; unlike the other two editors
// it does not bring Save into public view.
class SecretEditor : public RecordEditor {
public:
    explicit SecretEditor(const ToolContext& context)
        : RecordEditor({"frmAddSecret", QStringLiteral("Secret"), QSize(6000, 4000)}, Pw::table,
                       context) {
        addSecret("txtPassword", QStringLiteral("Password :"), Pw::Password);
    }
};

// Encodes a solid red width × height image as PNG in memory, so the stored bytes decode back to
// exactly that size.
QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Fixture : nwtest::WindowFixture {
    // Returns the id of the new row, which the tests pass to RecordEditor::open as text to edit
    // that row.
    qint64 task(const Fields& fields) { return data.session().data().add(T::table, fields); }
    // The load result is dereferenced directly, so this is only called with the id of a row that
    // is known to still exist.
    Record stored(const Table& table, qint64 id) { return *data.session().data().load(table, id); }
};

} // namespace

class tst_editorbindings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newRecordTakesEveryField();
    // Each _data slot fills rows that the slot of the same name below it runs once per row,
    // reading them through QFETCH.
    void storedValuesComeBackAsTheyWere_data();
    void storedValuesComeBackAsTheyWere();
    void typedTimes_data();
    void typedTimes();
    void unreadableValuesAreKeptUntilChanged();
    void nullsStayNullUnlessChanged();
    void anEntryThatCannotBeReadIsNotEdited();
    void modifiedFollowsTheFields();
    void pictureBytesAreKeptExactly();
    void secretIsMaskedUntilShown();
    void keyboardFollowsTheScreen();
    void savingAGoneEntrySaysSo();
    void aChangeMadeElsewhereIsAskedAboutWhereItMeetsTheEdit_data();
    void aChangeMadeElsewhereIsAskedAboutWhereItMeetsTheEdit();
    void editorWithoutButtonsSavesOnEveryWayOut_data();
    void editorWithoutButtonsSavesOnEveryWayOut();
};

void tst_editorbindings::newRecordTakesEveryField() {
    Fixture f;
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    // The callback runs against the editor window while it is shown; the assertions after open()
    // rely on it having finished, and on the window having closed, by the time open() returns.
    modal.then([&](QWidget* w) {
        // A new record: today, no time, the first status, nothing done.
        QCOMPARE(nwtest::find<QDateEdit>(w, "dtDate")->date(), QDate(2026, 12, 12));
        QVERIFY(nwtest::find<QLineEdit>(w, "txtTime")->text().isEmpty());
        QCOMPARE(nwtest::find<QComboBox>(w, "cboStatus")->currentIndex(), 0);
        // The frame holds its fields, in order, under its title.
        auto* frame = nwtest::find<QGroupBox>(w, "fDue");
        QCOMPARE(frame->title(), QStringLiteral("Due"));
        QVERIFY(frame->isAncestorOf(nwtest::find<QCheckBox>(w, "chkHigh")));
        // A smaller y means the date stands above the time inside the frame, which is the order
        // the fields were added in.
        QVERIFY(nwtest::find<QDateEdit>(w, "dtDate")->y() <
                nwtest::find<QLineEdit>(w, "txtTime")->y());
        // Every field is named by its label.
        QCOMPARE(nwtest::find<QSpinBox>(w, "txtPercent")->accessibleName(),
                 QStringLiteral("% Done"));
        QCOMPARE(nwtest::find<QCheckBox>(w, "chkHigh")->accessibleName(),
                 QStringLiteral("High Priority"));
        nwtest::find<QLineEdit>(w, "txtName")->setText(QStringLiteral("Pay the rent"));
        nwtest::find<QPlainTextEdit>(w, "txtDescription")->setPlainText(QStringLiteral("by hand"));
        nwtest::find<QComboBox>(w, "cboStatus")->setCurrentIndex(1);
        nwtest::find<QDateEdit>(w, "dtDate")->setDate(QDate(2027, 1, 31));
        // The time is typed key by key rather than set, so it goes through the same parsing as
        // user input: "10:30 pm" must come out as "22:30:00".
        QTest::keyClicks(nwtest::find<QLineEdit>(w, "txtTime"), QStringLiteral("10:30 pm"));
        nwtest::find<QSpinBox>(w, "txtPercent")->setValue(50);
        nwtest::find<QCheckBox>(w, "chkHigh")->setChecked(true);
        // Clicking Save writes the record, emits saved with the new id and closes the window,
        // which ends open().
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    qint64 saved = 0;
    // saved stays 0 unless the signal fires, which is why the check below treats 0 as no save.
    QObject::connect(&editor, &RecordEditor::saved, &editor, [&](qint64 id) { saved = id; });
    // An empty id opens the editor on a new record rather than loading a stored one.
    editor.open(QString());
    QVERIFY(saved != 0);
    const Record row = f.stored(T::table, saved);
    QCOMPARE(row.text(T::Name), QStringLiteral("Pay the rent"));
    QCOMPARE(row.text(T::Description), QStringLiteral("by hand"));
    QCOMPARE(row.value(T::Status).toInt(), 1);
    // Whatever the picker shows, the date is stored as MM/dd/yyyy text: 31 January 2027 becomes
    // "01/31/2027".
    QCOMPARE(row.text(T::DueDate), QStringLiteral("01/31/2027"));
    QCOMPARE(row.text(T::DueTime), QStringLiteral("22:30:00"));
    QCOMPARE(row.text(T::PercentCompleted), QStringLiteral("50")); // a text column
    QCOMPARE(row.value(T::HighPriority).toInt(), -1);
}

// The stored values are fixed in the test; only the display changes with the locale, so each row
// gives the time and date text the fields must show, such as "10:30:05 PM" and "1/31/27" for
// en_US.
void tst_editorbindings::storedValuesComeBackAsTheyWere_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time"); // shown
    QTest::addColumn<QString>("date"); // shown
    QTest::newRow("en_US") << "en_US"
                           << "10:30:05 PM"
                           << "1/31/27";
    QTest::newRow("de_DE") << "de_DE"
                           << "22:30:05"
                           << "31.01.27";
}

void tst_editorbindings::storedValuesComeBackAsTheyWere() {
    QFETCH(QString, locale);
    QFETCH(QString, time);
    QFETCH(QString, date);
    Fixture f;
    // The scope sets the default locale that the date picker and time field format with, for the
    // rest of this function.
    nwtest::LocaleScope inLocale{QLocale(locale)};
    const Fields fields{{T::Name, QStringLiteral("Call Jo")},
                        {T::Description, QStringLiteral("two\nlines")},
                        {T::Status, 2},
                        {T::DueDate, QStringLiteral("01/31/2027")},
                        {T::DueTime, QStringLiteral("22:30:05")},
                        {T::PercentCompleted, QStringLiteral("75")},
                        {T::HighPriority, -1}};
    const qint64 id = f.task(fields);
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        QCOMPARE(nwtest::find<QLineEdit>(w, "txtName")->text(), QStringLiteral("Call Jo"));
        QCOMPARE(nwtest::find<QComboBox>(w, "cboStatus")->currentText(),
                 QStringLiteral("Completed"));
        QCOMPARE(nwtest::find<QDateEdit>(w, "dtDate")->text(), date);
        QCOMPARE(nwtest::find<QLineEdit>(w, "txtTime")->text(), time);
        QCOMPARE(nwtest::find<QSpinBox>(w, "txtPercent")->value(), 75);
        QVERIFY(nwtest::find<QCheckBox>(w, "chkHigh")->isChecked());
        // Loading the stored values must not count as an edit; otherwise saving right away would
        // look like a change.
        QVERIFY(!static_cast<RecordEditor*>(w)->isModified());
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    editor.open(QString::number(id));
    // Saved unchanged: every value as it was.
    const Record row = f.stored(T::table, id);
    // Comparing as text lets numbers (2, -1) and strings (date, time, percentage) be checked in
    // one loop, so each must come back exactly as it was stored.
    for (const Field& field : fields)
        QCOMPARE(row.value(field.column).toString(), field.value.toString());
}

// A row whose stored value is "<refused>" expects the save to be rejected; in the "no time" row
// the cleared box must read back as an empty text, because a NULL would read as "<null>".
void tst_editorbindings::typedTimes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("hours and minutes") << "10:30"
                                       << "10:30:00";
    QTest::newRow("with seconds") << "10:30:15"
                                  << "10:30:15";
    QTest::newRow("afternoon") << "10:30 PM"
                               << "22:30:00";
    QTest::newRow("24-hour clock") << "22:30"
                                   << "22:30:00";
    QTest::newRow("midnight") << "12:00 AM"
                              << "00:00:00";
    QTest::newRow("no time") << ""
                             << "";
    QTest::newRow("not a time") << "half past"
                                << "<refused>";
    QTest::newRow("out of range") << "25:61"
                                  << "<refused>";
}

void tst_editorbindings::typedTimes() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture f;
    // The row starts at "08:00:00", so a refused save shows up as the old time left in place.
    const qint64 id =
        f.task({{T::Name, QStringLiteral("t")}, {T::DueTime, QStringLiteral("08:00:00")}});
    nwtest::MessageAnswers answers;
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        auto* box = nwtest::find<QLineEdit>(w, "txtTime");
        // Cleared first so the typed text replaces the stored time instead of being appended to
        // it.
        box->clear();
        QTest::keyClicks(box, typed);
        nwtest::find<QPushButton>(w, "cmdSave")->click();
        // After a refused save the editor stays open; closing it through cmdClose ends the modal
        // loop so open() returns.
        if (w->isVisible())
            nwtest::find<QPushButton>(w, "cmdClose")->click();
    });
    editor.open(QString::number(id));
    // value_or turns a NULL into "<null>", so a NULL can never match an expected time.
    const QString now = f.stored(T::table, id).text(T::DueTime).value_or(QStringLiteral("<null>"));
    if (stored == QLatin1String("<refused>")) {
        QCOMPARE(now, QStringLiteral("08:00:00")); // nothing written
        // Every message box is counted, so the refusal must be the only one, and closing the
        // window after it must raise none.
        QCOMPARE(answers.messages.size(), 1);
        QVERIFY(answers.messages.first().text.contains(QStringLiteral("is not a time")));
    } else {
        QCOMPARE(now, stored);
        QVERIFY(answers.messages.isEmpty());
    }
}

// The editor opens on its first field; Tab reaches the buttons last, in the
// order they stand; Enter saves from a one-line field and a focused button
// takes Enter itself.
void tst_editorbindings::keyboardFollowsTheScreen() {
    Fixture f;
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        // Focus is only assigned once the window is active; checking focusWidget any earlier would
        // see nothing.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(QApplication::focusWidget(), nwtest::find<QLineEdit>(w, "txtName"));
        auto* close = nwtest::find<QPushButton>(w, "cmdClose");
        auto* save = nwtest::find<QPushButton>(w, "cmdSave");
        // The buttons come after the last field in the focus chain, and Save before Close, in the
        // order they stand.
        QCOMPARE(nwtest::find<QCheckBox>(w, "chkHigh")->nextInFocusChain(), save);
        QCOMPARE(save->nextInFocusChain(), close);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Typed"));
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Return);
    });
    editor.open(QString());
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("ToDo")), 0);

    TaskEditor again(f.context);
    // then queues a further callback on the same ModalAnswers, for the second editor's window.
    modal.then([&](QWidget* w) {
        auto* name = nwtest::find<QLineEdit>(w, "txtName");
        QTest::keyClicks(name, QStringLiteral("Saved by Enter"));
        // Return from a one-line field acts as Save and closes the editor with the title stored.
        QTest::keyClick(name, Qt::Key_Return);
    });
    again.open(QString());
    // The first editor saved nothing, so the first listed row is the one saved here by Enter.
    QCOMPARE(f.data.session().data().list(T::table).value(0).text(T::Name),
             QStringLiteral("Saved by Enter"));
}

void tst_editorbindings::savingAGoneEntrySaysSo() {
    Fixture f;
    // Discard is the answer given to any message box the test does not script.
    nwtest::MessageAnswers answers(QMessageBox::Discard);
    const qint64 id = f.task({{T::Name, QStringLiteral("soon gone")}});
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        // The row is deleted behind the open editor, so the coming save has no row to write to.
        QVERIFY(f.data.session().data().remove(T::table, id));
        // Nothing changed, nothing to write: still not a success.
        nwtest::find<QPushButton>(w, "cmdSave")->click();
        // The failed save leaves the editor open; closing it by hand ends open().
        QVERIFY(w->isVisible());
        w->close();
    });
    editor.open(QString::number(id));
    // The failure message joins a general line and the reason, separated by a blank line.
    QCOMPARE(answers.texts().value(0),
             QStringLiteral("The entry could not be saved.\n\nThe record was not saved: it no "
                            "longer exists."));
}

// theySameField picks whether the other computer changes Name, the field edited here, or
// Description; answer is the reply to the conflict question: Yes keeps mine, No takes theirs and
// reloads it, Cancel leaves theirs stored and my text shown.
void tst_editorbindings::aChangeMadeElsewhereIsAskedAboutWhereItMeetsTheEdit_data() {
    QTest::addColumn<bool>("theySameField");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("shownName"); // empty: the editor closed
    // Another field changed there: both changes stay, nothing is asked.
    QTest::newRow("other field") << false << int(QMessageBox::Yes) << false
                                 << QStringLiteral("mine") << QString();
    QTest::newRow("keep mine") << true << int(QMessageBox::Yes) << true << QStringLiteral("mine")
                               << QString();
    QTest::newRow("take theirs") << true << int(QMessageBox::No) << true << QStringLiteral("theirs")
                                 << QStringLiteral("theirs");
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << true << QStringLiteral("theirs")
                            << QStringLiteral("mine");
}

void tst_editorbindings::aChangeMadeElsewhereIsAskedAboutWhereItMeetsTheEdit() {
    QFETCH(bool, theySameField);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(QString, storedName);
    QFETCH(QString, shownName);
    Fixture f;
    nwtest::MessageAnswers answers{QMessageBox::Discard};
    const qint64 id = f.task({{T::Name, QStringLiteral("first")}});
    // A second connection writing as the same user, standing for a change made on another computer
    // while this editor is open.
    const auto otherComputer = f.data.anotherComputer();
    const UserData there(*otherComputer, f.data.session().data().userId());
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    QString shown;
    modal.then([&](QWidget* w) {
        auto* name = nwtest::find<QLineEdit>(w, "txtName");
        name->setText(QStringLiteral("mine"));
        // The change elsewhere lands after the local edit but before Save, so Save finds a stored
        // row newer than the one the editor loaded.
        there.save(T::table, id,
                   {{theySameField ? T::Name : T::Description, QStringLiteral("theirs")}});
        nwtest::find<QPushButton>(w, "cmdSave")->click();
        // The editor is still open only when No or Cancel was chosen; the name it then shows tells
        // which value it holds.
        if (w->isVisible()) {
            shown = name->text();
            w->close(); // asked to save again: the fallback answer, no more asking
        }
    });
    // Answers are used in order: the first goes to the conflict question, the second to whatever
    // is asked when the window is closed.
    answers.setNextAnswer(QMessageBox::StandardButton(answer));
    answers.setNextAnswer(QMessageBox::Discard);
    editor.open(QString::number(id));
    // With no message shown, value(0) is an empty string, so startsWith is false and matches asked
    // == false.
    QCOMPARE(answers.texts().value(0).startsWith(
                 QStringLiteral("Changed on another computer since you opened it")),
             asked);
    const Record row = f.stored(T::table, id);
    QCOMPARE(row.text(T::Name), storedName);
    if (!theySameField)
        QCOMPARE(row.text(T::Description), QStringLiteral("theirs"));
    QCOMPARE(shown, shownName);
}

void tst_editorbindings::unreadableValuesAreKeptUntilChanged() {
    Fixture f;
    // What older or damaged rows may hold.
    const Fields odd{{T::Name, QStringLiteral("odd")},
                     {T::Status, 9},
                     {T::DueDate, QStringLiteral("13/45/2002")},
                     {T::DueTime, QStringLiteral("teatime")},
                     {T::PercentCompleted, QStringLiteral("abc")}};
    const qint64 id = f.task(odd);
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        // Shown as nothing (or as stored, for the time), not as a guess.
        QCOMPARE(nwtest::find<QComboBox>(w, "cboStatus")->currentIndex(), -1);
        QCOMPARE(nwtest::find<QDateEdit>(w, "dtDate")->text().trimmed(), QString());
        QCOMPARE(nwtest::find<QLineEdit>(w, "txtTime")->text(), QStringLiteral("teatime"));
        nwtest::find<QLineEdit>(w, "txtName")->setText(QStringLiteral("renamed"));
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    editor.open(QString::number(id));
    Record row = f.stored(T::table, id);
    QCOMPARE(row.text(T::Name), QStringLiteral("renamed"));
    // mid(1) skips the title, the only field changed; each unreadable value must be written back
    // exactly as stored, not replaced by what the fields show.
    for (const Field& field : odd.mid(1))
        QCOMPARE(row.value(field.column).toString(), field.value.toString());

    // Changed by the user, they are written.
    TaskEditor again(f.context);
    // Only status, date and percentage are changed this time; the time field is left alone, so
    // "teatime" must survive this save too.
    modal.then([&](QWidget* w) {
        nwtest::find<QComboBox>(w, "cboStatus")->setCurrentIndex(1);
        nwtest::find<QDateEdit>(w, "dtDate")->setDate(QDate(2002, 12, 31));
        nwtest::find<QSpinBox>(w, "txtPercent")->setValue(10);
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    again.open(QString::number(id));
    row = f.stored(T::table, id);
    QCOMPARE(row.value(T::Status).toInt(), 1);
    QCOMPARE(row.text(T::DueDate), QStringLiteral("12/31/2002"));
    QCOMPARE(row.text(T::PercentCompleted), QStringLiteral("10"));
    QCOMPARE(row.text(T::DueTime), QStringLiteral("teatime"));
}

void tst_editorbindings::nullsStayNullUnlessChanged() {
    Fixture f;
    // Only a title; every other field NULL, and a date the picker cannot show.
    const qint64 id =
        f.task({{T::Name, QStringLiteral("bare")}, {T::DueDate, QStringLiteral("07/04/1700")}});
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        QCOMPARE(nwtest::find<QComboBox>(w, "cboStatus")->currentIndex(), -1);
        nwtest::find<QLineEdit>(w, "txtName")->setText(QStringLiteral("renamed"));
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    editor.open(QString::number(id));
    const Record row = f.stored(T::table, id);
    QCOMPARE(row.text(T::Name), QStringLiteral("renamed"));
    // None of these columns may pick up a value just because its field shows one (index 0, an
    // empty text, 0 %); untouched NULLs stay NULL.
    for (const Column& column : {T::Description, T::Status, T::DueTime, T::PercentCompleted})
        QVERIFY2(row.isNull(column), qPrintable(column.text()));
    QCOMPARE(row.text(T::DueDate), QStringLiteral("07/04/1700"));
}

void tst_editorbindings::anEntryThatCannotBeReadIsNotEdited() {
    Fixture f;
    nwtest::MessageAnswers answers;
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal; // nothing may open
    // No row 4711 was ever added, so loading fails before any window is shown.
    editor.open(QStringLiteral("4711"));
    // answered() counts windows the callbacks ran against; 0 means the editor never opened.
    QCOMPARE(modal.answered(), 0);
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("This entry no longer exists.")});
    QCOMPARE(nwtest::countRows(f.data.db(), QStringLiteral("ToDo")), 0);
}

// isModified compares the fields with the loaded values rather than counting edits, so typing the
// old title back clears it.
void tst_editorbindings::modifiedFollowsTheFields() {
    Fixture f;
    const qint64 id = f.task({{T::Name, QStringLiteral("same")}});
    TaskEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        auto* e = static_cast<RecordEditor*>(w);
        auto* name = nwtest::find<QLineEdit>(w, "txtName");
        QVERIFY(!e->isModified());
        name->setText(QStringLiteral("other"));
        QVERIFY(e->isModified());
        name->setText(QStringLiteral("same")); // typed back: nothing changed
        QVERIFY(!e->isModified());
        nwtest::find<QCheckBox>(w, "chkHigh")->setChecked(true);
        QVERIFY(e->isModified());
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    editor.open(QString::number(id));
    // One callback ran, which shows the editor opened once and closed through Save.
    QCOMPARE(modal.answered(), 1);
}

void tst_editorbindings::pictureBytesAreKeptExactly() {
    Fixture f;
    // A picture with bytes after its end: stored, they come back unchanged.
    const QByteArray bytes = png(3, 2) + QByteArray("trailing");
    const qint64 id = f.data.session().data().add(
        Ph::table, {{Ph::Title, QStringLiteral("Beach")}, {Ph::Photo, bytes}});
    PhotoEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        auto* picture = nwtest::find<PictureField>(w, "imgPhoto");
        QCOMPARE(picture->image().size(), QSize(3, 2));
        QCOMPARE(nwtest::find<QComboBox>(w, "cboTitle")->currentText(), QStringLiteral("Beach"));
        // setEditText puts text not taken from the list into the editable combo; that text is what
        // gets stored.
        nwtest::find<QComboBox>(w, "cboTitle")->setEditText(QStringLiteral("Family"));
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    editor.open(QString::number(id));
    const Record row = f.stored(Ph::table, id);
    QCOMPARE(row.value(Ph::Photo).toByteArray(), bytes);
    QCOMPARE(row.text(Ph::Title), QStringLiteral("Family"));

    // Bytes that are no picture are kept too, with the reason shown.
    const QByteArray junk("not a picture at all");
    // A row with only a photo, made of bytes that do not decode.
    const qint64 other = f.data.session().data().add(Ph::table, {{Ph::Photo, junk}});
    PhotoEditor again(f.context);
    modal.then([&](QWidget* w) {
        auto* picture = nwtest::find<PictureField>(w, "imgPhoto");
        // An undecodable photo gives a null image together with a reason, and saving must still
        // keep its bytes.
        QVERIFY(picture->image().isNull());
        QVERIFY(!picture->problem().isEmpty());
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    again.open(QString::number(other));
    QCOMPARE(f.stored(Ph::table, other).value(Ph::Photo).toByteArray(), junk);
}

void tst_editorbindings::secretIsMaskedUntilShown() {
    Fixture f;
    const qint64 id =
        f.data.session().data().add(Pw::table, {{Pw::Password, QStringLiteral("s3cret")}});
    SecretEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        auto* box = nwtest::find<SecretBox>(w, "txtPassword");
        QCOMPARE(box->lineEdit()->echoMode(), QLineEdit::Password);
        // The mask only changes how the text is drawn; text() still gives the stored value.
        QCOMPARE(box->text(), QStringLiteral("s3cret"));
        QCOMPARE(box->lineEdit()->accessibleName(), QStringLiteral("Password"));
        // The show button toggles between plain and masked echo; two clicks bring the mask back.
        box->showButton()->click();
        QCOMPARE(box->lineEdit()->echoMode(), QLineEdit::Normal);
        box->showButton()->click();
        QCOMPARE(box->lineEdit()->echoMode(), QLineEdit::Password);
        box->setText(QStringLiteral("n3w"));
        nwtest::find<QPushButton>(w, "cmdSave")->click();
    });
    editor.open(QString::number(id));
    QCOMPARE(f.stored(Pw::table, id).text(Pw::Password), QStringLiteral("n3w"));
}

// Each way out runs three ways: a save that works, and a failing save where the "Close anyway?"
// question is answered No (stay) or Yes (close). NoButton marks rows where that question should
// not be asked.
void tst_editorbindings::editorWithoutButtonsSavesOnEveryWayOut_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("answer"); // to "Close anyway?"
    QTest::addColumn<bool>("closed");
    for (const char* way : {"Escape", "window"}) {
        QTest::addRow("%s", way) << way << false << int(QMessageBox::NoButton) << true;
        QTest::addRow("%s, failing, stay", way) << way << true << int(QMessageBox::No) << false;
        QTest::addRow("%s, failing, close", way) << way << true << int(QMessageBox::Yes) << true;
    }
}

void tst_editorbindings::editorWithoutButtonsSavesOnEveryWayOut() {
    QFETCH(QString, way);
    QFETCH(bool, fails);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    Fixture f;
    const qint64 id =
        f.data.session().data().add(tbl::Notes::table, {{tbl::Notes::Note, QStringLiteral("old")}});
    nwtest::MessageAnswers answers;
    // NoteEditor has no Save or Close buttons, so leaving by Escape or by closing the window is
    // what saves.
    NoteEditor editor(f.context);
    nwtest::ModalAnswers modal;
    modal.then([&](QWidget* w) {
        nwtest::find<QPlainTextEdit>(w, "txtNote")->setPlainText(QStringLiteral("typed"));
        if (fails) {
            // Deleting the note makes the save on the way out fail.
            f.data.session().data().remove(tbl::Notes::table, id);
            // Two answers queued in order: Ok to the failure message, then the row's answer to
            // "Close anyway?".
            answers.setNextAnswer(QMessageBox::Ok); // "could not be saved"
            answers.setNextAnswer(QMessageBox::StandardButton(answer));
        }
        if (way == QLatin1String("Escape"))
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        // The editor must be hidden exactly when the row says it closed.
        QCOMPARE(w->isVisible(), !closed);
        if (w->isVisible()) {
            // Still there with the text; now let it go.
            QCOMPARE(nwtest::find<QPlainTextEdit>(w, "txtNote")->toPlainText(),
                     QStringLiteral("typed"));
            // The note is still gone, so closing again fails once more; Ok and Yes let it close
            // this time.
            answers.setNextAnswer(QMessageBox::Ok);
            answers.setNextAnswer(QMessageBox::Yes);
            w->close();
            QVERIFY(!w->isVisible());
        }
    });
    editor.open(QString::number(id));
    // Whatever happened inside, only one editor window was ever shown.
    QCOMPARE(modal.answered(), 1);
    if (fails) {
        QVERIFY(
            answers.texts().contains(QStringLiteral("Close anyway? Your changes will be lost.")));
    } else {
        // On a working save no message is shown at all, and the typed note replaces the old one.
        QVERIFY(answers.messages.isEmpty());
        QCOMPARE(f.stored(tbl::Notes::table, id).text(tbl::Notes::Note), QStringLiteral("typed"));
    }
}

// QTEST_MAIN creates a full QApplication, which the widgets, focus handling and key events above
// need.
QTEST_MAIN(tst_editorbindings)
#include "tst_editorbindings.moc"
