#include "platform/QtDesktop.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

class tst_QtDesktop : public QObject
{
    Q_OBJECT

private slots:
    void shouldSetTheGaugeUpWithoutHidingOrTakingTheKeyboard()
    {
        QtDesktop desktop;
        QWidget window;
        window.show();
        desktop.makeTopmost(&window);
        const Qt::WindowFlags wanted = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::WindowDoesNotAcceptFocus;
        QCOMPARE(window.windowFlags() & wanted, wanted);
        QVERIFY(window.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(window.isVisible());
    }

    // Offscreen, like Wayland, cannot draw a window's opacity and says so.
    void shouldSayOnceThatOpacityCannotBeDrawn()
    {
        QtDesktop desktop;
        QWidget window;
        window.show();
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support setting window opacity");
        QTest::failOnWarning(QRegularExpression(QStringLiteral("opacity")));
        for (const quint8 alpha : {50, 52, 54})
            desktop.setOpacity(&window, alpha);
    }
};

QTEST_MAIN(tst_QtDesktop)
#include "tst_qtdesktop.moc"
