/*
 * Turns the program's SVG pictures into icons that are recoloured for the application palette each
 * time they are painted. inkedIcon hands out one shared QIcon per path, backed by an
 * InkedIconEngine. The engine reads its file on first need, passes the bytes through inkedSvg and
 * keeps the renderer until the palette's cache key changes. Pixmap requests paint into a
 * transparent image by the same route.
 */
#include "controls/InkedIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace nw {

namespace {

bool isDark(const QPalette& palette) {
    // A palette counts as dark when its button lightness is below 128, the middle of Qt's 0 to 255
    // range.
    return palette.color(QPalette::Button).lightness() < 128;
}

class InkedIconEngine : public QIconEngine {
public:
    explicit InkedIconEngine(QString path) : path_(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer* svg = rendererFor(QGuiApplication::palette());
        // An unreadable file or invalid SVG draws nothing.
        if (!svg || !svg->isValid())
            return;
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        svg->render(painter, QRectF(rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        return QPixmap::fromImage(std::move(image));
    }

    QIconEngine* clone() const override { return new InkedIconEngine(path_); }
    QString key() const override { return QStringLiteral("nookwell-inked"); }
    // The icon is null when the file is empty or could not be read; calling this triggers the one
    // read.
    bool isNull() override { return source().isEmpty(); }

private:
    const QByteArray& source() {
        if (!read_) {
            read_ = true;
            QFile file(path_);
            if (file.open(QIODevice::ReadOnly))
                source_ = file.readAll();
        }
        return source_;
    }

    QSvgRenderer* rendererFor(const QPalette& palette) {
        // For the same palette as the last paint, the renderer is reused without rewriting the
        // SVG.
        if (renderer_ && palette.cacheKey() == paletteKey_)
            return renderer_.get();
        paletteKey_ = palette.cacheKey();
        const QByteArray inked = inkedSvg(source(), palette);
        // A new palette that yields identical inks, for example one that only changes unrelated
        // colours, keeps the existing renderer.
        if (!renderer_ || inked != inked_) {
            inked_ = inked;
            renderer_ = std::make_unique<QSvgRenderer>(inked_);
        }
        return renderer_.get();
    }

    QString path_;
    bool read_ = false;
    QByteArray source_;
    QByteArray inked_;
    qint64 paletteKey_ = 0;
    std::unique_ptr<QSvgRenderer> renderer_;
};

} // namespace

QByteArray inkedSvg(const QByteArray& svg, const QPalette& palette) {
    QByteArray out = svg;
    const bool dark = isDark(palette);
    // The black ink is replaced on every palette, light or dark; the two blues are swapped only on
    // dark ones.
    out.replace("#1a1a1a", palette.color(QPalette::ButtonText).name().toLatin1());
    if (dark) {
        out.replace("#1f3f78", "#9dbcf2");
        out.replace("#5a6475", "#b4bccb");
    }
    return out;
}

QIcon inkedIcon(const QString& path) {
    // One engine per picture: it reads its file once, however many lists
    // ask for it.
    static QHash<QString, QIcon> made;
    // The cache is static and never emptied; copies of a QIcon share its engine, so each path is
    // read once.
    auto it = made.find(path);
    if (it == made.end())
        it = made.insert(path, QIcon(new InkedIconEngine(path)));
    return *it;
}

} // namespace nw
