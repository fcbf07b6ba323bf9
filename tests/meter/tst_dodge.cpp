/*
 * Checks how the meter window dodges the pointer and answers the mouse, through MeterRig. Each
 * test loads an INI text with rig.load, which returns the Meter. It then sends synthetic mouse
 * events to the percentage label (label3) or to the window. Finally it reads back the window
 * position, rig.prompts.menusShown, the tray state or rig.log. RightPlace and LeftPlace are the
 * two x positions a dodge switches between, each at y 2.
 */
#include "MeterRig.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace {

// Worked: 1280 * 15 = 19200, less 5000 is 14200 twips, and 14200 / 15 = 946.67, which the meter
// shows as 947.
constexpr int RightPlace = 947; // (1280 px * 15 - 5000) / 15
// 255 / 15 = 17 exactly, so this place has no rounding.
constexpr int LeftPlace = 17;   // 255 twips

// The tray is on here and off in OnClick, which is the difference the data rows of
// shouldRemoveTheIconBeforeEnding rely on.
const QByteArray OnMouseOver = "[PowerMenu]\nMoveMouseOver=1\nEnableSettings=1\nEnableTray=1\n";
const QByteArray OnClick = "[PowerMenu]\nMoveMouseOver=0\nEnableSettings=1\nEnableTray=0\n";

// A left click on the percentage: the dodge in either mode.
void dodge(MeterRig &rig)
{
    QTest::mouseClick(rig.label3(), Qt::LeftButton);
}

// Sends a move with the right button held straight to target; the tests expect it to open the menu
// only when the meter window itself receives it.
void rightButtonMove(QWidget *target)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    // Delivered synchronously, so menusShown can be compared on the very next line.
    QApplication::sendEvent(target, &move);
}

} // namespace

class tst_Dodge : public QObject
{
    Q_OBJECT

private slots:
    void shouldReturnToTheRightPlaceAfterTwoDodges();
    void shouldDodgeOnPointerMovementInMouseOverMode();
    void shouldIgnoreMovementButDodgeOnClickInClickMode();
    void shouldOpenTheMenuOnRightClickWithoutDodging();
    void shouldOfferNothingFromAHiddenText();
    void shouldKeepLabelEventsFromTheWindow();
    void shouldShowTheProgramNameInTheTray();
    void shouldRemoveTheIconBeforeEnding_data();
    void shouldRemoveTheIconBeforeEnding();
    void shouldOfferEachMenuItemWithItsKey();
};

// Two dodges make a round trip: left, then back to the start, with y and size unchanged.
void tst_Dodge::shouldReturnToTheRightPlaceAfterTwoDodges()
{
    MeterRig rig;
    Meter &meter = rig.load(OnMouseOver);
    QCOMPARE(meter.x(), RightPlace);
    dodge(rig);
    QCOMPARE(meter.pos(), QPoint(LeftPlace, 2));
    dodge(rig);
    QCOMPARE(meter.pos(), QPoint(RightPlace, 2));
    QCOMPARE(meter.size(), QSize(257, 17));
}

void tst_Dodge::shouldDodgeOnPointerMovementInMouseOverMode()
{
    MeterRig rig;
    Meter &meter = rig.load(OnMouseOver);
    // A plain move with no button is enough to dodge in mouse-over mode; the click after it shows
    // that clicking still dodges there too.
    QTest::mouseMove(rig.label3(), QPoint(100, 5));
    QCOMPARE(meter.x(), LeftPlace);
    QTest::mouseClick(rig.label3(), Qt::LeftButton);
    QCOMPARE(meter.x(), RightPlace);
}

void tst_Dodge::shouldIgnoreMovementButDodgeOnClickInClickMode()
{
    MeterRig rig;
    Meter &meter = rig.load(OnClick);
    // Two moves to different points, so Qt has at least one real move to deliver; neither may
    // dodge in click mode.
    QTest::mouseMove(rig.label3(), QPoint(100, 5));
    QTest::mouseMove(rig.label3(), QPoint(120, 6));
    QCOMPARE(meter.x(), RightPlace);
    QTest::mouseClick(rig.label3(), Qt::LeftButton);
    QCOMPARE(meter.x(), LeftPlace);
    // The middle button neither dodges nor opens the menu, so menusShown stays 0.
    QTest::mouseClick(rig.label3(), Qt::MiddleButton);
    QCOMPARE(meter.x(), LeftPlace);
    QCOMPARE(rig.prompts.menusShown, 0);
}

void tst_Dodge::shouldOpenTheMenuOnRightClickWithoutDodging()
{
    MeterRig rig;
    Meter &meter = rig.load(OnClick);
    QTest::mouseClick(rig.label3(), Qt::RightButton);
    QCOMPARE(rig.prompts.menusShown, 1);
    QCOMPARE(meter.x(), RightPlace);
}

void tst_Dodge::shouldOfferNothingFromAHiddenText()
{
    MeterRig rig;
    // ShowPercentage=0 hides the label, so the point (100, 8) falls on whatever widget lies
    // beneath it.
    Meter &meter = rig.load(OnMouseOver + "ShowPercentage=0\n");
    QVERIFY(rig.label3()->isHidden());
    QWidget *under = meter.childAt(100, 8);
    QVERIFY(under != rig.label3());
    QTest::mouseMove(under, QPoint(100, 8));
    QTest::mouseClick(under, Qt::LeftButton);
    QTest::mouseClick(under, Qt::RightButton);
    QCOMPARE(meter.x(), RightPlace);
    QCOMPARE(rig.prompts.menusShown, 0);
    // Only the window itself, not the widget under the hidden text, opens the menu on a
    // right-button move.
    rightButtonMove(&meter);
    QCOMPARE(rig.prompts.menusShown, 1);
}

void tst_Dodge::shouldKeepLabelEventsFromTheWindow()
{
    MeterRig rig;
    Meter &meter = rig.load(OnClick);
    // Each label must take the right-button move itself; only the move sent to the meter window
    // may reach the menu.
    rightButtonMove(meter.findChild<QWidget *>(QStringLiteral("Label1")));
    rightButtonMove(meter.findChild<QWidget *>(QStringLiteral("Label2")));
    rightButtonMove(rig.label3());
    QCOMPARE(rig.prompts.menusShown, 0);
    rightButtonMove(&meter);
    QCOMPARE(rig.prompts.menusShown, 1);
}

void tst_Dodge::shouldShowTheProgramNameInTheTray()
{
    MeterRig rig;
    Meter &meter = rig.load(OnMouseOver);
    // A reading comes in first, so the tip must still be the program name afterwards.
    rig.tick(42);
    QCOMPARE(rig.tray.tip, QStringLiteral("Dimmerling"));
    // Equal cacheKeys mean the tray holds the window's own icon; an icon drawn anew would carry
    // another key.
    QCOMPARE(rig.tray.icon.cacheKey(), meter.windowIcon().cacheKey());
    QCOMPARE(rig.tray.menu, meter.findChild<QMenu *>(QStringLiteral("MnuMenu")));
}

void tst_Dodge::shouldRemoveTheIconBeforeEnding_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("with an icon") << OnMouseOver;
    QTest::newRow("without an icon") << OnClick;
}

void tst_Dodge::shouldRemoveTheIconBeforeEnding()
{
    QFETCH(QByteArray, settings);
    MeterRig rig;
    rig.load(settings);
    // Cleared after load so that only what the exit writes is compared.
    rig.log.clear();
    // Sets the item the rig's menu picks once the right-button move opens it.
    rig.prompts.menuChoice = QStringLiteral("MnuExit");
    rightButtonMove(rig.meter.get());
    // The icon is removed before the end in both rows, even where the tray was switched off.
    QCOMPARE(rig.log, QStringList({"menu", "tray:remove", "end"}));
    QVERIFY(!rig.tray.shown);
}

void tst_Dodge::shouldOfferEachMenuItemWithItsKey()
{
    MeterRig rig;
    Meter &meter = rig.load(OnClick);
    QStringList items;
    for (const QAction *item : meter.findChild<QMenu *>(QStringLiteral("MnuMenu"))->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text() + ' ' + item->shortcut().toString());
    QCOMPARE(items, QStringList({"About ", "&Settings F11", "-", "E&xit Ctrl+X"}));
}

// The moc include is needed because tst_Dodge declares Q_OBJECT inside this .cpp file.
QTEST_MAIN(tst_Dodge)
#include "tst_dodge.moc"
