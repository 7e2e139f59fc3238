// The photo album with 500 photos of about 2 MB each (a gigabyte of data
// file): opening the window and scrolling its list read titles only, so
// they should cost about what reading 500 titles costs; showing one photo
// costs one read and one decode, whatever the album holds.
// Run: build/bench/bench_photoalbum
#include "data/DataFile.h"
#include "data/Session.h"
#include "tools/frmPhotoAlbum.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>

using namespace nw;

namespace {

namespace Ph = tbl::PhotoAlbum;

constexpr int kPhotos = 500;

// Noise does not compress: a JPEG of it at full quality is about 2 MB.
QByteArray twoMegabyteJpeg() {
    QImage image(1216, 896, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random->generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

} // namespace

class bench_photoalbum : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        session_ =
            std::make_unique<Session>(openDataFile(dir_.filePath(QStringLiteral("data.mdb"))));
        const qint64 user =
            UserAccounts(session_->db()).add(QStringLiteral("Bench"), QStringLiteral("x"));
        session_->logIn(user, QStringLiteral("Bench"));
        const QByteArray photo = twoMegabyteJpeg();
        qInfo("%d photos of %.1f MB", kPhotos, photo.size() / 1048576.0);
        Transaction tx(session_->db());
        for (int i = 0; i < kPhotos; ++i)
            session_->data().add(Ph::table,
                                 {{Ph::Title, QStringLiteral("Photo %1").arg(i)},
                                  {Ph::Details, QStringLiteral("Taken on day %1").arg(i)},
                                  {Ph::Photo, photo}});
        tx.commit();
        context_.emplace(ToolContext{*session_, &owner_, {}});
    }

    // The floor: the titles alone, read as the list reads them.
    void readTitles() {
        QBENCHMARK {
            int rows = 0;
            session_->data().forEach(Ph::table, {Ph::Title}, {}, {},
                                     [&](const Record&) { ++rows; });
            QCOMPARE(rows, kPhotos);
        }
    }

    void openAlbum() {
        QBENCHMARK {
            frmPhotoAlbum album(*context_);
            album.resize(1000, 700);
            album.show();
            QCoreApplication::processEvents();
            QCOMPARE(album.findChild<QTreeView*>()->model()->rowCount(), kPhotos);
        }
    }

    // Page by page from the top to the bottom, each page painted.
    void scrollList() {
        frmPhotoAlbum album(*context_);
        album.resize(1000, 700);
        album.show();
        QVERIFY(QTest::qWaitForWindowExposed(&album));
        QScrollBar* bar = album.findChild<QTreeView*>()->verticalScrollBar();
        QBENCHMARK {
            for (int at = bar->minimum(); at <= bar->maximum(); at += bar->pageStep()) {
                bar->setValue(at);
                album.repaint();
            }
            bar->setValue(bar->minimum());
        }
    }

    // One photo read and decoded, as a click shows it.
    void showOnePhoto() {
        frmPhotoAlbum album(*context_);
        album.resize(1000, 700);
        album.show();
        QVERIFY(QTest::qWaitForWindowExposed(&album));
        auto* model = album.findChild<QTreeView*>()->model();
        int row = 0;
        QBENCHMARK {
            album.selectId(model->index(row, 0).data(Qt::UserRole).toLongLong());
            row = (row + 37) % kPhotos;
            album.repaint();
        }
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Session> session_;
    QWidget owner_;
    // Windows keep a reference to it: made once the session is there.
    std::optional<ToolContext> context_;
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_photoalbum bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_photoalbum.moc"
