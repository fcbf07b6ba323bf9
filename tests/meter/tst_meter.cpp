#include "MeterRig.h"
#include "common/Twips.h"
#include "settings/SettingsFile.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace {

const QByteArray AllOff = "[PowerMenu]\nMoveMouseOver=0\nEnableSettings=0\nEnableTray=0\n"
                          "HideWhenFull=0\nWarnBelow20=0\nShowPercentage=0\n";
const QByteArray WarnOn = "[PowerMenu]\nWarnBelow20=1\n";
const QByteArray AllOn = "[PowerMenu]\nEnableTray=1\nEnableSettings=1\n";

QColor background(const Meter &meter, const char *label)
{
    return meter.findChild<QLabel *>(QLatin1String(label))->palette().color(QPalette::Window);
}

// The message boxes on the screen, oldest first.
QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            boxes.prepend(box);
    }
    return boxes;
}

QList<QWidget *> windowsNamed(const char *name)
{
    QList<QWidget *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(name))
            found << top;
    }
    return found;
}

QAccessibleInterface *accessible(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

int alpha(const Meter &meter)
{
    return qRound(meter.windowOpacity() * 255);
}

struct PaintCounter : QObject
{
    explicit PaintCounter(const QList<QWidget *> &widgets)
    {
        for (QWidget *widget : widgets)
            widget->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }

    int count = 0;
};

} // namespace

class tst_Meter : public QObject
{
    Q_OBJECT

private slots:
    void shouldStartOnTopWithoutAFrameAtTheRightPlace()
    {
        MeterRig rig;
        Meter &meter = rig.load(AllOff);
        QVERIFY(rig.desktop.topmost.contains(&meter));
        QVERIFY(meter.windowFlags() & Qt::FramelessWindowHint);
        // 1280 px is 19200 twips; 5000 twips to its left is 946.7 px.
        QCOMPARE(meter.geometry(), QRect(947, 2, 257, 17));
        QCOMPARE(rig.label3()->text(), QStringLiteral("Loading..."));
    }

    // One key on at a time, so that two keys crossed on their way to the
    // window show as a wrong switch.
    void shouldApplyEachKeyOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("on");
        QTest::newRow("all off") << AllOff << QString();
        for (const char *key : {"MoveMouseOver", "HideWhenFull", "WarnBelow20", "EnableSettings", "EnableTray"}) {
            QTest::addRow("only %s", key) << "[PowerMenu]\n" + QByteArray(key) + "=1\n"
                                          << QLatin1String(key) + QStringLiteral(" ShowPercentage");
        }
    }

    void shouldApplyEachKeyOfTheFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, on);
        MeterRig rig;
        rig.load(content);
        QStringList seen;
        if (rig.mnuSettings()->isEnabled())
            seen << QStringLiteral("EnableSettings");
        if (rig.tray.shown)
            seen << QStringLiteral("EnableTray");
        if (!rig.label3()->isHidden())
            seen << QStringLiteral("ShowPercentage");
        seen.prepend(rig.switches());
        seen.removeAll(QString());
        QCOMPARE(seen.join(QLatin1Char(' ')), on);
    }

    // Start-up makes a missing file; where and how is the store's.
    void shouldWriteTheShippedFileWhenNoneExists()
    {
        MeterRig rig;
        rig.load();
        QFile shipped(QStringLiteral(":/settings.ini"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QCOMPARE(rig.settings(), shipped.readAll());
    }

    void shouldStartOffScreenWhenThereIsNoWorkArea()
    {
        MeterRig rig;
        rig.desktop.area.reset();
        Meter &meter = rig.load(AllOff);
        QCOMPARE(meter.x(), -333);
        QCOMPARE(meter.y(), 2);
    }

    // The arithmetic is Gauge's; here, that the meter shows it for the bounded
    // reading, and what a screen reader learns of it.
    void shouldShowTheReading_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<qint16>("reading");
        QTest::addColumn<qint16>("ac");
        QTest::addColumn<Colour>("outline");
        QTest::addColumn<QString>("description");
        QTest::newRow("on battery") << AllOn << qint16(19) << qint16(0) << Gauge::White << "19%, on battery";
        QTest::newRow("on AC") << AllOn << qint16(50) << qint16(1) << Gauge::LightBlue << "50%, on AC power";
        QTest::newRow("no battery, AC unknown")
            << AllOn << qint16(255) << qint16(255) << Gauge::White << "100%, on battery";
        QTest::newRow("percentage not shown") << AllOff << qint16(31) << qint16(1) << Gauge::LightBlue
                                              << "31%, on AC power";
    }

    void shouldShowTheReading()
    {
        QFETCH(QByteArray, settings);
        QFETCH(qint16, reading);
        QFETCH(qint16, ac);
        QFETCH(Colour, outline);
        QFETCH(QString, description);
        MeterRig rig;
        Meter &meter = rig.load(settings);
        rig.tick(reading, ac);
        const qint16 charge = Gauge::bounded(reading);
        const auto *bar = meter.findChild<QLabel *>(QStringLiteral("Label2"));
        QCOMPARE(bar->geometry(), QRect(1, 1, Twips::toPixels(Gauge::barWidth(charge)), 15));
        QCOMPARE(background(meter, "Label2"), toQColor(Gauge::barColour(charge)));
        QCOMPARE(rig.label3()->text(), QString::number(charge) + QLatin1Char('%'));
        QCOMPARE(background(meter, "Label1"), toQColor(outline));
        QCOMPARE(alpha(meter), int(Gauge::opacity(charge)));
        QCOMPARE(accessible(&meter)->text(QAccessible::Name), QStringLiteral("Battery gauge"));
        QCOMPARE(accessible(&meter)->text(QAccessible::Description), description);
        QCOMPARE(accessible(rig.label3())->role(), QAccessible::StaticText);
        QCOMPARE(accessible(rig.label3())->text(QAccessible::Name), rig.label3()->text());
    }

    // Outline, bar and percentage over each other, as the window draws them.
    void shouldDrawTheGaugeInLayers()
    {
        MeterRig rig;
        Meter &meter = rig.load("[PowerMenu]\nEnableTray=0\n");
        rig.tick(57, 1);
        const QImage image = meter.grab().toImage();
        QCOMPARE(image.pixelColor(5, 8), toQColor(Gauge::Orange));
        QCOMPARE(image.pixelColor(250, 8), toQColor(Gauge::LightBlue));
        QCOMPARE(image.pixelColor(0, 8), meter.palette().color(QPalette::WindowText));
        // The percentage in the middle of the bar, in neither fill's colour.
        int textPixels = 0;
        for (int x = 100; x < 157; ++x) {
            for (int y = 3; y < 15; ++y)
                textPixels += image.pixelColor(x, y) != toQColor(Gauge::Orange);
        }
        QVERIFY(textPixels > 20);
    }

    void shouldDrawThePercentageInTheDesignedSize()
    {
        const QFont desktop = QApplication::font();
        QFont large = desktop;
        large.setPointSizeF(11);
        QApplication::setFont(large);
        MeterRig rig;
        rig.load(AllOff);
        QApplication::setFont(desktop);
        QCOMPARE(rig.label3()->font().pointSizeF(), 8.25);
        QCOMPARE(rig.label3()->font().family(), desktop.family());
    }

    // Ten ticks a second: the same reading again must neither repaint nor send
    // the window's opacity to the X server.
    void shouldRedrawAndResendOnlyANewReading()
    {
        MeterRig rig;
        Meter &meter = rig.load("[PowerMenu]\nEnableTray=0\n");
        PaintCounter paints(meter.findChildren<QWidget *>() << &meter);
        rig.tick(57);
        rig.tick(57);
        QTRY_VERIFY(paints.count > 0);
        paints.count = 0;
        // Each tick runs the event loop until the next: the updates the one
        // before asked for are painted by then.
        for (int i = 0; i < 3; ++i)
            rig.tick(57);
        QCOMPARE(paints.count, 0);
        QCOMPARE(rig.desktop.opacitySets, 1);
        rig.tick(58);
        QCOMPARE(rig.desktop.opacitySets, 2);
        paints.count = 0;
        rig.tick(58, 1);
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(accessible(&meter)->text(QAccessible::Description), QStringLiteral("58%, on AC power"));
    }

    // What boxes stand after each charge; the warning may be switched on after
    // the first one.
    void shouldWarnOncePerLowEpisode_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<QList<qint16>>("charges");
        QTest::addColumn<QList<int>>("boxes");
        const QList<qint16> drain = {25, 19, 18, 19, 21, 19};
        QTest::newRow("warning on") << WarnOn << false << drain << QList<int>{0, 1, 1, 1, 1, 2};
        QTest::newRow("warning off") << AllOff << false << drain << QList<int>(6, 0);
        QTest::newRow("switched on during an episode")
            << AllOff << true << QList<qint16>{18, 18, 17, 20, 19} << QList<int>{0, 0, 0, 0, 1};
    }

    void shouldWarnOncePerLowEpisode()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, switchedOn);
        QFETCH(QList<qint16>, charges);
        QFETCH(QList<int>, boxes);
        MeterRig rig;
        Meter &meter = rig.load(settings);
        for (int i = 0; i < charges.size(); ++i) {
            rig.tick(charges[i]);
            if (switchedOn && i == 0) {
                SettingsFile::Values warn;
                warn.warnBelow20 = true;
                meter.applySettings(warn);
            }
            QCOMPARE(rig.prompts.boxes.size(), boxes[i]);
        }
        for (const auto &box : rig.prompts.boxes) {
            QCOMPARE(box.text, QStringLiteral("Battery power is below 20%!"));
            QCOMPARE(box.title, QStringLiteral("Warning!"));
            QCOMPARE(box.style, MessageStyle::Critical);
        }
    }

    void shouldKeepTickingWhileWarningsStandOpen_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("nobody answers: the one box is raised again") << false;
        QTest::newRow("answered before the second 19: a second box") << true;
    }

    // The real timer goes on drawing every charge while a box stands, and at
    // most one warning box stands at a time.
    void shouldKeepTickingWhileWarningsStandOpen()
    {
        QFETCH(bool, answered);
        MeterRig rig;
        rig.useRealPrompts = true;
        Meter &meter = rig.load(WarnOn);
        rig.startTicking();
        for (const qint16 charge : {25, 19, 18, 19, 21}) {
            rig.battery.level = charge;
            QTRY_COMPARE(rig.label3()->text(), QString::number(charge) + QLatin1Char('%'));
        }
        const QList<QMessageBox *> first = openBoxes();
        QCOMPARE(first.size(), 1);
        if (answered) {
            QTest::keyClick(first.first(), Qt::Key_Return);
            QTRY_VERIFY(openBoxes().isEmpty());
        }
        rig.battery.level = 19;
        QTRY_COMPARE(rig.label3()->text(), QStringLiteral("19%"));
        // A few more of the meter's own ticks at 19 %, each free to open a box.
        QSignalSpy ticks(rig.timer1(), &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);
        QCOMPARE(openBoxes().size(), 1);
        if (!answered)
            QCOMPARE(openBoxes(), first);
        QCOMPARE(alpha(meter), 212);
        QTest::keyClick(openBoxes().first(), Qt::Key_Return);
        QTRY_VERIFY(openBoxes().isEmpty());
        rig.battery.level = 55;
        QTRY_COMPARE(rig.label3()->text(), QStringLiteral("55%"));
        QCOMPARE(alpha(meter), 140);
    }

    // The menu runs its own event loop; the check runs from inside it.
    void shouldKeepTickingWhileTheMenuIsOpen()
    {
        MeterRig rig;
        rig.useRealPrompts = true;
        rig.load("[PowerMenu]\nMoveMouseOver=0\n");
        rig.startTicking();
        bool tickedWhileOpen = false;
        QTimer::singleShot(0, [&] {
            QWidget *menu = QApplication::activePopupWidget();
            rig.battery.level = 33;
            tickedWhileOpen = menu && QTest::qWaitFor([&] { return rig.label3()->text() == "33%"; });
            if (menu)
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::mouseClick(rig.label3(), Qt::RightButton);
        QTRY_VERIFY(tickedWhileOpen);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        rig.battery.level = 34;
        QTRY_COMPARE(rig.label3()->text(), QStringLiteral("34%"));
    }

    // Switched off, hiding leaves the window as it is, hidden too.
    void shouldHideOnlyAtFullCharge_data()
    {
        QTest::addColumn<QList<qint16>>("charges");
        QTest::addColumn<QList<bool>>("hiding");
        QTest::addColumn<QList<bool>>("visible");
        QTest::newRow("hiding on") << QList<qint16>{100, 100, 99, 255} << QList<bool>(4, true)
                                   << QList<bool>{false, false, true, false};
        QTest::newRow("switched off, then on") << QList<qint16>{100, 50, 50} << QList<bool>{true, false, true}
                                               << QList<bool>{false, false, true};
    }

    void shouldHideOnlyAtFullCharge()
    {
        QFETCH(QList<qint16>, charges);
        QFETCH(QList<bool>, hiding);
        QFETCH(QList<bool>, visible);
        MeterRig rig;
        Meter &meter = rig.load(AllOff);
        for (int i = 0; i < charges.size(); ++i) {
            SettingsFile::Values values;
            values.hideWhenFull = hiding[i];
            meter.applySettings(values);
            rig.tick(charges[i]);
            QCOMPARE(meter.isVisible(), visible[i]);
        }
    }

    void shouldTakeTheMenuKeysOnlyInTheOpenMenu_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("done");
        QTest::newRow("Ctrl+X") << QKeySequence(Qt::CTRL | Qt::Key_X) << QStringLiteral("end");
        QTest::newRow("F11") << QKeySequence(Qt::Key_F11) << QStringLiteral("Settings");
    }

    // The gauge never has the keyboard; the open menu takes its items' keys.
    void shouldTakeTheMenuKeysOnlyInTheOpenMenu()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, done);
        MeterRig rig;
        rig.useRealPrompts = true;
        Meter &meter = rig.load("[PowerMenu]\nEnableSettings=1\nEnableTray=0\n");
        const auto happened = [&] {
            return rig.log.contains(done) || !windowsNamed(qPrintable(done)).isEmpty();
        };
        meter.activateWindow();
        QTest::keySequence(&meter, key);
        QVERIFY(!happened());
        QTimer::singleShot(0, [&] {
            QWidget *menu = QApplication::activePopupWidget();
            QVERIFY(menu);
            QTest::keySequence(menu, key);
            if (QApplication::activePopupWidget())
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        });
        QTest::mouseClick(rig.label3(), Qt::RightButton);
        QTRY_VERIFY(happened());
        for (QWidget *settings : windowsNamed("Settings"))
            settings->close();
    }

    void shouldKeepOneAboutAndMakeSettingsAfreshEachTime()
    {
        MeterRig rig;
        Meter &meter = rig.load("[PowerMenu]\nEnableSettings=1\nEnableTray=0\n");
        for (int showing = 0; showing < 2; ++showing) {
            meter.MnuAbout_Click();
            meter.MnuAbout_Click();
            QCOMPARE(windowsNamed("About").size(), 1);
            QPointer<QWidget> about = windowsNamed("About").first();
            QVERIFY(about->isVisible());
            about->close();
            QVERIFY(about && about->isHidden());

            meter.MnuSettings_Click();
            meter.MnuSettings_Click();
            QCOMPARE(windowsNamed("Settings").size(), 1);
            QPointer<QWidget> settings = windowsNamed("Settings").first();
            settings->close();
            QTRY_VERIFY(!settings);
        }
    }

    void shouldEndAsExitDoesWhenTheWindowCloses()
    {
        MeterRig rig;
        Meter &meter = rig.load("[PowerMenu]\nEnableTray=1\n");
        rig.log.clear();
        meter.close();
        QCOMPARE(rig.log, QStringList({"tray:remove", "end"}));
    }
};

QTEST_MAIN(tst_Meter)
#include "tst_meter.moc"
