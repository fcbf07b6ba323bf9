#include "common/ProgramIcon.h"

#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QTest>

namespace {

// The SVG drawn square, side device pixels, at (left, top) of an image of size.
QImage fromSvg(int side, QSize size = {}, QPointF at = {})
{
    QImage image(size.isEmpty() ? QSize(side, side) : size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(QStringLiteral(":/dimmerling.svg")).render(&painter, QRectF(at, QSizeF(side, side)));
    painter.end();
    return image;
}

QImage pixels(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

class tst_ProgramIcon : public QObject
{
    Q_OBJECT

private slots:
    // Square and drawn for the device pixels in any slot at any scale: the
    // ready-made sizes show the same pixels the SVG gives, in the right
    // byte order; any other size is drawn from the SVG.
    void shouldShowTheSvgSquareAtEverySize_data()
    {
        QTest::addColumn<QSize>("slot");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("side");
        QTest::newRow("ready-made 16") << QSize(16, 16) << 1.0 << 16;
        QTest::newRow("16 at scale 2") << QSize(16, 16) << 2.0 << 32;
        QTest::newRow("drawn 64") << QSize(64, 64) << 1.0 << 64;
        QTest::newRow("XEmbed tray slot") << QSize(22, 28) << 1.0 << 22;
        QTest::newRow("XEmbed tray slot at scale 1.5") << QSize(22, 28) << 1.5 << 33;
        QTest::newRow("wide slot") << QSize(30, 20) << 1.0 << 20;
    }

    void shouldShowTheSvgSquareAtEverySize()
    {
        QFETCH(QSize, slot);
        QFETCH(qreal, scale);
        QFETCH(int, side);
        const QIcon icon = programIcon();
        QCOMPARE(icon.actualSize(slot), QSize(side, side) / scale);
        QCOMPARE(pixels(icon.pixmap(slot, scale)), fromSvg(side));
        // As an XEmbed tray draws it: centred in the slot.
        const QSize device = slot * scale;
        QImage painted(device, QImage::Format_ARGB32_Premultiplied);
        painted.setDevicePixelRatio(scale);
        painted.fill(Qt::transparent);
        QPainter painter(&painted);
        icon.paint(&painter, QRect(QPoint(), slot));
        painter.end();
        painted.setDevicePixelRatio(1.0);
        // Centred on whole pixels of the slot, as QIcon aligns it.
        const int margin = qAbs(slot.width() - slot.height()) / 2;
        const QPointF at = (slot.width() > slot.height() ? QPointF(margin, 0) : QPointF(0, margin)) * scale;
        QCOMPARE(painted, fromSvg(side, device, at));
    }

    // The sizes offered to the window system at start-up must come from
    // the build, uncompressed: drawing them would bring the SVG code back.
    void shouldOfferOnlyReadyMadeSizes()
    {
        const QList<QSize> sizes = programIcon().availableSizes();
        QVERIFY(!sizes.isEmpty());
        for (const QSize &size : sizes) {
            const QResource raw(QStringLiteral(":/dimmerling-%1.rgba").arg(size.width()));
            QVERIFY2(raw.isValid(), qPrintable(raw.fileName()));
            QCOMPARE(raw.compressionAlgorithm(), QResource::NoCompression);
            QCOMPARE(raw.size(), qint64(size.width()) * size.height() * 4);
            const QImage ready(raw.data(), size.width(), size.height(), QImage::Format_RGBA8888_Premultiplied);
            QCOMPARE(ready.convertToFormat(QImage::Format_ARGB32_Premultiplied), fromSvg(size.width()));
        }
    }
};

QTEST_MAIN(tst_ProgramIcon)
#include "tst_programicon.moc"
