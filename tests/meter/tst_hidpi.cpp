#include "Layout.h"
#include "MeterRig.h"
#include "meter/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

// These tests show the meter on the primary of two screens of 2560 x 1600 device
// pixels scaled by QT_SCALE_FACTOR (2 unless the environment says otherwise), the
// primary right of and below the other: everything the design says in pixels
// must hold in device-independent pixels from the primary's corner.
namespace {

double scaleFactor()
{
    return qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
}

QPoint onPrimary(QPoint place)
{
    return QGuiApplication::primaryScreen()->geometry().topLeft() + place;
}

// Returns the right place and, after a dodge, the left place on a plain desktop whose work area is
// the primary's, in device-independent pixels from its corner.
std::pair<QPoint, QPoint> plainPlaces()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    FakeDesktop plain;
    plain.area = primary->availableGeometry().translated(-primary->geometry().topLeft());
    QWidget window;
    auto *placement = new Placement(plain, &window);
    placement->start();
    const QPoint right = window.pos();
    placement->Dodge();
    return {right, window.pos()};
}

// Returns the pixels alone, whatever ratio they were drawn for.
QImage pixels(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace

class tst_HiDpi : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs on the real work area, not the rig's fixed one.
    void init()
    {
        rig = std::make_unique<MeterRig>();
        rig->useRealDesktop = true;
        rig->load("[PowerMenu]\nMoveMouseOver=0\nEnableTray=0\nEnableSettings=1\n");
    }

    void cleanup() { rig.reset(); }

    // Where the places lie is tst_meter's to check; here they must hold on the real desktop, from the
    // primary's corner in device-independent pixels, at any scale. A click near the far corner must
    // hit the text too.
    void shouldKeepTheDesignGeometryAndDodgeInDeviceIndependentPixels()
    {
        Meter &meter = *rig->meter;
        QCOMPARE(meter.devicePixelRatioF(), scaleFactor());
        QCOMPARE(meter.size(), QSize(257, 17));
        QCOMPARE(meter.screen(), QGuiApplication::primaryScreen());
        const auto [right, left] = plainPlaces();
        QCOMPARE(meter.pos(), onPrimary(right));
        QCOMPARE(rig->label3()->geometry(), QRect(0, 2, 257, 17));
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(rig->label3(), Qt::LeftButton, {}, QPoint(250, 15));
            QCOMPARE(meter.pos(), onPrimary(left));
            QTest::mouseClick(rig->label3(), Qt::LeftButton, {}, QPoint(250, 15));
            QCOMPARE(meter.pos(), onPrimary(right));
        }
    }

    void shouldDrawTheWindowAtFullResolution()
    {
        Meter &meter = *rig->meter;
        rig->tick(57);
        const QImage shot = pixels(meter.grab());
        QCOMPARE(shot.size(), QSize(qCeil(257 * scaleFactor()), qCeil(17 * scaleFactor())));
        // The same window drawn at one device pixel per pixel, then blown up,
        // would be blurred or blocky: the percentage must differ from that.
        QImage small(meter.size(), QImage::Format_ARGB32_Premultiplied);
        meter.render(&small);
        QVERIFY(shot != small.scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        QVERIFY(shot != small.scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    void shouldShowTheDialogsWholeWithSharpPictures()
    {
        rig->meter->MnuAbout_Click();
        rig->meter->MnuSettings_Click();
        QWidget *about = windowsNamed(QStringLiteral("About")).value(0);
        QWidget *settings = windowsNamed(QStringLiteral("Settings")).value(0);
        QVERIFY(about && settings);
        for (const QWidget *dialog : {about, settings}) {
            QCOMPARE(Layout::faults(dialog), QString());
            QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(dialog->geometry()));
        }
        QVERIFY(QTest::qWaitForWindowExposed(about));
        for (const char *name : {"Image1", "Image2"}) {
            const auto *label = about->findChild<QLabel *>(name);
            QVERIFY(label);
            // The donate button is a link: its label's text shows the picture.
            const QPixmap picture = label->pixmap().isNull()
                                        ? qvariant_cast<QPixmap>(label->resourceProvider()(QUrl()))
                                        : label->pixmap();
            QCOMPARE(picture.devicePixelRatio(), scaleFactor());
            QCOMPARE(picture.size(), label->size() * scaleFactor());
        }
        settings->close();
        about->hide();
    }

private:
    std::unique_ptr<MeterRig> rig;
};

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QTemporaryFile screens;
    if (!screens.open())
        return 1;
    // The offscreen platform takes the screens in the order of their names: the first is the primary.
    screens.write(R"({"screens": [{"name": "Primary", "x": 2560, "y": 800, "width": 2560, "height": 1600,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
                                  {"name": "Secondary", "x": 0, "y": 0, "width": 2560, "height": 1600,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    QApplication app(argc, argv);
    tst_HiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
