#include "platform/QtDesktop.h"

#include <QRegularExpression>
#include <QTest>
#include <QWidget>

class tst_QtDesktop : public QObject
{
    Q_OBJECT

private slots:
    // Changing a window's flags hides it; what the flags do only a window manager shows.
    void shouldKeepTheGaugeShownWhenSettingItUp()
    {
        QtDesktop desktop;
        QWidget window;
        window.show();
        desktop.makeTopmost(&window);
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
