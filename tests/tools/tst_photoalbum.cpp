// The photo album: pictures kept byte for byte, shown at their own size
// beside the list and stretched in the editor, written out as BMP; damaged
// and oversized files refused with the reason.
#include "images/ImageDecoder.h"
#include "controls/PictureField.h"
#include "data/Tables.h"
#include "kit/WindowNames.h"
#include "support/SharedData.h"
#include "support/WindowFixture.h"
#include "tools/PhotoFiles.h"
#include "tools/Registration.h"
#include "tools/frmPhotoAlbum.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace nw;
using nwtest::find;
namespace Ph = tbl::PhotoAlbum;

namespace {

// Resolves a picture under images/ of the shared test data; badFilesAreRefusedOrShown_data passes
// an empty name to get that folder and appends subfolder names to it.
QString sample(const QString& name) {
    return nwtest::sharedData(QStringLiteral("images/") + name);
}

// A missing or unreadable file gives an empty array, so a comparison against it fails instead of
// stopping the run.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Four quarters of four colours, as a BMP file's bytes.
QByteArray quarters(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // Integer halves: for a width of 5 the left quarters get 2 columns and the right ones the
    // other 3, so the four fills cover every pixel.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::yellow);
    // Painting is ended before the image is saved, so every fill is in it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Written to memory, so a test can store a picture without any file; RGB32 has no alpha, so
    // the result is fully opaque.
    image.save(&buffer, "BMP");
    return bytes;
}

struct Fixture : nwtest::WindowFixture {
    Fixture() {
        // Registers the tool windows this group provides, so open() can create the album by name.
        registerOtherToolTools(tools);
        owner.show();
    }
    // Stores an entry straight into the logged-in user's data, without the editor, and returns its
    // new id.
    qint64 photo(const QString& title, const QByteArray& bytes, const QString& details = {}) {
        return data.session().data().add(
            Ph::table, {{Ph::Title, title}, {Ph::Details, details}, {Ph::Photo, bytes}});
    }
    frmPhotoAlbum* open() {
        auto* album = WindowFixture::open<frmPhotoAlbum>(windows::frmPhotoAlbum);
        // Waits until the album is on screen, so mouse clicks and grabs act on a painted window.
        if (!QTest::qWaitForWindowExposed(album))
            qFatal("the album was not shown");
        return album;
    }
    // Valid only after open(), which put the album into window.
    frmPhotoAlbum* album() const { return static_cast<frmPhotoAlbum*>(window.get()); }
    QTreeView* list() const { return get<QTreeView>("lstPhotoList"); }
    PictureField* shown() const { return get<PictureField>("picPhoto"); }
    QString details() const { return get<QLabel>("lblDetails")->text(); }
    // The album's commands are actions that are children of the menu mnuPhoto.
    QAction* command(const char* name) const { return find<QAction>(get<QMenu>("mnuPhoto"), name); }
    QStringList titles() const {
        QStringList all;
        // Reads column 0 of each row, top to bottom.
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            all << list()->model()->index(r, 0).data().toString();
        return all;
    }
    // A single click on the entry's row, as a person clicks it.
    void click(qint64 id) {
        // The list keeps each record's id under Qt::UserRole; the row found is clicked at the
        // centre of its visual rectangle.
        for (int r = 0; r < list()->model()->rowCount(); ++r) {
            const QModelIndex index = list()->model()->index(r, 0);
            if (index.data(Qt::UserRole).toLongLong() == id) {
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                                  list()->visualRect(index).center());
                return;
            }
        }
        QFAIL("the entry is not listed");
    }
    // Dereferences what load returns, so the entry must still exist.
    Record stored(qint64 id) const { return *data.session().data().load(Ph::table, id); }
};

void browse(QWidget* editor, const QString& path) {
    nwtest::FileAnswer answer(path);
    find<QPushButton>(editor, "cmdBrowse")->click();
    // Pressing Browse must ask for exactly one file, and that request gets `path` as its answer.
    QCOMPARE(answer.requests.size(), 1);
}

// What a widget shows at `at`, as painted.
QColor painted(QWidget* widget, QPoint at) {
    // grab() renders the widget into a pixmap, so this reads what the widget paints, scaled or cut
    // off, not the stored image.
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

// Every test builds its own Fixture, so each one starts from a fresh data file with nothing in the
// album.
class tst_photoalbum : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filesAreStoredExactlyAndShown_data();
    void filesAreStoredExactlyAndShown();
    void editKeepsOrReplacesThePicture();
    void newEntryNeedsAPictureAndClosingReloads();
    void albumShowsUnscaledEditorStretches();
    void clickShowsDeleteClears();
    void saveAsWritesTheShownPicture_data();
    void saveAsWritesTheShownPicture();
    void saveAsCancelledOrFailed();
    void filesOverTheLimitAreRefused();
    void badFilesAreRefusedOrShown_data();
    void badFilesAreRefusedOrShown();
};

// Each row names a sample file and the pixel size it must decode to.
void tst_photoalbum::filesAreStoredExactlyAndShown_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("BMP") << QStringLiteral("bmpsuite/g/pal8.bmp") << QSize(127, 64);
    QTest::newRow("GIF") << QStringLiteral("pillow/hopper.gif") << QSize(128, 128);
    QTest::newRow("JPEG") << QStringLiteral("pillow/hopper.jpg") << QSize(128, 128);
    QTest::newRow("ICO") << QStringLiteral("pillow/hopper.ico") << QSize(16, 16);
    QTest::newRow("CUR") << QStringLiteral("pillow/deerstalker.cur") << QSize(32, 32);
}

// Adds an entry through the editor, then checks that the stored bytes equal the file's bytes, not
// a re-encoding, and that the entry belongs to the logged-in user.
void tst_photoalbum::filesAreStoredExactlyAndShown() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QString path = sample(file);
    NW_REQUIRE_SHARED_DATA(path);
    Fixture f;
    f.open();
    f.inEditor(0, [&](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("Add Photo"));
        nwtest::FileAnswer answer(path);
        find<QPushButton>(editor, "cmdBrowse")->click();
        // Six kinds of picture to choose from, bitmaps first.
        const QStringList kinds = answer.requests.value(0).filter.split(QStringLiteral(";;"));
        // The file dialog's filter is split on ";;" into the kinds of picture offered.
        QCOMPARE(kinds.size(), 6);
        QCOMPARE(kinds.first(), QStringLiteral("Bitmap Images (*.bmp)"));
        // The chosen path is shown in the platform's native separators.
        QCOMPARE(find<QLineEdit>(editor, "txtPicPath")->text(), QDir::toNativeSeparators(path));
        QCOMPARE(find<PictureField>(editor, "imgPreview")->image().size(), size);
        find<QLineEdit>(editor, "txtTitle")->setText(QStringLiteral("Hopper"));
        find<QPlainTextEdit>(editor, "txtDetails")->setPlainText(QStringLiteral("In the garden"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    const QList<Record> rows = f.data.session().data().list(Ph::table);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(Ph::Photo).toByteArray(), fileBytes(path));
    QCOMPARE(rows.first().value(Ph::UserID).toLongLong(), f.user);
    // The new entry is the selected one, and shown.
    QCOMPARE(f.titles(), QStringList{QStringLiteral("Hopper")});
    QCOMPARE(f.album()->selectedId(), rows.first().id());
    QCOMPARE(f.shown()->image().size(), size);
    QCOMPARE(f.details(), QStringLiteral("In the garden"));
    // Shown from memory, through no scratch file.
    QVERIFY(!QFile::exists(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("temp.xxx"))));
}

// Saving with only the title changed must keep the stored bytes; browsing to another file must
// replace them.
void tst_photoalbum::editKeepsOrReplacesThePicture() {
    Fixture f;
    const QByteArray before = quarters({8, 6});
    const qint64 id = f.photo(QStringLiteral("Beach"), before);
    f.open();
    f.inEditor(id, [](QWidget* editor) {
        // An edited entry starts with no path: its preview comes from the stored bytes.
        QVERIFY(find<QLineEdit>(editor, "txtPicPath")->text().isEmpty());
        QCOMPARE(find<PictureField>(editor, "imgPreview")->image().size(), QSize(8, 6));
        find<QLineEdit>(editor, "txtTitle")->setText(QStringLiteral("Beach, 2003"));
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.stored(id).value(Ph::Photo).toByteArray(), before);
    QCOMPARE(f.stored(id).text(Ph::Title), QStringLiteral("Beach, 2003"));

    // The folder and the file written into it are removed when the test ends.
    QTemporaryDir folder;
    const QString other = folder.filePath(QStringLiteral("other.bmp"));
    QFile out(other);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(quarters({20, 10}));
    out.close();
    f.inEditor(id, [&](QWidget* editor) {
        browse(editor, other);
        find<QPushButton>(editor, "cmdSave")->click();
    });
    QCOMPARE(f.stored(id).value(Ph::Photo).toByteArray(), fileBytes(other));
    // After the save the album shows the replacement picture, 20 by 10.
    QCOMPARE(f.shown()->image().size(), QSize(20, 10));
}

// Saving a new entry without a picture must be refused with a message, leaving the editor and its
// title as they were. Close must then read the album again, so an entry added meanwhile shows up.
void tst_photoalbum::newEntryNeedsAPictureAndClosingReloads() {
    Fixture f;
    f.open();
    // Made before the editor opens, so the expected message is answered here instead of failing
    // the test through the fixture's handler.
    nwtest::MessageAnswers answers;
    f.inEditor(0, [&](QWidget* editor) {
        find<QLineEdit>(editor, "txtTitle")->setText(QStringLiteral("No picture yet"));
        find<QPushButton>(editor, "cmdSave")->click();
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY(answers.texts().first().contains(QStringLiteral("Browse")));
        QVERIFY(editor->isVisible());
        QCOMPARE(find<QLineEdit>(editor, "txtTitle")->text(), QStringLiteral("No picture yet"));
        // Added elsewhere meanwhile: Close reads the album again.
        f.photo(QStringLiteral("From elsewhere"), quarters({4, 4}));
        find<QPushButton>(editor, "cmdClose")->click();
    });
    // One entry only, the one added from outside: the refused save stored nothing.
    QCOMPARE(f.data.session().data().list(Ph::table).size(), 1);
    QCOMPARE(f.titles(), QStringList{QStringLiteral("From elsewhere")});
}

// A 2000 by 40 picture has quarters of 1000 by 20. The album's 900 pixel wide window leaves a 630
// pixel preview, so the whole width shown lies inside the red quarter.
void tst_photoalbum::albumShowsUnscaledEditorStretches() {
    Fixture f;
    // Larger than the album's preview in one direction.
    const QByteArray wide = quarters({2000, 40});
    const qint64 id = f.photo(QStringLiteral("Panorama"), wide);
    f.open();
    f.click(id);
    PictureField* photo = f.shown();
    QCOMPARE(photo->image().size(), QSize(2000, 40));
    // The list takes 30 per cent, the preview the rest; the picture sits
    // over four fifths of the height, the details under it.
    QCOMPARE(f.list()->width(), f.album()->width() * 30 / 100);
    QCOMPARE(photo->mapTo(f.album(), QPoint()).x(), f.list()->width());
    QCOMPARE(photo->width() + f.list()->width(), f.album()->width());
    // A tolerance of one pixel allows for rounding of the four fifths.
    QVERIFY(qAbs(photo->height() - f.list()->height() * 8 / 10) <= 1);
    auto* details = f.get<QLabel>("lblDetails");
    // geometry().bottom() is top + height - 1, so the label starts on the row right below the
    // picture.
    QCOMPARE(details->geometry().top(), photo->geometry().bottom() + 1);
    QCOMPARE(details->width(), photo->width());
    // Unscaled from the top left corner, cut off at the right: only red and
    // green across the top, red and blue down the left side.
    QCOMPARE(painted(photo, {2, 2}), QColor(Qt::red));
    QCOMPARE(painted(photo, {photo->width() - 3, 2}), QColor(Qt::red));
    // Row 30 falls in the blue quarter, rows 20 to 39.
    QCOMPARE(painted(photo, {2, 30}), QColor(Qt::blue));
    // Row 60 lies below the picture's 40 rows, so no blue is painted there.
    QVERIFY(painted(photo, {2, 60}) != QColor(Qt::blue));

    // The editor's preview fills its box with the whole picture.
    f.inEditor(id, [](QWidget* editor) {
        auto* preview = find<PictureField>(editor, "imgPreview");
        const QPoint corner(preview->width() - 3, preview->height() - 3);
        QCOMPARE(painted(preview, {2, 2}), QColor(Qt::red));
        // The bottom right corner shows the yellow quarter only because the whole picture is
        // scaled to the preview's box.
        QCOMPARE(painted(preview, corner), QColor(Qt::yellow));
        find<QPushButton>(editor, "cmdClose")->click();
    });
}

// Lists only the logged-in user's entries, shows the clicked one, and deletes the selected one
// through the menu, clearing the display.
void tst_photoalbum::clickShowsDeleteClears() {
    Fixture f;
    const qint64 one = f.photo(QStringLiteral("One"), quarters({10, 10}), QStringLiteral("first"));
    const qint64 two = f.photo(QStringLiteral("Two"), quarters({30, 20}), QStringLiteral("second"));
    const qint64 bob = UserAccounts(f.data.db()).add(QStringLiteral("Bob"), QStringLiteral("x"));
    // Bob's entry goes in through his own UserData, so it is stored under his id and must not
    // reach Ann's list.
    UserData(f.data.db(), bob)
        .add(Ph::table, {{Ph::Title, QStringLiteral("Bob's")}, {Ph::Photo, quarters({4, 4})}});
    f.open();
    // Only her own.
    QCOMPARE(f.titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    // Nothing shown yet: nothing to save.
    QVERIFY(f.shown()->image().isNull());
    QVERIFY(!f.command("mnuSave")->isEnabled());
    f.click(two);
    QCOMPARE(f.shown()->image().size(), QSize(30, 20));
    QCOMPARE(f.details(), QStringLiteral("second"));
    QVERIFY(f.command("mnuSave")->isEnabled());
    f.click(one);
    QCOMPARE(f.shown()->image().size(), QSize(10, 10));
    QCOMPARE(f.details(), QStringLiteral("first"));
    // Deleting asks nothing: any message box would meet the fixture's failing handler.
    f.command("mnuDelete")->trigger();
    QVERIFY(!f.data.session().data().load(Ph::table, one));
    QCOMPARE(f.titles(), QStringList{QStringLiteral("Two")});
    QVERIFY(f.shown()->image().isNull());
    QVERIFY(f.details().isEmpty());
    QVERIFY(!f.command("mnuSave")->isEnabled());
}

// Samples with see-through pixels are included, to check how BMP's lack of transparency is
// handled.
void tst_photoalbum::saveAsWritesTheShownPicture_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("JPEG") << QStringLiteral("pillow/hopper.jpg");
    QTest::newRow("GIF") << QStringLiteral("pillow/hopper.gif");
    QTest::newRow("BMP") << QStringLiteral("bmpsuite/g/pal8.bmp");
    QTest::newRow("ICO, see-through") << QStringLiteral("pillow/hopper_256x256.ico");
    QTest::newRow("CUR, see-through") << QStringLiteral("pillow/deerstalker.cur");
}

// Saves the shown picture over an existing file through Save As. The BMP read back must match the
// shown image pixel for pixel.
void tst_photoalbum::saveAsWritesTheShownPicture() {
    QFETCH(QString, file);
    const QString path = sample(file);
    NW_REQUIRE_SHARED_DATA(path);
    Fixture f;
    const qint64 id = f.photo(QStringLiteral("Hopper"), fileBytes(path));
    f.open();
    f.click(id);
    const QImage shown = f.shown()->image();
    QVERIFY(!shown.isNull());
    QTemporaryDir folder;
    // A file of that name is replaced.
    const QString target = folder.filePath(QStringLiteral("copy.bmp"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Three bytes that are no picture, so decoding the target later proves the file was replaced.
    old.write("old");
    old.close();
    nwtest::FileAnswer answer(target);
    f.command("mnuSave")->trigger();
    QCOMPARE(answer.requests.size(), 1);
    QCOMPARE(answer.requests.first().kind, FileRequest::Save);
    QCOMPARE(answer.requests.first().filter, QStringLiteral("BMP Files (*.bmp)"));
    // The proposed name is the entry's title with .bmp added.
    QVERIFY(answer.requests.first().proposed.endsWith(QStringLiteral("/Hopper.bmp")));

    // Decoding the written file, rather than trusting the save, checks both its format and its
    // pixels.
    const DecodedImage written = decodeImageFile(target);
    QVERIFY2(written.ok(), qPrintable(written.error));
    QCOMPARE(written.format, QByteArray("bmp"));
    QCOMPARE(written.image.size(), shown.size());
    // The same pixels; what was see-through is white, BMP having no
    // transparency.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor was = shown.pixelColor(x, y);
            const QColor is = written.image.pixelColor(x, y);
            // Only fully opaque and fully clear pixels are compared; partly see-through ones are
            // left unchecked.
            if (was.alpha() == 255)
                QCOMPARE(is.rgb(), was.rgb());
            else if (was.alpha() == 0)
                QCOMPARE(is, QColor(Qt::white));
        }
}

// A title with path characters, a cancelled Save As, and a target folder that is not there.
void tst_photoalbum::saveAsCancelledOrFailed() {
    Fixture f;
    const qint64 id = f.photo(QStringLiteral("a/b: c?"), quarters({4, 4}));
    f.open();
    f.click(id);
    QTemporaryDir folder;
    {
        // An empty path answers the dialog as the user cancelling.
        nwtest::FileAnswer cancel{QString()};
        f.command("mnuSave")->trigger();
        QCOMPARE(cancel.requests.size(), 1);
        // A title is no path: it is proposed as one file name.
        QVERIFY(cancel.requests.first().proposed.endsWith(QStringLiteral("/a_b_ c_.bmp")));
    }
    QVERIFY(QDir(folder.path()).isEmpty());
    // A folder that is not there: the user is told, nothing is left behind.
    nwtest::MessageAnswers answers;
    // The subfolder "gone" was never made, so the write must fail.
    nwtest::FileAnswer nowhere(folder.filePath(QStringLiteral("gone/photo.bmp")));
    f.command("mnuSave")->trigger();
    QCOMPARE(answers.texts().size(), 1);
    QVERIFY(answers.texts().first().contains(QStringLiteral("could not be saved")));
    QVERIFY(QDir(folder.path()).isEmpty());
}

// A file of exactly photos::kMaxFileBytes is taken; one byte more is refused with a message, and
// the picture chosen before stays.
void tst_photoalbum::filesOverTheLimitAreRefused() {
    const QString jpeg = sample(QStringLiteral("pillow/hopper.jpg"));
    NW_REQUIRE_SHARED_DATA(jpeg);
    // A picture padded to the limit, and one byte past it.
    QTemporaryDir folder;
    const auto padded = [&](const QString& name, qint64 size) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // resize() sets the file to exactly `size` bytes after the sample's bytes are copied in.
        if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes(jpeg)) < 0 ||
            !file.resize(size))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    };
    const QString atLimit = padded(QStringLiteral("at.jpg"), photos::kMaxFileBytes);
    const QString over = padded(QStringLiteral("over.jpg"), photos::kMaxFileBytes + 1);
    Fixture f;
    f.open();
    nwtest::MessageAnswers answers;
    f.inEditor(0, [&](QWidget* editor) {
        auto* preview = find<PictureField>(editor, "imgPreview");
        browse(editor, atLimit);
        // The accepted file is held whole: its byte count equals the limit.
        QCOMPARE(preview->bytes().size(), photos::kMaxFileBytes);
        QVERIFY(answers.texts().isEmpty());
        browse(editor, over);
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(answers.texts().first().contains(QStringLiteral("too large")),
                 qPrintable(answers.texts().first()));
        // The picture taken before stays, with its path.
        QCOMPARE(preview->bytes().size(), photos::kMaxFileBytes);
        QCOMPARE(find<QLineEdit>(editor, "txtPicPath")->text(), QDir::toNativeSeparators(atLimit));
        find<QPushButton>(editor, "cmdClose")->click();
    });
}

// One row per file in the four sample folders, license files skipped. Each folder's paths are
// sorted so the rows keep the same order whatever order the directory is listed in.
void tst_photoalbum::badFilesAreRefusedOrShown_data() {
    QTest::addColumn<QString>("path");
    const QString root = sample(QString());
    NW_REQUIRE_SHARED_DATA(root);
    for (const char* folder : {"bmpsuite/b", "bmpsuite/q", "gdk-pixbuf-bad", "pillow"}) {
        QDirIterator it(root + QLatin1String(folder), QDir::Files);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString& path : std::as_const(paths))
            if (!path.endsWith(QStringLiteral("LICENSE")) &&
                !path.endsWith(QStringLiteral("COPYING")))
                QTest::newRow(qPrintable(path.mid(root.size()))) << path;
    }
}

// Chosen in the editor or stored already, a damaged or hostile file is
// either shown whole or refused with the reason; nothing crashes or hangs.
void tst_photoalbum::badFilesAreRefusedOrShown() {
    QFETCH(QString, path);
    const QByteArray bytes = fileBytes(path);
    Fixture f;
    // The file is tried twice: stored directly, then chosen in the editor.
    const qint64 id = f.photo(QStringLiteral("stored"), bytes);
    f.open();
    f.click(id);
    PictureField* photo = f.shown();
    // Exactly one of the two holds: either a decoded picture, or a non-empty problem text and no
    // picture.
    QVERIFY(photo->image().isNull() != photo->problem().isEmpty());
    // Save As is offered only when there is a decoded picture to write.
    QCOMPARE(f.command("mnuSave")->isEnabled(), !photo->image().isNull());

    nwtest::MessageAnswers answers;
    f.inEditor(0, [&](QWidget* editor) {
        auto* preview = find<PictureField>(editor, "imgPreview");
        browse(editor, path);
        // An empty preview means the file was refused: one message naming the path, and no path
        // kept in the field.
        if (preview->bytes().isEmpty()) {
            QCOMPARE(answers.texts().size(), 1);
            QVERIFY(answers.texts().first().contains(QDir::toNativeSeparators(path)));
            QVERIFY(find<QLineEdit>(editor, "txtPicPath")->text().isEmpty());
        } else {
            QVERIFY(answers.texts().isEmpty());
            // Taken: the preview holds the file's exact bytes and a decoded picture.
            QCOMPARE(preview->bytes(), bytes);
            QVERIFY(!preview->image().isNull());
        }
        find<QPushButton>(editor, "cmdClose")->click();
    });
}

// Creates the QApplication the widgets need and runs the slots of tst_photoalbum.
QTEST_MAIN(tst_photoalbum)
#include "tst_photoalbum.moc"
