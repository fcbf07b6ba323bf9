// SystemBattery against python3-dbusmock's upower template, on a private
// system bus that this test starts, stops and stalls itself.
#include "SysfsTree.h"
#include "platform/battery/SystemBattery.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Bus name and object paths shared by the mock, the sources and the subscriptions; the manager's
// properties travel under the service name as their interface, the display device's Percentage and
// IsPresent under deviceInterface.
const QString service = QStringLiteral("org.freedesktop.UPower");
const QString manager = QStringLiteral("/org/freedesktop/UPower");
const QString device = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
// main runs probeStuckBus instead of the test suite when this is the first of exactly two
// arguments; shouldNotWaitForAStuckBus starts this same executable with it.
const char stuckProbe[] = "--stuck-bus-probe";
constexpr int retryWaitMs = 20000; // well beyond the retry interval, for a busy machine
// With AC/online=0 the kernel tree reads 33 and AC 0, while init leaves the mock at 50 and AC 1,
// so every compared pair shows which source answered.
constexpr int sysfsCharge = 33; // the fake power-supply folder: on battery, unlike the mock

void startLinked(QProcess &process, const QString &program, const QStringList &arguments)
{
    // The kernel sends SIGKILL to the child when its parent dies, so an aborted run leaves no
    // dbus-daemon, mock or probe behind.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(program, arguments);
}

// The battery category's lines so far.
QStringList batteryLog;
// The handler that was installed before recordBatteryLog; every message is passed on to it, so
// output still appears as usual.
QtMessageHandler defaultHandler = nullptr;

// Keeps the battery category's text for tests that wait on a logged line, and forwards every
// message whatever its category.
void recordBatteryLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (qstrcmp(context.category, "dimmerling.battery") == 0)
        batteryLog.append(text);
    defaultHandler(type, context, text);
}

// Child mode: prints the values a SystemBattery gives at once, how long a
// second of its event loop took, then UPower's.
int probeStuckBus(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // argv[2] is the fake sysfs root handed over by the parent.
    SystemBattery source(QString::fromLocal8Bit(argv[2]));
    // Printed before the event loop has run once: with the bus stopped these must already be the
    // kernel's values, 33 and 0.
    std::printf("at once %d %d\n", source.charge(), source.acStatus());
    // Flushed at once because stdout into a pipe is buffered and the parent reads each line while
    // this process still runs.
    std::fflush(stdout);
    QElapsedTimer second;
    second.start();
    // Whole seconds of a one-second wait: a turn of the event loop blocked for a second or more
    // would print 2 or more.
    QTest::qWait(1000);
    std::printf("a second took %d s\n", int(second.elapsed() / 1000));
    std::fflush(stdout);
    // Waits for UPower once the parent resumes the bus; returning 1 leaves no "upower" line, which
    // the parent's exact comparison catches.
    if (!QTest::qWaitFor([&source] { return source.servesUPower(); }, 60000))
        return 1;
    std::printf("upower %d %d\n", source.charge(), source.acStatus());
    return 0;
}

} // namespace

// The bus and the mock run for the whole test run, and init restarts the mock whenever a test
// stopped it. shouldServeTheKernelsValuesWhenTheBusDies kills the bus and nothing restarts it, so
// it has to stay the last test.
class tst_UPowerBattery : public QObject
{
    Q_OBJECT

public slots:
    // Counts PropertiesChanged from the manager and the display device; emitChange waits for this
    // count to grow.
    void onChanged() { ++m_signals; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Turns on the battery category's info lines, since several tests wait for their text in
        // batteryLog.
        QLoggingCategory::setFilterRules(QStringLiteral("dimmerling.battery.info=true"));
        defaultHandler = qInstallMessageHandler(recordBatteryLog);
        // The kernel tree reads on battery at sysfsCharge, unlike the mock, so any value shows
        // where it came from.
        QVERIFY(m_sysfs.write("BAT0/capacity=" + QString::number(sysfsCharge) + "|AC/online=0"));
        QProcess probe;
        probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbusmock")});
        // Without the Python module no mock can be started, so the whole case is skipped rather
        // than failed.
        if (!probe.waitForFinished() || probe.exitCode() != 0)
            QSKIP("needs dbus-daemon and python3-dbusmock");
        // Every system-bus user in this process must see the private bus.
        m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("system_bus_socket"));
        // Set before the first use of the system bus, so that both this process and SystemBattery
        // connect to the private daemon; child processes inherit it.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toLocal8Bit());
        m_bus.setStandardErrorFile(QProcess::nullDevice());
        startLinked(m_bus, QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=") + qEnvironmentVariable("TESTS_SOURCE_DIR")
                         + QStringLiteral("/platform/upower-system-bus.conf"),
                     QStringLiteral("--nofork"), QStringLiteral("--address=") + m_address,
                     QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForReadyRead(10000)); // printed once it listens
        // Opens the "control" connection that control() looks up later by name to drive the mock
        // and to check its bus name.
        QVERIFY(QDBusConnection::connectToBus(m_address, QStringLiteral("control")).isConnected());
        // Delivered in the same turn as to the sources on this connection, so a
        // counted signal has reached them too.
        for (const QString &path : {manager, device})
            QVERIFY(QDBusConnection::systemBus().connect(service, path,
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"), this, SLOT(onChanged())));
    }

    void init()
    {
        // A warning of any text fails the running test, so bus failures may only be logged below
        // warning level.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("."))); // bus trouble stays quiet
        // A test that terminated the mock leaves it to be started again here.
        if (m_mock.state() == QProcess::NotRunning)
            startMock();
        // Resets the mock to 50 %, a present battery and AC, because earlier tests change only
        // what the signals say and some restart the template.
        mockCall(device, QStringLiteral("UpdateProperties"),
                 {deviceInterface, QVariantMap{{"Percentage", 50.0}, {"IsPresent", true}}});
        mockCall(manager, QStringLiteral("UpdateProperties"), {service, QVariantMap{{"OnBattery", false}}});
    }

    void cleanupTestCase()
    {
        // The mock goes before the bus, each waited for, so neither outlives the run.
        m_mock.kill();
        m_mock.waitForFinished();
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // The mock keeps its own values (50 %, on AC): a read that asked UPower
    // instead of taking the signals' values would fail these rows.
    void shouldFollowChangesAndIgnoreGarbage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QVariantMap>("changed");
        QTest::addColumn<int>("charge");
        QTest::addColumn<int>("ac");
        // 57.5 becomes 58, so a half is rounded up; AC stays 1 because only the device changed.
        QTest::newRow("halves round up") << device << deviceInterface << QVariantMap{{"Percentage", 57.5}} << 58 << 1;
        QTest::newRow("on battery") << manager << service << QVariantMap{{"OnBattery", true}} << 50 << 0;
        // An absent battery reads as 255 even though a Percentage of 37 arrives in the same
        // signal.
        QTest::newRow("no battery present") << device << deviceInterface
                                            << QVariantMap{{"IsPresent", false}, {"Percentage", 37.0}} << 255 << 1;
        // This row and the ones after it send out-of-range, non-finite or wrongly typed values, a
        // property on the wrong object or an unknown interface; each one must leave the 50 and 1
        // read before.
        QTest::newRow("percentage above 100")
            << device << deviceInterface << QVariantMap{{"Percentage", 250.0}} << 50 << 1;
        QTest::newRow("percentage not a number")
            << device << deviceInterface << QVariantMap{{"Percentage", qQNaN()}} << 50 << 1;
        QTest::newRow("percentage infinite")
            << device << deviceInterface << QVariantMap{{"Percentage", qInf()}} << 50 << 1;
        QTest::newRow("percentage a string")
            << device << deviceInterface << QVariantMap{{"Percentage", "57"}} << 50 << 1;
        QTest::newRow("IsPresent a string")
            << device << deviceInterface << QVariantMap{{"IsPresent", "false"}} << 50 << 1;
        QTest::newRow("OnBattery a string") << manager << service << QVariantMap{{"OnBattery", "true"}} << 50 << 1;
        QTest::newRow("OnBattery of the device")
            << device << deviceInterface << QVariantMap{{"OnBattery", true}} << 50 << 1;
        QTest::newRow("another interface")
            << device << "org.example.Other" << QVariantMap{{"Percentage", 11.0}} << 50 << 1;
    }

    void shouldFollowChangesAndIgnoreGarbage()
    {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QVariantMap, changed);
        SystemBattery source(m_sysfs.root());
        // Waits until the first fetch from the mock is done, so the signal's values land on top of
        // 50 and are not overwritten by a late fetch.
        QTRY_VERIFY(source.servesUPower());
        QCOMPARE(source.charge(), 50);
        // emitChange returns once this test's own subscription has seen the signal; the source
        // shares the connection, so it compares without retrying.
        emitChange(path, interface, changed);
        QTEST(int(source.charge()), "charge");
        QTEST(int(source.acStatus()), "ac");
    }

    void shouldFetchInvalidatedPropertiesAgain()
    {
        SystemBattery source(m_sysfs.root());
        QTRY_VERIFY(source.servesUPower());
        emitChange(device, deviceInterface, {{"Percentage", 99.0}}); // the mock still holds 50
        QCOMPARE(source.charge(), 99);
        // Only the name is invalidated and no value is sent, so the source must ask the mock
        // again; the mock answers 50, and the answer needs a retrying compare.
        emitChange(device, deviceInterface, {}, {"Percentage"});
        QTRY_COMPARE(source.charge(), 50);
    }

    void shouldFollowUPowerAwayAndBack()
    {
        SystemBattery source(m_sysfs.root());
        QCOMPARE(source.charge(), sysfsCharge); // nothing waits for UPower
        QTRY_COMPARE(source.charge(), 50);
        // The mock's bus name goes away, which the source must notice without any call of its own.
        m_mock.terminate();
        m_mock.waitForFinished();
        QTRY_VERIFY(!source.servesUPower());
        // Without UPower the kernel's values come back: 33 and on battery.
        QCOMPARE(source.charge(), sysfsCharge);
        QCOMPARE(source.acStatus(), 0);
        startMock();
        // The restarted template starts with its own display device, which has no battery, unlike
        // init's 50, so this value shows a fresh fetch after the name came back.
        QTRY_COMPARE(source.charge(), BatteryStatus::NoBattery); // the template's own display device
        emitChange(device, deviceInterface, {{"Percentage", 72.6}, {"IsPresent", true}}); // signals follow the name
        // 72.6 rounds to 73.
        QCOMPARE(source.charge(), 73);
    }

    // A fetch that fails while UPower owns its name is asked again.
    void shouldTakeUPowerThatAnswersLate_data()
    {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("first answer after the call timed out") << true;
        QTest::newRow("display device added later without a signal") << false;
    }

    void shouldTakeUPowerThatAnswersLate()
    {
        QFETCH(bool, stalled);
        const pid_t mock = pid_t(m_mock.processId());
        // Resumes the mock however the test ends; in the stalled row it is sent twice, and a
        // second SIGCONT to a running process changes nothing.
        const auto resume = qScopeGuard([mock] { ::kill(mock, SIGCONT); });
        if (stalled)
            ::kill(mock, SIGSTOP); // the test bus fails calls to it after 2 s
        else
            mockCall(manager, QStringLiteral("RemoveObject"), {device});
        // Only failure lines logged after this point count, since earlier tests may have logged
        // the same text.
        const int failures = batteryLog.filter(QStringLiteral("UPower did not answer")).size();
        SystemBattery source(m_sysfs.root());
        QTRY_VERIFY_WITH_TIMEOUT(batteryLog.filter(QStringLiteral("UPower did not answer")).size() > failures,
                                 retryWaitMs);
        QVERIFY(!source.servesUPower());
        // While UPower fails to answer, the source serves the kernel's 33.
        QCOMPARE(source.charge(), sysfsCharge);
        if (stalled)
            ::kill(mock, SIGCONT);
        else
            mockCall(manager, QStringLiteral("Reset"), {}); // the template's objects again: no battery
        // No signal is sent in either row, so only a retried fetch can bring 50 from the resumed
        // mock or 255 from the reset template.
        QTRY_COMPARE_WITH_TIMEOUT(source.charge(), stalled ? 50 : 255, retryWaitMs);
        QVERIFY(source.servesUPower());
    }

    // A bus daemon that accepts connections but never answers: the source (in a
    // child, whose system bus is not connected yet) must not wait for it, and
    // one gone before the bus answered leaves no socket behind.
    void shouldNotWaitForAStuckBus()
    {
        ::kill(pid_t(m_bus.processId()), SIGSTOP);
        const auto resume = qScopeGuard([this] { ::kill(pid_t(m_bus.processId()), SIGCONT); });
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child has no recordBatteryLog, so its info lines are turned on by environment and
        // read from its stderr.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("dimmerling.battery.info=true"));
        child.setProcessEnvironment(environment);
        // The child inherits the private bus address and connects to it only when its own source
        // asks.
        startLinked(child, QCoreApplication::applicationFilePath(), {QLatin1String(stuckProbe), m_sysfs.root()});
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 10000);
        // Kernel values at once, although the bus daemon is stopped.
        QCOMPARE(child.readLine(), QByteArray("at once 33 0\n"));
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 10000);
        // The event loop kept running through the stuck bus.
        QCOMPARE(child.readLine(), QByteArray("a second took 1 s\n"));
        QByteArray log;
        // Stderr is read in pieces on each retry, so the pieces are joined before searching.
        QTRY_VERIFY_WITH_TIMEOUT((log += child.readAllStandardError()).contains("system bus has not answered"), 10000);
        // Counts this process's open descriptors through /proc.
        const auto openFiles = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
        const qsizetype before = openFiles();
        auto gone = std::make_unique<SystemBattery>(m_sysfs.root());
        QTRY_COMPARE(openFiles(), before + 2); // the probe's socket and what stops it
        // Destroying the source while the bus is still stopped must close both descriptors at
        // once, with no wait.
        gone.reset();
        QCOMPARE(openFiles(), before);
        ::kill(pid_t(m_bus.processId()), SIGCONT);
        QVERIFY(child.waitForFinished(retryWaitMs));
        QCOMPARE(child.readAllStandardOutput(), QByteArray("upower 50 1\n"));
        // The answer may be logged in the stderr already read or in what is left.
        QVERIFY((log + child.readAllStandardError()).contains("The system bus answered"));
    }

    // No bus to be had serves the kernel's values; a daemon whose queue of
    // new connections is full refuses one only for now.
    void shouldAskAgainWhileTheBusQueueIsFull()
    {
        sockaddr_un address = {AF_UNIX, {}};
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral("full")));
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        const auto *at = reinterpret_cast<const sockaddr *>(&address);
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // A backlog of 0 lets the queue of pending connections fill after very few connects.
        QVERIFY(::bind(listener, at, sizeof address) == 0 && ::listen(listener, 0) == 0);
        // Nonblocking connects go on until the kernel refuses one; those sockets stay open, so the
        // queue stays full.
        while (::connect(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0), at, sizeof address) == 0) { } // kept open
        // The full socket is the bus address only while the source is made, yet its later retries
        // still reach that socket.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + path);
        SystemBattery source(m_sysfs.root());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toLocal8Bit());
        // The refused connect is logged with EAGAIN's text, below warning level.
        QTRY_VERIFY(batteryLog.last().contains(QStringLiteral("Resource temporarily unavailable")));
        QCOMPARE(source.charge(), sysfsCharge);
        QCOMPARE(source.acStatus(), 0);
        QByteArray greeting;
        // Each try accepts one queued connection to free a place and reads up to 63 bytes for at
        // most 500 ms. The first connections accepted are the test's silent sockets, which time
        // out; once the source's retry gets through, it sends its credentials byte and then the
        // AUTH line.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK); // makes room
            char text[64] = {};
            if (fd >= 0 && QTest::qWaitFor([&] { return ::read(fd, text, sizeof text - 1) > 0; }, 500))
                greeting = text + 1; // after the credentials byte
            return greeting.startsWith("AUTH EXTERNAL");
        }(), retryWaitMs);
        ::close(listener);
    }

    void shouldServeTheKernelsValuesWhenTheBusDies()
    {
        SystemBattery source(m_sysfs.root());
        QTRY_VERIFY(source.servesUPower());
        m_bus.kill();
        // Losing the bus entirely must also make the source give up UPower.
        QTRY_VERIFY(!source.servesUPower());
        // And serve the kernel's 33 again.
        QCOMPARE(source.charge(), sysfsCharge);
    }


private:
    // The connection opened under that name in initTestCase.
    QDBusConnection control() const { return QDBusConnection(QStringLiteral("control")); }
    void startMock()
    {
        m_mock.setStandardOutputFile(QProcess::nullDevice());
        m_mock.setStandardErrorFile(QProcess::nullDevice());
        startLinked(m_mock, QStringLiteral("/usr/bin/python3"),
                    {"-m", "dbusmock", "--system", "--template", "upower"});
        // The template is ready only once its bus name is registered, which may take up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(control().interface()->isServiceRegistered(service).value(), 10000);
    }

    void mockCall(const QString &path, const QString &method, const QVariantList &args)
    {
        // Calls one of the mock's control methods through the control connection and fails the
        // test on any error reply, naming the method.
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
        call.setArguments(args);
        const QDBusMessage reply = control().call(call);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(method + ": " + reply.errorMessage()));
    }

    // One PropertiesChanged as UPower sends it, waited for.
    void emitChange(const QString &path, const QString &interface, const QVariantMap &changed,
                    const QStringList &invalidated = {})
    {
        const int before = m_signals;
        // The mock's EmitSignal takes the signature and then the arguments as a list of variants,
        // so each argument is wrapped in a QDBusVariant.
        mockCall(path, QStringLiteral("EmitSignal"),
                 {QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                  QStringLiteral("sa{sv}as"),
                  QVariantList{QVariant::fromValue(QDBusVariant(interface)), QVariant::fromValue(QDBusVariant(changed)),
                               QVariant::fromValue(QDBusVariant(invalidated))}});
        // The signal has reached this process once the count has grown by one.
        QTRY_COMPARE(m_signals, before + 1);
    }

    // Holds the bus socket and the "full" socket.
    QTemporaryDir m_dir;
    // The fake kernel power-supply tree that every source is given.
    SysfsTree m_sysfs;
    QString m_address;
    QProcess m_bus;
    QProcess m_mock;
    int m_signals = 0;
};

int main(int argc, char **argv)
{
    // Exactly three arguments with the probe flag run the child mode; any other command line runs
    // the tests.
    if (argc == 3 && qstrcmp(argv[1], stuckProbe) == 0)
        return probeStuckBus(argc, argv);
    QCoreApplication app(argc, argv);
    tst_UPowerBattery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_upowerbattery.moc"
