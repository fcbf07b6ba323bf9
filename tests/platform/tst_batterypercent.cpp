#include "platform/BatteryStatus.h"

#include <QTest>

// Which of a source's own percentages is a reading, and how a percentage
// (UPower's, or a ratio of the kernel's amounts) becomes the charge.
class tst_BatteryPercent : public QObject
{
    Q_OBJECT

private slots:
    void shouldConvertPercentages_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<int>("charge");
        QTest::newRow("57.4 rounds down") << 57.4 << true << 57;
        QTest::newRow("57.5 rounds up") << 57.5 << true << 58;
        QTest::newRow("empty") << 0.0 << true << 0;
        QTest::newRow("full") << 100.0 << true << 100;
        QTest::newRow("just below 0") << -0.1 << false << 0;
        QTest::newRow("just above 100, as energy above full") << 100.1 << false << 100;
        QTest::newRow("huge") << 1e308 << false << 100;
        QTest::newRow("not a number") << qQNaN() << false << -1;
        QTest::newRow("infinite") << qInf() << false << -1;
    }

    void shouldConvertPercentages()
    {
        QFETCH(double, value);
        QFETCH(int, charge);
        QTEST(BatteryStatus::isReading(value), "reading");
        if (charge >= 0) // only finite values reach the conversion
            QCOMPARE(BatteryStatus::toCharge(value), charge);
    }
};

QTEST_APPLESS_MAIN(tst_BatteryPercent)
#include "tst_batterypercent.moc"
