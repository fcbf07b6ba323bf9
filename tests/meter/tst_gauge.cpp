/*
 * Checks Gauge's static arithmetic row by row. bounded clamps a raw reading into 0..100, and
 * barWidth, barColour and opacity then work from that clamped charge. For that reason each row
 * gives both the reading and the charge it should become.
 */
#include "meter/Gauge.h"

#include <QTest>

// The gauge's arithmetic, row by row as the design gives it.
class tst_Gauge : public QObject
{
    Q_OBJECT

private slots:
    void shouldComputeEachCharge_data()
    {
        QTest::addColumn<qint16>("reading");
        QTest::addColumn<qint16>("charge");
        QTest::addColumn<float>("barTwips");
        QTest::addColumn<Colour>("colour");
        QTest::addColumn<int>("opacity");
        // Worked: 100 * 38.2 = 3820 twips and opacity 250 - 2 * 100 = 50; the row for 81 gives
        // 3094.2 and 88.
        QTest::newRow("full") << qint16(100) << qint16(100) << 3820.0F << Gauge::Green << 50;
        QTest::newRow("81") << qint16(81) << qint16(81) << 3094.2F << Gauge::Green << 88;
        QTest::newRow("80 is not green") << qint16(80) << qint16(80) << 3056.0F << Gauge::Orange << 90;
        QTest::newRow("50") << qint16(50) << qint16(50) << 1910.0F << Gauge::Orange << 150;
        QTest::newRow("20 is not red") << qint16(20) << qint16(20) << 764.0F << Gauge::Orange << 210;
        QTest::newRow("19") << qint16(19) << qint16(19) << 725.8F << Gauge::Red << 212;
        QTest::newRow("empty") << qint16(0) << qint16(0) << 0.0F << Gauge::Red << 250;
        // 255 and 104 clamp down to 100, and -7 clamps up to 0, so they repeat the full and empty
        // rows.
        QTest::newRow("no battery reads full") << qint16(255) << qint16(100) << 3820.0F << Gauge::Green << 50;
        QTest::newRow("over 100") << qint16(104) << qint16(100) << 3820.0F << Gauge::Green << 50;
        QTest::newRow("negative") << qint16(-7) << qint16(0) << 0.0F << Gauge::Red << 250;
    }

    void shouldComputeEachCharge()
    {
        QFETCH(qint16, reading);
        QFETCH(qint16, charge);
        QFETCH(float, barTwips);
        QFETCH(Colour, colour);
        QFETCH(int, opacity);
        QCOMPARE(Gauge::bounded(reading), charge);
        // QCOMPARE on floats is fuzzy, so 3094.2F matches despite rounding in the product.
        QCOMPARE(Gauge::barWidth(charge), barTwips);
        QCOMPARE(Gauge::barColour(charge), colour);
        QCOMPARE(int(Gauge::opacity(charge)), opacity);
    }
};

// No widgets are made, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_Gauge)
#include "tst_gauge.moc"
