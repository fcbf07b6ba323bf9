/*
 * Tests the startup helpers of Session, either in this process or, for signals, in a copy of it
 * started with --child. Each outcome is checked through the environment, the exit status, or the
 * lines StandardError gathers. In the bus rows, a listening socket on a second thread either
 * answers one connection or leaves it waiting, while avoidSilentSessionBus runs on the main
 * thread.
 */
#include "Faults.h"
#include "platform/BusProbe.h"
#include "platform/startup/Session.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstddef>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The child: blocked outside any event loop, as on a display or bus that
// never answers, until a signal ends it.
int blockUntilSignalled()
{
    // Installed before ready is printed, so a signal the parent sends on seeing ready already
    // finds it in place.
    Session::endOnTerminationSignals();
    std::printf("ready\n");
    // Standard output is a pipe here, so without the flush ready would sit in the buffer and the
    // parent would time out.
    std::fflush(stdout);
    char byte = 0;
    // Read returns 0, 1 or -1, giving 10, 11 or 9; none is 0, so an exit code of 0 can only come
    // from the signal ending the process.
    return int(::read(STDIN_FILENO, &byte, 1)) + 10;
}

// A session bus at socket (a NUL first: an abstract name) that takes
// connections; one that answers says OK to the first.
int listenAsBus(const QByteArray &socket)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Copies the exact bytes, a leading NUL included, and the length given to bind counts just
    // these, so an abstract name gets no trailing NULs.
    std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::bind(bus, reinterpret_cast<sockaddr *>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socket.size())));
    ::listen(bus, 4);
    // After listen, connections queue in the backlog even when nobody accepts them, which is how a
    // bus that takes connections but never answers is made.
    return bus;
}

} // namespace

class tst_Session : public QObject
{
    Q_OBJECT

private slots:
    void shouldEndAtOnceOnTerminationSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void shouldEndAtOnceOnTerminationSignals()
    {
        QFETCH(int, signal);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        // Each try waits up to 50 ms for output and peeks without consuming it, repeating for up
        // to 10 s until ready shows.
        QTRY_VERIFY_WITH_TIMEOUT((child.waitForReadyRead(50), child.peek(64).contains("ready")), 10000);
        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(10000));
        // A process killed by the signal would show as a crash exit; these rows ask for a normal
        // exit with code 0.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void shouldDropAScaleFactorQtCannotUse_data()
    {
        QTest::addColumn<QByteArray>("factor");
        QTest::addColumn<bool>("kept");
        QTest::newRow("fractional") << QByteArray("1.25") << true;
        QTest::newRow("negative") << QByteArray("-1") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("not a number") << QByteArray("large") << false;
        QTest::newRow("infinite") << QByteArray("inf") << false;
    }

    void shouldDropAScaleFactorQtCannotUse()
    {
        QFETCH(QByteArray, factor);
        QFETCH(bool, kept);
        qputenv("QT_SCALE_FACTOR", factor);
        StandardError errors;
        Session::dropUnusableScaleFactor();
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), kept ? factor : QByteArray());
        QCOMPARE(errors.ownLines().size(), kept ? 0 : 1);
    }

    void shouldLeaveASessionBusThatDoesNotAnswer_data()
    {
        QTest::addColumn<QByteArray>("socket");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("left");
        // A NUL and a name holding the pid, so separate runs of this test do not share one
        // abstract socket.
        const QByteArray abstract = QByteArray(1, '\0') + "tst_session-" + QByteArray::number(::getpid());
        QTest::newRow("answers") << QByteArray("bus") << QByteArray("unix:path=%1,guid=1") << true << false;
        QTest::newRow("stopped") << QByteArray("bus") << QByteArray("unix:path=%1,guid=1") << false << true;
        // With no address the bus is found as the bus file in XDG_RUNTIME_DIR, which is where path
        // points below.
        QTest::newRow("stopped, the runtime folder's") << QByteArray("bus") << QByteArray() << false << true;
        QTest::newRow("stopped, an abstract name") << abstract << QByteArray("unix:abstract=%1") << false << true;
        QTest::newRow("not there: Qt gives up by itself") << QByteArray() << QByteArray("unix:path=%1") << false << false;
    }

    void shouldLeaveASessionBusThatDoesNotAnswer()
    {
        QFETCH(QByteArray, socket);
        QFETCH(QByteArray, address);
        QFETCH(bool, answers);
        QFETCH(bool, left);
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QByteArray path = socket.startsWith('\0') ? socket : QFile::encodeName(runtime.filePath("bus"));
        // An abstract address spells its name without the NUL, so the NUL is cut off here; an
        // empty address has no %1 and stays empty.
        address.replace("%1", socket.startsWith('\0') ? socket.mid(1) : path);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        const int bus = socket.isEmpty() ? -1 : listenAsBus(path);
        // A second thread, since avoidSilentSessionBus blocks this one while waiting for the
        // reply; MSG_NOSIGNAL keeps a peer that already hung up from raising SIGPIPE.
        std::thread answer([bus, answers] {
            const int client = answers ? ::accept(bus, nullptr, nullptr) : -1;
            if (client >= 0 && ::send(client, "OK 1\r\n", 6, MSG_NOSIGNAL) > 0)
                ::close(client);
        });
        StandardError errors;
        Session::avoidSilentSessionBus();
        answer.join();
        ::close(bus);
        // Left means the variable no longer holds the address written above.
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS") != address, left);
        QCOMPARE(errors.ownLines().size(), left ? 1 : 0);
    }

    // The spellings the rows above do not reach; both buses are found this way.
    void shouldFindTheSocketTheBusAddressNamesFirst_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("socket");
        QTest::newRow("escaped, then another") << QByteArray("unix:path=/a%20b;tcp:host=h") << QByteArray("/a b");
        QTest::newRow("tcp first") << QByteArray("tcp:host=h,port=1;unix:path=/b") << QByteArray();
    }

    void shouldFindTheSocketTheBusAddressNamesFirst()
    {
        QFETCH(QByteArray, address);
        QTEST(BusProbe::socketOf(address, "/fallback"), "socket");
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return blockUntilSignalled();
    QCoreApplication app(argc, argv);
    tst_Session test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session.moc"
