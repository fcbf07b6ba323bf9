/*
 * Checks that BusProbe::socketOf goes by only the first entry of a D-Bus address: a unix path
 * comes back with its %-escapes decoded, an abstract name with a leading NUL, a tcp entry gives
 * nothing, and an empty address gives the fallback passed in.
 */
#include "platform/BusProbe.h"

#include <QTest>

class tst_BusProbe : public QObject
{
    Q_OBJECT

private slots:
    void shouldFindTheSocketTheAddressNamesFirst_data();
    void shouldFindTheSocketTheAddressNamesFirst();
};

void tst_BusProbe::shouldFindTheSocketTheAddressNamesFirst_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("socket");
    QTest::newRow("no address") << QByteArray() << QByteArray("/fallback");
    QTest::newRow("path with a guid") << QByteArray("unix:path=/run/bus,guid=42") << QByteArray("/run/bus");
    // The explicit size 12 (a NUL and 11 characters) keeps the leading NUL, where the plain
    // C-string constructor would stop.
    QTest::newRow("abstract") << QByteArray("unix:abstract=/tmp/dbus-x") << QByteArray("\0/tmp/dbus-x", 12);
    QTest::newRow("escaped, then another") << QByteArray("unix:path=/a%20b;tcp:host=h") << QByteArray("/a b");
    QTest::newRow("tcp first") << QByteArray("tcp:host=h,port=1;unix:path=/b") << QByteArray();
}

void tst_BusProbe::shouldFindTheSocketTheAddressNamesFirst()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, socket);
    QCOMPARE(BusProbe::socketOf(address, "/fallback"), socket);
}

QTEST_GUILESS_MAIN(tst_BusProbe)
#include "tst_busprobe.moc"
