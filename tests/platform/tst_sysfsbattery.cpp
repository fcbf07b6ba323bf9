/*
 * Checks that the sysfs battery reader turns a power-supply folder into a charge percentage and a
 * mains status. Each case writes a fake tree through m_tree, then builds a reader on its root. The
 * reader's second argument sets how long a scan is reused: with 0, every call sees the tree as it
 * is now. A charge of 255 means that no counted battery gave a reading.
 */
#include "SysfsTree.h"
#include "platform/battery/SysfsBattery.h"

#include <QTest>

class tst_SysfsBattery : public QObject
{
    Q_OBJECT

private:
    // One temporary tree is shared by every test, and each write replaces what an earlier one
    // left: "empty folder" finds no battery.
    SysfsTree m_tree;

private slots:
    void initTestCase() { QVERIFY(m_tree.isValid()); }

    // Rows give the tree as SysfsTree::write takes it.
    void shouldReadChargeAndPower_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<int>("charge");
        QTest::addColumn<int>("ac");
        QTest::newRow("empty") << "BAT0/capacity=0" << 0 << 0;
        QTest::newRow("full") << "BAT0/capacity=100" << 100 << 0;
        // Energy wins over charge and capacity: 3/4 gives 75, not 50 or 10.
        QTest::newRow("energy first") << "BAT0/energy_now=3|BAT0/energy_full=4|BAT0/charge_now=1|BAT0/charge_full=2|"
                                         "BAT0/capacity=10" << 75 << 0;
        // Energies are summed before dividing: 19/99 is 19.2, rounded to 19, where averaging 90
        // and 11.2 would give about 51.
        QTest::newRow("two weighed by energy, to the nearest")
            << "BAT0/energy_now=9|BAT0/energy_full=10|BAT1/energy_now=10|BAT1/energy_full=89" << 19 << 0;
        // BAT1 lacks energy, so both batteries are weighed by charge: (1+9)/(10+90) gives 10.
        QTest::newRow("by charge when one lacks energy") << "BAT0/energy_now=9|BAT0/energy_full=10|BAT0/charge_now=1|"
                                                            "BAT0/charge_full=10|BAT1/charge_now=9|BAT1/charge_full=90"
                                                         << 10 << 0;
        // Where the batteries read differently, their percentages are averaged: 25 and 80 make
        // 52.5, rounded up to 53.
        QTest::newRow("mixed sources averaged, half up") << "BAT0/energy_now=1|BAT0/energy_full=4|BAT1/capacity=80"
                                                         << 53 << 0;
        // The percentage is capped at 100.
        QTest::newRow("energy above full") << "BAT0/energy_now=60|BAT0/energy_full=50" << 100 << 0;
        QTest::newRow("device scope ignored") << "BAT0/capacity=40|BAT1/scope=Device|BAT1/capacity=100" << 40 << 0;
        // With no counted battery, acStatus reads 1 even where no supply is online, as "mains
        // without battery" shows too.
        QTest::newRow("only a mouse battery") << "BAT1/scope=Device|BAT1/capacity=100" << 255 << 1;
        QTest::newRow("system scope counted") << "BAT0/scope=System|BAT0/capacity=40" << 40 << 0;
        QTest::newRow("absent battery ignored") << "BAT0/present=0|BAT0/capacity=90|BAT1/present=1|BAT1/capacity=30"
                                                << 30 << 0;
        QTest::newRow("empty folder") << "" << 255 << 1;
        // Half-written files and drivers' oddities: a battery without a reading.
        for (const char *junk : {"abc", "", "12abc", "1e6", "0x10", "\u00bd", " ", "150", "-5"})
            QTest::addRow("capacity '%s'", junk) << QStringLiteral("BAT0/capacity=") + QString::fromUtf8(junk) << 255 << 0;
        QTest::newRow("unreadable beside a good one") << "BAT0/capacity=abc|BAT1/capacity=70" << 70 << 0;
        QTest::newRow("negative energy") << "BAT0/energy_now=-5|BAT0/energy_full=50|BAT0/capacity=40" << 40 << 0;
        // A zero full energy is not divided by; the battery falls back to its capacity.
        QTest::newRow("energy_full 0") << "BAT0/energy_now=10|BAT0/energy_full=0|BAT0/capacity=33" << 33 << 0;
        QTest::newRow("huge number") << "BAT0/energy_now=99999999999999999999999|BAT0/energy_full=50|BAT0/capacity=60"
                                     << 60 << 0;
        QTest::newRow("overlong attribute") << "BAT0/energy_now=" + QString(80, '1') + "|BAT0/energy_full=50|"
                                               "BAT0/capacity=61" << 61 << 0;
        QTest::newRow("mains online") << "BAT0/capacity=50|AC/online=1" << 50 << 1;
        QTest::newRow("usb online") << "BAT0/capacity=50|AC/online=0|usb/type=USB|usb/online=1" << 50 << 1;
        // An online value of 2 still counts as on power for a USB_C supply.
        QTest::newRow("usb-c programmable") << "BAT0/capacity=50|ucsi/type=USB_C|ucsi/online=2" << 50 << 1;
        QTest::newRow("other type online") << "BAT0/capacity=50|ups/type=UPS|ups/online=1" << 50 << 0;
        QTest::newRow("mains without battery") << "AC/online=0" << 255 << 1;
    }

    void shouldReadChargeAndPower()
    {
        QFETCH(QString, tree);
        QVERIFY(m_tree.write(tree));
        // With 0, each call rescans the tree.
        SysfsBattery battery(m_tree.root(), 0);
        QTEST(int(battery.charge()), "charge");
        QTEST(int(battery.acStatus()), "ac");
    }

    // A battery pulled out goes; one that reads junk keeps the last charge.
    void shouldFollowBatteriesThatGoOrStopReading()
    {
        QVERIFY(m_tree.write("BAT0/capacity=20|BAT1/capacity=80"));
        SysfsBattery battery(m_tree.root(), 0);
        QCOMPARE(battery.charge(), 50);
        QVERIFY(m_tree.remove(QStringLiteral("BAT1")));
        QCOMPARE(battery.charge(), 20);
        // A reading out of range or not a number keeps the last good charge of 20, and power stays
        // reported off.
        for (const char *junk : {"BAT0/capacity=150", "BAT0/capacity=4x"}) {
            QVERIFY(m_tree.set(junk));
            QCOMPARE(battery.charge(), 20);
            QCOMPARE(battery.acStatus(), 0);
        }
        QVERIFY(m_tree.remove(QStringLiteral("BAT0")));
        // Once the last battery is gone, charge reads NoBattery and acStatus turns to 1.
        QCOMPARE(battery.charge(), BatteryStatus::NoBattery);
        QCOMPARE(battery.acStatus(), 1);
    }

    void shouldKeepAScanUntilItAges()
    {
        QVERIFY(m_tree.write("BAT0/capacity=20|AC/online=0"));
        // With a long age, the second write goes unseen: charge and power stay as the first scan
        // found them.
        SysfsBattery cached(m_tree.root(), 100000);
        QCOMPARE(cached.charge(), 20);
        QVERIFY(m_tree.write("BAT0/capacity=90|AC/online=1"));
        QCOMPARE(cached.charge(), 20);
        QCOMPARE(cached.acStatus(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_SysfsBattery)
#include "tst_sysfsbattery.moc"
