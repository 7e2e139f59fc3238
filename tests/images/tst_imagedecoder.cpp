// The picture decoder: good pictures come out whole, bad ones are refused
// with a reason and neither crash, hang nor allocate without bound.
//
// The files are the shared test data's images/ (bmpsuite, pillow,
// gdk-pixbuf-bad), found through NOOKWELL_TESTDATA; a few are copied into
// tests/samples/images, licences beside them, so one check always runs.
#include "images/ImageDecoder.h"
#include "support/SharedData.h"

#include <QBuffer>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace nw;

Q_DECLARE_METATYPE(nw::ImageLimits)

namespace {

enum Outcome { Decodes, Refused, Either };

// What each file must give; the first matching pattern counts, files that
// match none (licences) are left out. "Either" is for questionable files,
// and for bad ones whose damage Qt reads past into a whole picture of a
// sane size, which is then shown as decoded.
struct Rule {
    const char* pattern; // below images/
    Outcome outcome;
    QSize size;
};

const Rule kRules[] = {
    {"bmpsuite/g/pal8nonsquare.bmp", Decodes, {127, 32}},
    {"bmpsuite/g/pal8w124.bmp", Decodes, {124, 61}},
    {"bmpsuite/g/pal8w125.bmp", Decodes, {125, 62}},
    {"bmpsuite/g/pal8w126.bmp", Decodes, {126, 63}},
    {"bmpsuite/g/*", Decodes, {127, 64}},
    {"bmpsuite/q/*", Either, {}},
    // Wrong size or density fields Qt does not use, a colour index past the
    // palette (drawn with its last colour), runs past the edge (clipped).
    {"bmpsuite/b/badbitssize.bmp", Either, {}},
    {"bmpsuite/b/baddens?.bmp", Either, {}},
    {"bmpsuite/b/badfilesize.bmp", Either, {}},
    {"bmpsuite/b/badrle.bmp", Either, {}},
    {"bmpsuite/b/pal8badindex.bmp", Either, {}},
    {"bmpsuite/b/*", Refused, {}},
    // A compression field icons do not use; a code size above 8 in an
    // otherwise whole 2 × 2 GIF.
    {"gdk-pixbuf-bad/fail-invalid.1.ico", Either, {}},
    {"gdk-pixbuf-bad/fail-overflow-codes.gif", Either, {}},
    {"gdk-pixbuf-bad/fail-*", Refused, {}},
    {"gdk-pixbuf-bad/randomly-modified-*", Either, {}},
    {"pillow/chi.gif", Decodes, {320, 240}},
    {"pillow/hopper.gif", Decodes, {128, 128}},
    {"pillow/hopper.jpg", Decodes, {128, 128}},
    {"pillow/hopper.ico", Decodes, {16, 16}},
    {"pillow/hopper_256x256.ico", Decodes, {256, 256}},
    {"pillow/deerstalker.cur", Decodes, {32, 32}},
    // Junk between the JPEG's markers, which readers are expected to skip.
    {"pillow/junk_jpeg_header.jpg", Decodes, {1024, 768}},
    {"pillow/truncated_jpeg.jpg", Refused, {}},
    {"pillow/decompression_bomb.gif", Refused, {}},
    {"pillow/no_cursors.cur", Refused, {}},
    // The bomb's inner header says 65535 × 65535, Qt reads the 16 × 16 its
    // directory and data hold.
    {"pillow/*.ico", Either, {}},
    {"pillow/*.cur", Either, {}},
    {"pillow/*.gif", Either, {}},
};

int addRows(const QString& root) {
    QStringList paths;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    int added = 0;
    for (const QString& path : paths) {
        const QString name = path.mid(root.size() + 1);
        for (const Rule& rule : kRules) {
            const auto pattern =
                QRegularExpression::fromWildcard(QString::fromLatin1(rule.pattern));
            if (!pattern.match(name).hasMatch())
                continue;
            QTest::newRow(qPrintable(name)) << path << int(rule.outcome) << rule.size;
            ++added;
            break;
        }
    }
    return added;
}

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type) + data;
    out += body;
    QByteArray crc(4, '\0');
    // zlib's CRC-32, as PNG uses it.
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : body) {
        c ^= uchar(byte);
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    qToBigEndian<quint32>(c ^ 0xFFFFFFFFu, crc.data());
    return out + crc;
}

// A PNG whose header declares width × height, with right checksums and no
// pixels: only the size can be wrong with it.
QByteArray pngDeclaring(quint32 width, quint32 height) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 2; // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", {}) +
           chunk("IEND", {});
}

QByteArray png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void checkRefused(const DecodedImage& decoded, const QString& message) {
    QVERIFY2(!decoded.ok(),
             qPrintable(QStringLiteral("decoded as %1").arg(QLatin1String(decoded.format))));
    QVERIFY(decoded.image.isNull());
    QVERIFY(!decoded.error.isEmpty());
    QVERIFY2(decoded.error.contains(message), qPrintable(decoded.error));
}

} // namespace

class tst_imagedecoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownFiles_data();
    void ownFiles() { checkFile(); }
    void sharedFiles_data();
    void sharedFiles() { checkFile(); }
    void inMemory_data();
    void inMemory();
    void notPictureFiles_data();
    void notPictureFiles();
    void largePhotoWithinTheLimits();

private:
    void checkFile();
};

void tst_imagedecoder::ownFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QSize>("size");
    if (addRows(QStringLiteral(NOOKWELL_IMAGE_SAMPLES)) == 0)
        QFAIL("no pictures in " NOOKWELL_IMAGE_SAMPLES);
}

void tst_imagedecoder::sharedFiles_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QSize>("size");
    const QString root = nwtest::sharedData(QStringLiteral("images"));
    NW_REQUIRE_SHARED_DATA(root);
    addRows(root);
}

void tst_imagedecoder::checkFile() {
    QFETCH(QString, path);
    QFETCH(int, outcome);
    QFETCH(QSize, size);
    const DecodedImage decoded = decodeImageFile(path);
    if (outcome == Refused || (outcome == Either && !decoded.ok())) {
        checkRefused(decoded, QString());
        return;
    }
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QVERIFY(decoded.error.isEmpty());
    QCOMPARE(imageFormatOf(path), decoded.format);
    const ImageLimits limits;
    QVERIFY(decoded.image.width() <= limits.maxSide && decoded.image.height() <= limits.maxSide);
    if (outcome == Decodes)
        QCOMPARE(decoded.image.size(), size);
}

void tst_imagedecoder::inMemory_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("hint");
    QTest::addColumn<QSize>("size");      // invalid: refused
    QTest::addColumn<QString>("message"); // part of the reason

    const QByteArray good = png({5, 4});
    QTest::newRow("png") << good << QByteArray() << QSize(5, 4) << QString();
    QTest::newRow("png stored as a jpeg") << good << QByteArray("JPEG") << QSize(5, 4) << QString();
    QTest::newRow("png cut short")
        << good.chopped(20) << QByteArray("PNG") << QSize() << QStringLiteral("damaged");
    QTest::newRow("png of 100000 x 100000")
        << pngDeclaring(100000, 100000) << QByteArray() << QSize()
        << QStringLiteral("too large (100000 \u00d7 100000 pixels)");
    QTest::newRow("png of 20000 x 1") << pngDeclaring(20000, 1) << QByteArray() << QSize()
                                      << QStringLiteral("too large (20000 \u00d7 1 pixels)");
    // Within the side limit both ways, over the pixel limit.
    QTest::newRow("png of 16384 x 16384")
        << pngDeclaring(16384, 16384) << QByteArray() << QSize()
        << QStringLiteral("too large (16384 \u00d7 16384 pixels)");
    QTest::newRow("png of 0 x 5") << pngDeclaring(0, 5) << QByteArray() << QSize()
                                  << QStringLiteral("damaged");
    QTest::newRow("empty") << QByteArray() << QByteArray("PNG") << QSize()
                           << QStringLiteral("empty");
    QTest::newRow("text") << QByteArray("Dear diary,\n") << QByteArray() << QSize()
                          << QStringLiteral("not a picture Nookwell can read");
    // Read by Qt's SVG plugin when it is there, refused either way.
    QTest::newRow("drawing")
        << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>")
        << QByteArray() << QSize() << QStringLiteral("not a picture Nookwell can read");
}

void tst_imagedecoder::inMemory() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, hint);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    const DecodedImage decoded = decodeImage(bytes, hint);
    if (!size.isValid()) {
        checkRefused(decoded, message);
        return;
    }
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), size);
    QCOMPARE(decoded.format, QByteArray("png"));
}

void tst_imagedecoder::notPictureFiles_data() {
    QTest::addColumn<QString>("name"); // in a folder of its own
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<ImageLimits>("limits");
    QTest::addColumn<QString>("message");

    ImageLimits small;
    small.maxBytes = 100;
    QTest::newRow("missing") << QStringLiteral("missing.png") << QByteArray() << ImageLimits()
                             << QStringLiteral("does not exist");
    QTest::newRow("folder") << QString() << QByteArray() << ImageLimits()
                            << QStringLiteral("folder");
    QTest::newRow("empty") << QStringLiteral("empty.png") << QByteArray("") << ImageLimits()
                           << QStringLiteral("empty");
    QTest::newRow("over the byte limit") << QStringLiteral("large.png") << png({40, 40}) << small
                                         << QStringLiteral("too large to open");
    QTest::newRow("over the pixel limit") << QStringLiteral("wide.png") << png({200, 10})
                                          << ImageLimits{100, qint64(100) * 100, qint64(1) << 20}
                                          << QStringLiteral("too large (200 \u00d7 10 pixels)");
    QTest::newRow("within the sides, over the pixels")
        << QStringLiteral("square.png") << png({60, 60})
        << ImageLimits{100, qint64(50) * 50, qint64(1) << 20}
        << QStringLiteral("too large (60 \u00d7 60 pixels)");
}

void tst_imagedecoder::notPictureFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(ImageLimits, limits);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    checkRefused(decodeImageFile(path, limits), message);
}

// 36 megapixels take 144 MB decoded: within our limits, and more than
// Qt's own default ceiling in some versions.
void tst_imagedecoder::largePhotoWithinTheLimits() {
    QByteArray jpeg;
    {
        QImage photo(6000, 6000, QImage::Format_RGB888);
        photo.fill(QColor(40, 120, 200));
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(photo.save(&buffer, "JPEG", 50));
    }
    const DecodedImage decoded = decodeImage(jpeg);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.image.size(), QSize(6000, 6000));
}

QTEST_GUILESS_MAIN(tst_imagedecoder)
#include "tst_imagedecoder.moc"
