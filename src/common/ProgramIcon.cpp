#include "ProgramIcon.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

#include <memory>

namespace {

constexpr char Svg[] = ":/dimmerling.svg";

class SvgIconEngine : public QIconEngine
{
public:
    // The picture is square: any slot gets the largest square that fits it, as
    // an XEmbed tray's taller slot would otherwise stretch it.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    // Drawn for the painter's device pixels, in the rect actualSize() gives;
    // the SVG is parsed at the first drawing, not at every tray repaint.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        if (!m_renderer)
            m_renderer = std::make_unique<QSvgRenderer>(QLatin1String(Svg));
        m_renderer->render(painter, rect);
    }

    // Qt asks with the size already in device pixels.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize pixels = actualSize(size, mode, state);
        QPixmap &cached = m_pixmaps[pixels.width()];
        if (cached.isNull())
            cached = QPixmap::fromImage(prerendered(pixels.width()));
        if (cached.isNull()) {
            cached = QPixmap(pixels);
            cached.fill(Qt::transparent);
            QPainter painter(&cached);
            paint(&painter, cached.rect(), QIcon::Normal, QIcon::Off);
        }
        return cached;
    }

    // What a window system takes when it needs a list: the sizes rendered
    // at build time (src/CMakeLists.txt) as raw RGBA bytes.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }

    QIconEngine *clone() const override { return new SvgIconEngine; }

private:
    // The sizes every start needs: no SVG, PNG or zlib code is touched.
    static QImage prerendered(int side)
    {
        // Any size not rendered at build time gets an empty image.
        const QResource raw(QStringLiteral(":/dimmerling-%1.rgba").arg(side));
        if (raw.compressionAlgorithm() != QResource::NoCompression || raw.size() != qint64(side) * side * 4)
            return {};
        // The image does not copy the bytes: they are compiled into the program.
        return QImage(raw.data(), side, side, QImage::Format_RGBA8888_Premultiplied);
    }

    QHash<int, QPixmap> m_pixmaps;
    std::unique_ptr<QSvgRenderer> m_renderer;
};

} // namespace

QIcon programIcon()
{
    return QIcon(new SvgIconEngine);
}
