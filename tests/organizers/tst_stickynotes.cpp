// Sticky notes: a pad without buttons that keeps the note however it is
// closed.
#include "data/Tables.h"
#include "kit/Leavable.h"
#include "kit/WindowNames.h"
#include "organizers/Registration.h"
#include "organizers/frmStickyNotes.h"
#include "support/WindowFixture.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace nw;
using nwtest::find;
namespace N = tbl::Notes;

namespace {

// Each test builds its own fixture; the organizer tools are registered so windows::frmStickyNotes
// can be opened by name, and the owner is shown before any window opens.
struct Fixture : nwtest::WindowFixture {
    Fixture() {
        registerOrganizerTools(tools);
        owner.show();
    }
    frmStickyNotes* open() { return WindowFixture::open<frmStickyNotes>(windows::frmStickyNotes); }
    // Casts the fixture's window without a check, so it is only meant for use after open().
    frmStickyNotes* list() const { return static_cast<frmStickyNotes*>(window.get()); }
    // Writes the row straight into the Notes table, past the window, and returns its new id, to
    // seed notes or add one behind the list's back.
    qint64 note(const QString& text) const {
        return data.session().data().add(N::table, {{N::Note, text}});
    }
    // Rows come in ID order, so an edited note keeps its place and a new one comes last; a missing
    // text reads as empty.
    QStringList stored() const {
        QStringList notes;
        for (const Record& r : data.session().data().list(N::table, {{N::ID}}))
            notes << r.text(N::Note).value_or(QString());
        return notes;
    }
    // Column 0 of lstNotes, top to bottom, to be compared with stored().
    QStringList shown() const {
        QStringList texts;
        auto* model = get<QAbstractItemView>("lstNotes")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 0).data().toString();
        return texts;
    }
    // Opens the pad (new: id 0), types `text` over what it holds, leaves it.
    void write(qint64 id, const QString& text, const std::function<void(QWidget*)>& leave) {
        // The handler runs while Add or Edit below has the pad open modally.
        nwtest::ModalAnswers modal;
        modal.then([&](QWidget* pad) {
            QVERIFY(pad->findChildren<QPushButton*>().isEmpty()); // no buttons at all
            auto* box = find<QPlainTextEdit>(pad, "txtNote");
            // Everything is selected so the typed text replaces the note; with nothing to type,
            // Delete clears it instead.
            box->selectAll();
            if (text.isEmpty())
                QTest::keyClick(box, Qt::Key_Delete);
            for (QChar c : text) {
                // A line break goes as a Return key, the way a person starts a new line.
                if (c == QLatin1Char('\n'))
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    QTest::keyClicks(box, QString(c));
            }
            leave(pad);
        });
        // Id 0 adds a note; any other id selects that row and edits it.
        if (id == 0) {
            list()->Add();
        } else {
            list()->selectId(id);
            list()->Edit();
        }
        // Exactly one pad must have come up, or the handler above never ran.
        QCOMPARE(modal.answered(), 1);
    }
};

} // namespace

class tst_stickynotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWayOutSaves_data();
    void everyWayOutSaves();
    void blankAndEmptiedNotes();
};

void tst_stickynotes::everyWayOutSaves_data() {
    QTest::addColumn<int>("way");
    // -1 and -2 are this test's own codes for the close button and Escape; the other rows carry a
    // Leaving value as int.
    QTest::newRow("close button") << -1;
    QTest::newRow("Escape") << -2;
    QTest::newRow("side bar") << int(Leaving::Switch);
    QTest::newRow("Exit Nookwell") << int(Leaving::Exit);
    QTest::newRow("end of the program") << int(Leaving::Quit);
}

void tst_stickynotes::everyWayOutSaves() {
    QFETCH(int, way);
    Fixture f;
    const qint64 id = f.note(QStringLiteral("old"));
    f.open();
    QCOMPARE(f.title(), QStringLiteral(" Sticky Notes"));
    const auto leave = [&](QWidget* pad) {
        if (way == -1)
            pad->close();
        else if (way == -2)
            QTest::keyClick(pad, Qt::Key_Escape);
        else
            QVERIFY(leaveOpenWork(Leaving(way), f.window.get()));
        QVERIFY(!pad->isVisible());
    };
    // The edited note keeps its id, so in stored() it stays ahead of the new one.
    f.write(id, QStringLiteral("Milk, bread"), leave);
    f.write(0, QStringLiteral("A new one"), leave);
    QCOMPARE(f.stored(), QStringList({QStringLiteral("Milk, bread"), QStringLiteral("A new one")}));
    QCOMPARE(f.shown(), f.stored());
}

void tst_stickynotes::blankAndEmptiedNotes() {
    Fixture f;
    const qint64 emptied = f.note(QStringLiteral("to be emptied"));
    const qint64 spaced = f.note(QStringLiteral("to be blanked"));
    f.open();
    const auto close = [](QWidget* pad) { pad->close(); };
    // Emptied, or only spaces left: the note goes.
    f.write(emptied, QString(), close);
    // Three spaces over an existing note count as empty: the row is deleted.
    f.write(spaced, QStringLiteral("   "), close);
    QVERIFY(f.stored().isEmpty());
    QVERIFY(f.shown().isEmpty());
    // A new note left blank makes nothing; line breaks are text, and blanks
    // around text stay.
    f.write(0, QString(), close);
    f.write(0, QStringLiteral("    "), close);
    QVERIFY(f.stored().isEmpty());
    // Two line breaks are not blank, so the note is kept as typed.
    f.write(0, QStringLiteral("\n\n"), close);
    f.write(0, QStringLiteral("  spaced  "), close);
    QCOMPARE(f.stored(), QStringList({QStringLiteral("\n\n"), QStringLiteral("  spaced  ")}));

    // Deleted elsewhere while its pad was open: what was typed is kept as a
    // new note.
    const qint64 gone = f.note(QStringLiteral("soon gone"));
    // The list is read again so selectId() can find the row just added.
    f.list()->LoadNotes();
    f.write(gone, QStringLiteral("still wanted"), [&](QWidget* pad) {
        QVERIFY(f.data.session().data().remove(N::table, gone));
        pad->close();
        QVERIFY(!pad->isVisible());
    });
    // Last by ID: a new row was made, since the old id no longer existed.
    QCOMPARE(f.stored().last(), QStringLiteral("still wanted"));
}

QTEST_MAIN(tst_stickynotes)
#include "tst_stickynotes.moc"
