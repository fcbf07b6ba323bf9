#include "MeterRig.h"
#include "meter/Placement.h"
#include "settings/SettingsFile.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace {

// The two places on a 1280 px work area and after it shrank to 1000 px:
// (right edge * 15 - 5000 twips) / 15, and 255 twips.
constexpr int RightPlace = 947;
constexpr int NarrowRightPlace = 667;
constexpr int LeftPlace = 17;

const QByteArray AllOff = "[PowerMenu]\nMoveMouseOver=0\nEnableSettings=0\nEnableTray=0\n"
                          "HideWhenFull=0\nWarnBelow20=0\nShowPercentage=0\n";
const QByteArray WarnOn = "[PowerMenu]\nWarnBelow20=1\n";
const QByteArray OnMouseOver = "[PowerMenu]\nMoveMouseOver=1\nEnableTray=0\n";
const QByteArray OnClick = "[PowerMenu]\nMoveMouseOver=0\nEnableSettings=1\nEnableTray=0\n";

QColor background(const Meter &meter, const char *label)
{
    return meter.findChild<QLabel *>(QLatin1String(label))->palette().color(QPalette::Window);
}

QList<QMessageBox *> openBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

QString description(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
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
    // Without a work area the meter starts off the screen's left edge.
    void shouldStartOnTopAtTheRightPlace_data()
    {
        QTest::addColumn<bool>("workArea");
        QTest::addColumn<int>("left");
        QTest::newRow("work area") << true << RightPlace;
        QTest::newRow("no work area") << false << -333;
    }

    void shouldStartOnTopAtTheRightPlace()
    {
        QFETCH(bool, workArea);
        QFETCH(int, left);
        MeterRig rig;
        if (!workArea)
            rig.desktop.area.reset();
        Meter &meter = rig.load("[PowerMenu]\nEnableTray=1\n");
        QVERIFY(rig.desktop.topmost.contains(&meter));
        QCOMPARE(meter.geometry(), QRect(left, 2, 257, 17));
        QCOMPARE(rig.label3()->text(), QStringLiteral("Loading..."));
        QCOMPARE(rig.tray.tip, QStringLiteral("Dimmerling"));
        QCOMPARE(rig.tray.icon.cacheKey(), meter.windowIcon().cacheKey());
        QCOMPARE(rig.tray.menu, meter.findChild<QMenu *>(QStringLiteral("MnuMenu")));
    }

    // Each row switches one key on, so that two keys crossed on their way to
    // the window show as a wrong switch.
    void shouldApplyEachKeyOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("on");
        QTest::newRow("all off") << AllOff << QString();
        // Start-up makes a missing file; where and how it does so is the store's rule.
        QTest::newRow("no file: the shipped one")
            << QByteArray() << "MoveMouseOver WarnBelow20 EnableSettings EnableTray ShowPercentage";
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
        content.isNull() ? rig.load() : rig.load(content);
        if (content.isNull()) {
            QFile shipped(QStringLiteral(":/settings.ini"));
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            QCOMPARE(rig.settings(), shipped.readAll());
        }
        QStringList seen{rig.switches()};
        if (rig.mnuSettings()->isEnabled())
            seen << QStringLiteral("EnableSettings");
        if (rig.tray.shown)
            seen << QStringLiteral("EnableTray");
        if (!rig.label3()->isHidden())
            seen << QStringLiteral("ShowPercentage");
        seen.removeAll(QString());
        QCOMPARE(seen.join(QLatin1Char(' ')), on);
    }

    // The bar is 38.2 twips wide a percent, green above 80 and red below 20;
    // alpha is 50 when full and two more per percent lost; readings outside
    // 0..100 (255 is "no battery") count as the nearer end.
    void shouldShowTheReading_data()
    {
        QTest::addColumn<qint16>("reading");
        QTest::addColumn<qint16>("ac");
        QTest::addColumn<int>("bar");
        QTest::addColumn<Colour>("colour");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QString>("description");
        QTest::newRow("full") << qint16(100) << qint16(0) << 255 << Gauge::Green << 50 << "100%, on battery";
        QTest::newRow("81") << qint16(81) << qint16(0) << 206 << Gauge::Green << 88 << "81%, on battery";
        QTest::newRow("80 is not green") << qint16(80) << qint16(1) << 204 << Gauge::Orange << 90
                                         << "80%, on AC power";
        QTest::newRow("20 is not red") << qint16(20) << qint16(0) << 51 << Gauge::Orange << 210
                                       << "20%, on battery";
        QTest::newRow("19") << qint16(19) << qint16(0) << 48 << Gauge::Red << 212 << "19%, on battery";
        QTest::newRow("empty") << qint16(0) << qint16(1) << 0 << Gauge::Red << 250 << "0%, on AC power";
        QTest::newRow("no battery, AC unknown")
            << qint16(255) << qint16(255) << 255 << Gauge::Green << 50 << "100%, on battery";
        QTest::newRow("negative") << qint16(-7) << qint16(0) << 0 << Gauge::Red << 250 << "0%, on battery";
    }

    void shouldShowTheReading()
    {
        QFETCH(qint16, reading);
        QFETCH(qint16, ac);
        QFETCH(int, bar);
        QFETCH(Colour, colour);
        QFETCH(int, opacity);
        QFETCH(QString, description);
        MeterRig rig;
        Meter &meter = rig.load("[PowerMenu]\nEnableTray=1\n");
        rig.tick(reading, ac);
        QCOMPARE(meter.findChild<QLabel *>(QStringLiteral("Label2"))->geometry(), QRect(1, 1, bar, 15));
        QCOMPARE(background(meter, "Label2"), toQColor(colour));
        QCOMPARE(rig.label3()->text(), description.section(QLatin1Char(','), 0, 0));
        const bool onAc = description.endsWith(QLatin1String("AC power"));
        QCOMPARE(background(meter, "Label1"), toQColor(onAc ? Gauge::LightBlue : Gauge::White));
        QCOMPARE(alpha(meter), opacity);
        // This is what a screen reader learns; the label's own text is Qt's to tell.
        QCOMPARE(meter.accessibleName(), QStringLiteral("Battery gauge"));
        QCOMPARE(::description(&meter), description);
    }

    // Outline, bar and percentage lie over each other as the window draws
    // them, and the percentage keeps the designed size, whatever the desktop's.
    void shouldDrawTheGaugeInLayers()
    {
        const QFont desktop = QApplication::font();
        QApplication::setFont(QFont(desktop.family(), 11));
        MeterRig rig;
        Meter &meter = rig.load("[PowerMenu]\nEnableTray=0\n");
        QApplication::setFont(desktop);
        QCOMPARE(rig.label3()->font().pointSizeF(), 8.25);
        QCOMPARE(rig.label3()->font().family(), desktop.family());
        rig.tick(57, 1);
        const QImage image = meter.grab().toImage();
        QCOMPARE(image.pixelColor(5, 8), toQColor(Gauge::Orange));
        QCOMPARE(image.pixelColor(250, 8), toQColor(Gauge::LightBlue));
        QCOMPARE(image.pixelColor(0, 8), meter.palette().color(QPalette::WindowText));
        // The percentage stands in the middle of the bar, in neither fill's colour.
        int textPixels = 0;
        for (int x = 100; x < 157; ++x) {
            for (int y = 3; y < 15; ++y)
                textPixels += image.pixelColor(x, y) != toQColor(Gauge::Orange);
        }
        QVERIFY(textPixels > 20);
    }

    // At ten ticks a second, the same reading again must neither repaint nor
    // send the window's opacity to the X server.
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
        QCOMPARE(description(&meter), QStringLiteral("58%, on AC power"));
    }

    // Each step is a charge read at a tick, "warn", "hide" or "plain" for the
    // settings switched to warning, hiding or neither, or "close" for the user
    // closing the warning. Each tick tells whether the window shows, and
    // whether a warning box came up or the one standing came to the front.
    void shouldWarnOncePerLowEpisodeAndHideOnlyWhenFull_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("outcomes");
        const QString drain = QStringLiteral("25 19 18 19 21 19");
        QTest::newRow("warning on") << WarnOn << drain << "shown, shown warned, shown, shown, shown, shown raised";
        QTest::newRow("warning closed") << WarnOn << "19 close 21 19" << "shown warned, shown, shown warned";
        QTest::newRow("warning off") << AllOff << drain << "shown, shown, shown, shown, shown, shown";
        QTest::newRow("warning switched on during an episode")
            << AllOff << "18 warn 18 17 20 19" << "shown, shown, shown, shown, shown warned";
        QTest::newRow("hiding on") << AllOff << "hide 100 100 99 255" << "hidden, hidden, shown, hidden";
        // Hiding switched off while the window hides shows it again, full or not.
        QTest::newRow("hiding switched off, then on")
            << AllOff << "hide 100 plain 100 50 hide 100" << "hidden, shown, shown, hidden";
    }

    void shouldWarnOncePerLowEpisodeAndHideOnlyWhenFull()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, steps);
        QFETCH(QString, outcomes);
        MeterRig rig;
        Meter &meter = rig.load(settings);
        QStringList seen;
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("close")) {
                rig.prompts.closeBoxes();
                continue;
            }
            if (!step.front().isDigit()) {
                SettingsFile::Values values;
                values.warnBelow20 = step == QLatin1String("warn");
                values.hideWhenFull = step == QLatin1String("hide");
                meter.applySettings(values);
                continue;
            }
            // The user has put any standing box aside, minimized.
            for (const auto &box : rig.prompts.boxes) {
                if (box.window)
                    box.window->setWindowState(Qt::WindowMinimized);
            }
            const auto boxes = rig.prompts.boxes.size();
            rig.tick(qint16(step.toInt()));
            const bool raised = std::any_of(rig.prompts.boxes.begin(), rig.prompts.boxes.end(), [](const auto &box) {
                return box.window && !box.window->isMinimized();
            });
            seen << QLatin1String(meter.isVisible() ? "shown" : "hidden")
                        + QLatin1String(rig.prompts.boxes.size() > boxes ? " warned" : raised ? " raised" : "");
        }
        QCOMPARE(seen.join(QStringLiteral(", ")), outcomes);
        for (const auto &box : rig.prompts.boxes) {
            QCOMPARE(box.text, QStringLiteral("Battery power is below 20%!"));
            QCOMPARE(box.title, QStringLiteral("Warning!"));
            QCOMPARE(box.style, MessageStyle::Critical);
        }
    }

    // The real timer goes on drawing every charge while a real box stands.
    void shouldKeepTickingWhileAWarningStandsOpen()
    {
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
        QTest::keyClick(first.first(), Qt::Key_Return);
        QTRY_VERIFY(openBoxes().isEmpty());
        rig.battery.level = 55;
        QTRY_COMPARE(alpha(meter), 140);
    }

    // Each step is "hover", "left", "middle", "right" (a click) or "drag" (a
    // move with the right button held) over a widget; the row tells where the
    // meter stands after each, and whether a menu opened.
    void shouldAnswerThePointer_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("outcomes");
        QTest::newRow("two clicks go left and back") << OnClick << "left Label3, left Label3" << "left, right";
        QTest::newRow("mouse-over: moving dodges") << OnMouseOver << "hover Label3, left Label3" << "left, right";
        QTest::newRow("click mode: moving and the middle button do not")
            << OnClick << "hover Label3, left Label3, middle Label3" << "right, left, left";
        QTest::newRow("right click: the menu, no dodge") << OnClick << "right Label3" << "right menu";
        QTest::newRow("a hidden text offers nothing")
            << OnMouseOver + "ShowPercentage=0\n" << "hover Label2, left Label2, right Label2, drag Meter"
            << "right, right, right, right menu";
        QTest::newRow("labels keep a drag from the window")
            << OnClick << "drag Label1, drag Label2, drag Label3, drag Meter" << "right, right, right, right menu";
    }

    void shouldAnswerThePointer()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, steps);
        QFETCH(QString, outcomes);
        MeterRig rig;
        Meter &meter = rig.load(settings);
        // The pointer leaves the window first: a hover to where the row before
        // left it would not move it, and Qt would send no move at all.
        QTest::mouseMove(&meter, QPoint(-10, -10));
        QStringList seen;
        for (const QString &step : steps.split(QStringLiteral(", "))) {
            const QString action = step.section(QLatin1Char(' '), 0, 0);
            const QString name = step.section(QLatin1Char(' '), 1);
            QWidget *target = name == meter.objectName() ? &meter : meter.findChild<QWidget *>(name);
            const int menus = rig.prompts.menusShown;
            if (action == QLatin1String("hover"))
                QTest::mouseMove(target, QPoint(100, 5));
            else if (action == QLatin1String("drag"))
                moveOver(target, Qt::RightButton);
            else
                QTest::mouseClick(target, action == QLatin1String("left")    ? Qt::LeftButton
                                          : action == QLatin1String("right") ? Qt::RightButton
                                                                             : Qt::MiddleButton);
            QCOMPARE(meter.y(), 2);
            seen << (meter.x() == LeftPlace ? "left" : meter.x() == RightPlace ? "right" : QString::number(meter.x()))
                        + (rig.prompts.menusShown > menus ? " menu" : "");
        }
        QCOMPARE(seen.join(QStringLiteral(", ")), outcomes);
    }

    void shouldTakeTheMenuKeysOnlyInTheOpenMenu_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("done");
        QTest::newRow("Ctrl+X") << QKeySequence(Qt::CTRL | Qt::Key_X) << QStringLiteral("end");
        QTest::newRow("F11") << QKeySequence(Qt::Key_F11) << QStringLiteral("Settings");
    }

    // The gauge never has the keyboard; the open menu takes its items' keys.
    // The menu runs its own event loop: the meter ticks on inside it.
    void shouldTakeTheMenuKeysOnlyInTheOpenMenu()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, done);
        MeterRig rig;
        rig.useRealPrompts = true;
        Meter &meter = rig.load(OnClick);
        const auto happened = [&] { return rig.log.contains(done) || !windowsNamed(done).isEmpty(); };
        meter.activateWindow();
        QTest::keySequence(&meter, key);
        QVERIFY(!happened());
        rig.startTicking();
        bool tickedWhileOpen = false;
        QTimer::singleShot(0, [&] {
            QWidget *menu = QApplication::activePopupWidget();
            QVERIFY(menu);
            rig.battery.level = 33;
            tickedWhileOpen = QTest::qWaitFor([&] { return rig.label3()->text() == "33%"; });
            QTest::keySequence(menu, key);
            if (QApplication::activePopupWidget())
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        });
        QTest::mouseClick(rig.label3(), Qt::RightButton);
        QTRY_VERIFY(happened());
        QVERIFY(tickedWhileOpen);
        rig.battery.level = 34;
        QTRY_COMPARE(rig.label3()->text(), QStringLiteral("34%"));
        for (QWidget *settings : windowsNamed(QStringLiteral("Settings")))
            settings->close();
    }

    // The commands from outside the gauge open what the menu opens, and are
    // refused where its Settings item is greyed.
    void shouldKeepOneAboutAndMakeSettingsAfreshEachTime()
    {
        using SingleInstance::Command;
        MeterRig rig;
        Meter &meter = rig.load(OnClick);
        for (int showing = 0; showing < 2; ++showing) {
            QCOMPARE(meter.carryOut(Command::About), QByteArray());
            meter.MnuAbout_Click();
            QCOMPARE(windowsNamed(QStringLiteral("About")).size(), 1);
            QPointer<QWidget> about = windowsNamed(QStringLiteral("About")).first();
            QVERIFY(about->isVisible());
            about->close();
            QVERIFY(about && about->isHidden());

            QCOMPARE(meter.carryOut(Command::Settings), QByteArray());
            meter.MnuSettings_Click();
            QCOMPARE(windowsNamed(QStringLiteral("Settings")).size(), 1);
            QPointer<QWidget> settings = windowsNamed(QStringLiteral("Settings")).first();
            settings->close();
            QTRY_VERIFY(!settings);
        }
        meter.applySettings(SettingsFile::Values{});
        QVERIFY(meter.carryOut(Command::Settings).startsWith("Settings is switched off (EnableSettings=0)"));
        QVERIFY(windowsNamed(QStringLiteral("Settings")).isEmpty());
    }

    // Exit from the menu and the window's close both take the icon away first.
    void shouldRemoveTheIconBeforeEnding()
    {
        MeterRig rig;
        Meter &meter = rig.load("[PowerMenu]\nEnableTray=1\n");
        rig.log.clear();
        rig.prompts.menuChoice = QStringLiteral("MnuExit");
        moveOver(&meter, Qt::RightButton);
        QCOMPARE(rig.log, QStringList({"menu", "tray:remove", "end"}));
        QVERIFY(!rig.tray.shown);
        rig.log.clear();
        meter.close();
        QCOMPARE(rig.log, QStringList({"tray:remove", "end"}));
    }

    void shouldKeepTheRuleOfTheTwoPlaces_data();
    void shouldKeepTheRuleOfTheTwoPlaces();
};

void tst_Meter::shouldKeepTheRuleOfTheTwoPlaces_data()
{
    // Steps: "dodge"; "area W" the work area W px wide; "fail" the next query
    // fails; "screens W" the screens change to a work area W px wide; "wm X"
    // someone else moves the window; "settle" the screens have been quiet a
    // moment. Then the window's left edge after each step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("lefts");
    QTest::newRow("anywhere else goes left") << "wm 500, dodge" << QList{500, LeftPlace};
    QTest::newRow("a pixel off the left place is elsewhere") << "dodge, wm 18, dodge" << QList{LeftPlace, 18, LeftPlace};
    QTest::newRow("the next dodge uses a new work area")
        << "dodge, area 1000, dodge" << QList{LeftPlace, LeftPlace, NarrowRightPlace};
    QTest::newRow("a failed query keeps the last edge") << "dodge, fail, dodge" << QList{LeftPlace, LeftPlace, RightPlace};
    QTest::newRow("new screens at the right") << "screens 1000, settle" << QList{NarrowRightPlace, NarrowRightPlace};
    // 320 px less 5000 twips would be x = -13: the work area's left edge instead.
    QTest::newRow("a screen narrower than the places")
        << "screens 320, settle, dodge, dodge" << QList{0, 0, LeftPlace, 0};
    QTest::newRow("new screens at the left") << "dodge, screens 1000, settle" << QList{LeftPlace, LeftPlace, LeftPlace};
    // A window manager moving the gauge off a monitor that went away.
    QTest::newRow("moved while settling, back at the left")
        << "dodge, screens 1000, wm 500, settle" << QList{LeftPlace, LeftPlace, 500, LeftPlace};
    QTest::newRow("moved while settling, back at the right")
        << "screens 1000, wm 17, screens 1000, settle" << QList{NarrowRightPlace, LeftPlace, NarrowRightPlace, NarrowRightPlace};
    QTest::newRow("a dodge while settling goes by where it was put")
        << "screens 1000, wm 17, dodge, settle" << QList{NarrowRightPlace, LeftPlace, LeftPlace, LeftPlace};
    QTest::newRow("settled, a move counts again")
        << "screens 1000, settle, wm 17, dodge" << QList{NarrowRightPlace, NarrowRightPlace, LeftPlace, NarrowRightPlace};
}

void tst_Meter::shouldKeepTheRuleOfTheTwoPlaces()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, lefts);
    FakeDesktop desktop;
    QWidget window;
    Placement placement(desktop, &window);
    auto *settling = placement.findChild<QTimer *>(QStringLiteral("Settling"));
    QVERIFY(settling);
    placement.start();
    QCOMPARE(window.pos(), QPoint(RightPlace, 2));
    const QStringList all = steps.split(QStringLiteral(", "));
    for (int i = 0; i < all.size(); ++i) {
        const QString step = all[i].section(QLatin1Char(' '), 0, 0);
        const int number = all[i].section(QLatin1Char(' '), 1).toInt();
        if (step == QLatin1String("dodge")) {
            placement.Dodge();
        } else if (step == QLatin1String("area") || step == QLatin1String("screens")) {
            desktop.area = QRect(0, 0, number, 800);
        } else if (step == QLatin1String("fail")) {
            desktop.area.reset();
        } else if (step == QLatin1String("wm")) {
            window.move(number, 7);
        } else if (step == QLatin1String("settle")) {
            QVERIFY(settling->isActive());
            // As the single-shot timer does when its time has come.
            settling->stop();
            QVERIFY(QMetaObject::invokeMethod(settling, "timeout"));
        }
        if (step == QLatin1String("screens")) {
            desktop.workAreaChanged();
            QVERIFY(settling->isActive());
        }
        QCOMPARE(window.pos(), QPoint(lefts.value(i), step == QLatin1String("wm") ? 7 : 2));
    }
}

QTEST_MAIN(tst_Meter)
#include "tst_meter.moc"
