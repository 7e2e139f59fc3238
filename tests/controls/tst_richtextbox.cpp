// The rich-text box: what is pasted into it is what the next save keeps.
#include "rtf/RtfTestUtil.h"
#include "controls/RichTextBox.h"
#include "rtf/Rtf.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace nw;
using rtftest::dataUrl;
using rtftest::describe;
using rtftest::images;

namespace {

// Every pixel is opaque and differs from the others (red grows by 50 per column, green by 60 per
// row), so a decoded copy compares equal only if no pixel changed; pasted pictures made from it
// are expected to show as 5x4.
QImage testImage() {
    QImage image(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgba(50 * x, 60 * y, 90, 255));
    return image;
}

// The QBuffer writes straight into png, so once save() returns the array holds the whole PNG file.
// It feeds the "image/png" format and, cut short, the damaged-picture test.
QByteArray pngBytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The page as the next time it is opened: saved and read again.
QString reopened(const RichTextBox& box) {
    // The fresh box gets only the RTF text, so anything kept in the first box's document but not
    // written by rtf() is missing from this description.
    RichTextBox again;
    again.setRtf(box.rtf());
    return describe(*again.document());
}

} // namespace

class tst_richtextbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedTextComesBack();
    void paste_data();
    void paste();
    void refusedPictureIsExplained_data();
    void refusedPictureIsExplained();
    void acceptsOnlyWhatItCanStore();
    void copyBetweenPagesKeepsPicturesItCannotDraw();
    void tooMuchAtOnceIsRefused();
};

// The colour table's entry 1 is (255, 0, 0). \qc centres the first paragraph, and \b\cf1 makes "b"
// bold and red. \pard returns the second paragraph to default alignment, which shows as "l".
void tst_richtextbox::storedTextComesBack() {
    RichTextBox box;
    box.setRtf(QStringLiteral(
        "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\qc a{\\b\\cf1 b}\\par\\pard c}"));
    QCOMPARE(describe(*box.document()), QStringLiteral("c []a[b fg=#ff0000]b | l []c"));
    QCOMPARE(reopened(box), describe(*box.document()));
    // Loading is not an edit: setRtf must leave nothing for undo to step back into.
    QVERIFY(!box.document()->isUndoAvailable());
    // Input that is not RTF shows as its plain text, yet rtf() still writes RTF for it.
    box.setRtf(QStringLiteral("Type today's Contents Here"));
    QCOMPARE(box.toPlainText(), QStringLiteral("Type today's Contents Here"));
    QVERIFY(rtf::isRtf(box.rtf()));
}

// Each row names a clipboard payload built in paste() and the description expected once it lands
// between the "<" and ">" of the box.
void tst_richtextbox::paste_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("html")
        << QStringLiteral("html")
        << QStringLiteral("l []<[b]bold[] x2 [fg=#ff0000]red | l []A | l []B | l {img 5x4}[]>");
    // A picture that names a device is not read: it would fill the memory.
    QTest::newRow("html linking a device")
        << QStringLiteral("html device") << QStringLiteral("l []<[b]bold[]>");
    QTest::newRow("picture") << QStringLiteral("image") << QStringLiteral("l []<{img 5x4}[]>");
    // The HTML only points at a remote picture, which is not fetched; the 5x4 picture has to come
    // from the image data offered beside it.
    QTest::newRow("picture with html that only links to it")
        << QStringLiteral("linked image") << QStringLiteral("l []<{img 5x4}[]>");
    QTest::newRow("picture bytes from another program")
        << QStringLiteral("png") << QStringLiteral("l []<{img 5x4}[]>");
    QTest::newRow("picture file") << QStringLiteral("file") << QStringLiteral("l []<{img 5x4}[]>");
    QTest::newRow("rtf") << QStringLiteral("rtf") << QStringLiteral("l []<[i]slanted | c []mid>");
    QTest::newRow("plain text") << QStringLiteral("text")
                                << QStringLiteral("l []<plain | l []text>");
}

void tst_richtextbox::paste() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Allocated with new because QClipboard::setMimeData takes ownership of the object.
    auto* mime = new QMimeData;
    if (kind == QLatin1String("html")) {
        mime->setHtml(
            QStringLiteral("<b>bold</b> x<sup>2</sup> <span style='color:#ff0000'>red</span>"
                           "<table><tr><td>A</td><td>B</td></tr></table><img src='%1'>")
                .arg(dataUrl(testImage())));
        // Plain text is offered too, so the expected formatting proves the HTML was chosen over
        // it.
        mime->setText(QStringLiteral("bold x2 red A B"));
    } else if (kind == QLatin1String("html device")) {
        mime->setHtml(QStringLiteral("<b>bold</b><img src='file:///dev/zero'>"));
    } else if (kind == QLatin1String("image")) {
        mime->setImageData(testImage());
    } else if (kind == QLatin1String("png")) {
        // Raw PNG bytes under their MIME type, with no setImageData, as other programs offer them.
        mime->setData(QStringLiteral("image/png"), pngBytes(testImage()));
    } else if (kind == QLatin1String("linked image")) {
        mime->setHtml(QStringLiteral("<img src='https://example.invalid/picture.png'>"));
        mime->setImageData(testImage());
    } else if (kind == QLatin1String("file")) {
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(testImage().save(path));
        // Only a file URL is offered, so the box has to load the picture from disk; dir keeps the
        // file until the test ends.
        mime->setUrls({QUrl::fromLocalFile(path)});
    } else if (kind == QLatin1String("rtf")) {
        // The expected result, an italic "slanted" and a centred "mid", shows the RTF was chosen
        // over the plain text.
        mime->setData(QStringLiteral("text/rtf"), "{\\rtf1{\\i slanted}\\par\\qc mid\\par}");
        mime->setText(QStringLiteral("slanted mid"));
    } else {
        mime->setText(QStringLiteral("plain\ntext"));
    }
    QApplication::clipboard()->setMimeData(mime);

    RichTextBox box;
    // With the cursor at 1, between "<" and ">", every expected description shows the pasted
    // content wrapped by the two marks.
    box.setRtf(QStringLiteral("<>"));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(1);
    box.setTextCursor(cursor);
    box.paste();
    QCOMPARE(describe(*box.document()), expected);
    // findLosses must report nothing, so everything pasted can be written to RTF.
    QCOMPARE(rtf::findLosses(*box.document()), rtf::Losses());
    // Nothing pasted vanishes at the next save.
    QCOMPARE(reopened(box), expected);
    // For picture rows the pixels read back from the saved RTF must equal testImage(), not just
    // its 5x4 size.
    if (expected.contains(QLatin1String("{img"))) {
        RichTextBox again;
        again.setRtf(box.rtf());
        QCOMPARE(images(*again.document()), QList<QImage>{testImage()});
    }
    // One undo takes the paste back.
    box.undo();
    QCOMPARE(box.toPlainText(), QStringLiteral("<>"));
}

// A damaged file's message is prefixed with its quoted name, while damaged bytes get the bare
// message.
void tst_richtextbox::refusedPictureIsExplained_data() {
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("picture bytes") << false << QStringLiteral("The picture is damaged.");
    QTest::newRow("picture file") << true
                                  << QStringLiteral("\u201ccut.png\u201d: The picture is damaged.");
}

void tst_richtextbox::refusedPictureIsExplained() {
    QFETCH(bool, asFile);
    QFETCH(QString, message);
    // Dropping the last 10 bytes of a valid PNG leaves data that cannot be decoded.
    const QByteArray cut = pngBytes(testImage()).chopped(10);
    QTemporaryDir dir;
    QMimeData mime;
    if (asFile) {
        const QString path = dir.filePath(QStringLiteral("cut.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cut);
        file.close();
        mime.setUrls({QUrl::fromLocalFile(path)});
    } else {
        mime.setData(QStringLiteral("image/png"), cut);
    }
    nwtest::MessageAnswers answers;
    RichTextBox box;
    // The format is accepted up front; the damage shows only on insertion, which then adds no
    // picture and reports it.
    QVERIFY(box.canInsertFromMimeData(&mime));
    box.insertFromMimeData(&mime);
    QVERIFY(rtftest::images(*box.document()).isEmpty());
    // QTRY_COMPARE polls, since the message may appear after insertFromMimeData returns.
    QTRY_COMPARE(answers.texts(), QStringList{message});
}

// Unknown types are refused, and each listed format is accepted even with the placeholder content
// "x", so the check depends on the format alone. Image data is accepted too.
void tst_richtextbox::acceptsOnlyWhatItCanStore() {
    RichTextBox box;
    QMimeData unknown;
    unknown.setData(QStringLiteral("application/x-something"), "data");
    QVERIFY(!box.canInsertFromMimeData(&unknown));
    for (const char* format :
         {"text/rtf", "application/rtf", "text/html", "text/plain", "image/png"}) {
        QMimeData data;
        data.setData(QLatin1String(format), "x");
        QVERIFY2(box.canInsertFromMimeData(&data), format);
    }
    QMimeData picture;
    picture.setImageData(testImage());
    QVERIFY(box.canInsertFromMimeData(&picture));
}

void tst_richtextbox::copyBetweenPagesKeepsPicturesItCannotDraw() {
    // \picwgoal and \pichgoal ask for 300 by 150 twips, which at 15 twips to a pixel is the 20x10
    // picture the paste is expected to show.
    const QByteArray metafile = "{\\pict\\wmetafile8\\picwgoal300\\pichgoal150 0100090000}";
    RichTextBox from;
    from.setRtf(QStringLiteral("{\\rtf1 a") + QLatin1String(metafile) + QStringLiteral("{\\b b}}"));
    from.selectAll();
    // The copy goes through the system clipboard, and the second box pastes from there.
    from.copy();
    RichTextBox to;
    to.paste();
    QCOMPARE(describe(*to.document()), QStringLiteral("l []a{img 20x10}[b]b"));
    // The metafile's bytes reach the second box's RTF unchanged, so a picture it cannot draw is
    // still saved.
    QVERIFY(to.rtf().toLatin1().contains(metafile));
}

void tst_richtextbox::tooMuchAtOnceIsRefused() {
    nwtest::MessageAnswers messages;
    for (const bool asRtf : {false, true}) {
        // Cleared before each round so that each round's single message is counted on its own.
        messages.messages.clear();
        auto* mime = new QMimeData;
        // One byte over kMaxPaste; the RTF round adds a header around it, so both forms exceed the
        // limit.
        QByteArray text(RichTextBox::kMaxPaste + 1, 'a');
        if (asRtf)
            mime->setData(QStringLiteral("text/rtf"), "{\\rtf1 " + text + '}');
        else
            mime->setText(QString::fromLatin1(text));
        QApplication::clipboard()->setMimeData(mime);
        RichTextBox box;
        box.setRtf(QStringLiteral("kept"));
        box.paste();
        // A refused paste leaves the earlier text exactly as it was.
        QCOMPARE(box.toPlainText(), QStringLiteral("kept"));
        QTRY_COMPARE(messages.messages.size(), 1);
        // The message states the limit in megabytes.
        QVERIFY(messages.messages.first().text.contains(QStringLiteral("20 MB")));
    }
}

QTEST_MAIN(tst_richtextbox)
#include "tst_richtextbox.moc"
