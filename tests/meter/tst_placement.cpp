#include "FakePlatform.h"
#include "meter/Placement.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

// The two places on a 1280 px work area and after it shrank to 1000 px:
// (right edge * 15 - 5000 twips) / 15, and 255 twips.
namespace {

constexpr int RightPlace = 947;
constexpr int NarrowRightPlace = 667;
constexpr int LeftPlace = 17;
constexpr int Top = 2;

} // namespace

class tst_Placement : public QObject
{
    Q_OBJECT

private slots:
    void shouldKeepTheRuleOfTheTwoPlaces_data();
    void shouldKeepTheRuleOfTheTwoPlaces();
};

void tst_Placement::shouldKeepTheRuleOfTheTwoPlaces_data()
{
    // Steps: "dodge"; "area W" the work area W px wide; "fail" the next query
    // fails; "screens W" the screens change to a work area W px wide; "wm X"
    // someone else moves the window; "settle" the screens have been quiet a
    // moment. Then the window's left edge after each step.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<int>>("lefts");
    QTest::newRow("two dodges go left and back") << "dodge, dodge" << QList{LeftPlace, RightPlace};
    QTest::newRow("anywhere else goes left") << "wm 500, dodge" << QList{500, LeftPlace};
    QTest::newRow("a pixel off the left place is elsewhere") << "dodge, wm 18, dodge" << QList{LeftPlace, 18, LeftPlace};
    QTest::newRow("the next dodge uses a new work area")
        << "dodge, area 1000, dodge" << QList{LeftPlace, LeftPlace, NarrowRightPlace};
    QTest::newRow("a failed query keeps the last edge") << "dodge, fail, dodge" << QList{LeftPlace, LeftPlace, RightPlace};
    QTest::newRow("new screens at the right") << "screens 1000, settle" << QList{NarrowRightPlace, NarrowRightPlace};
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

void tst_Placement::shouldKeepTheRuleOfTheTwoPlaces()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, lefts);
    FakeDesktop desktop;
    QWidget window;
    Placement placement(desktop, &window);
    auto *settling = placement.findChild<QTimer *>(QStringLiteral("Settling"));
    QVERIFY(settling);
    placement.start();
    QCOMPARE(window.pos(), QPoint(RightPlace, Top));
    const QStringList all = steps.split(QStringLiteral(", "));
    for (int i = 0; i < all.size(); ++i) {
        const QStringList step = all[i].split(QLatin1Char(' '));
        const int number = step.value(1).toInt();
        if (step[0] == QLatin1String("dodge")) {
            placement.Dodge();
        } else if (step[0] == QLatin1String("area")) {
            desktop.area = QRect(0, 0, number, 800);
        } else if (step[0] == QLatin1String("fail")) {
            desktop.area.reset();
        } else if (step[0] == QLatin1String("screens")) {
            desktop.area = QRect(0, 0, number, 800);
            desktop.workAreaChanged();
            QVERIFY(settling->isActive());
        } else if (step[0] == QLatin1String("wm")) {
            window.move(number, Top + 5);
        } else if (step[0] == QLatin1String("settle")) {
            QVERIFY(settling->isActive());
            // As the single-shot timer does when its time has come.
            settling->stop();
            QVERIFY(QMetaObject::invokeMethod(settling, "timeout"));
        }
        QCOMPARE(window.x(), lefts.value(i));
        QCOMPARE(window.y(), step[0] == QLatin1String("wm") ? Top + 5 : Top);
    }
}

QTEST_MAIN(tst_Placement)
#include "tst_placement.moc"
