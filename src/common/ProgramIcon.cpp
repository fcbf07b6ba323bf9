#include "ProgramIcon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

#include <memory>

namespace {

// Rendered at build time (src/CMakeLists.txt) as raw RGBA bytes.
constexpr int PrerenderedSizes[] = {16, 32};

// The picture is square: any slot gets the largest square that fits it, as
// an XEmbed tray's taller slot would otherwise stretch it.
QSize square(const QSize &size)
{
    const int side = qMin(size.width(), size.height());
    return {side, side};
}

class SvgIconEngine : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString &file)
        : m_file(file)
    {
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return square(size); }

    // QIcon::paint() hands the rect actualSize() gives; drawn for the
    // painter's device pixels.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        renderer().render(painter, rect);
    }

    // Qt asks with the size already in device pixels.
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize pixels = square(size);
        QPixmap &cached = m_pixmaps[pixels.width()];
        if (cached.isNull())
            cached = QPixmap::fromImage(prerendered(pixels.width()));
        if (cached.isNull())
            cached = QPixmap::fromImage(rendered(pixels));
        return cached;
    }

    // The sizes a window system asks for when it needs a list.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : PrerenderedSizes)
            sizes.append({side, side});
        return sizes;
    }

    QIconEngine *clone() const override { return new SvgIconEngine(m_file); }
    QString key() const override { return QStringLiteral("DimmerlingSvg"); }

private:
    // The sizes every start needs: no SVG, PNG or zlib code is touched.
    static QImage prerendered(int side)
    {
        // Only the sizes rendered at build time have a resource of the
        // right length; any other size gets an empty image back.
        const QResource raw(QStringLiteral(":/dimmerling-%1.rgba").arg(side));
        if (raw.compressionAlgorithm() != QResource::NoCompression || raw.size() != qint64(side) * side * 4)
            return {};
        // The image uses the resource's bytes without copying them, which is
        // safe because they are compiled into the program.
        return QImage(raw.data(), side, side, QImage::Format_RGBA8888_Premultiplied);
    }

    QImage rendered(const QSize &pixels)
    {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer().render(&painter, image.rect());
        return image;
    }

    QSvgRenderer &renderer()
    {
        if (!m_renderer)
            m_renderer = std::make_unique<QSvgRenderer>(m_file);
        return *m_renderer;
    }

    QString m_file;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QHash<int, QPixmap> m_pixmaps;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new SvgIconEngine(QStringLiteral(":/dimmerling.svg")));
}
