// The start-up: one gauge per display and the commands sent to it, and
// what the session hands over (signals, a silent bus, a scale factor).
#include "Faults.h"
#include "platform/startup/Session.h"
#include "platform/startup/SingleInstance.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <cstddef>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using Command = SingleInstance::Command;
Q_DECLARE_METATYPE(Command)

namespace {

// A null value unsets the variable; an empty one sets it empty.
void setVariable(const char *name, const QString &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

// Binds this user's gauge name for the display as a squatter would: it
// listens, if asked, and fills its queue with connections it never takes.
bool squat(bool listens)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = "dimmerling/" + QByteArray::number(::getuid()) + '/'
        + SingleInstance::displayName().toLocal8Bit();
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto *at = reinterpret_cast<const sockaddr *>(&address);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    const int held = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    if (::bind(held, at, length) != 0 || (listens && ::listen(held, 0) != 0))
        return false;
    while (listens && ::connect(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0), at, length) == 0) {
    }
    return !listens || errno == EAGAIN;
}

// Another user's process, as a child that runs with nobody's effective
// user id (which SO_PEERCRED reports) and this user's real one (which
// names the socket): it takes the name as a gauge or a squatter would, or
// sends Settings to it, then waits.
int runAsNobody(const char *what)
{
    constexpr uid_t Nobody = 65534;
    if (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(uid_t(-1), Nobody, uid_t(-1)) != 0)
        return 1;
    // Whatever the gauge did with it, a command sent counts as done.
    const bool done = qstrcmp(what, "claim") == 0 ? SingleInstance::claim()
        : qstrcmp(what, "bind") == 0              ? squat(false)
        : qstrcmp(what, "fill") == 0              ? squat(true)
                                                  : (SingleInstance::send(Command::Settings), true);
    std::printf("%s\n", done ? "ready" : "failed");
    std::fflush(stdout);
    ::pause();
    return 0;
}

void startAsNobody(QProcess *child, const char *what, const QString &display)
{
    setVariable("DISPLAY", display);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--as-nobody"), QString::fromLatin1(what)});
}

// The gauge's side: takes commands into taken, answering each with refusal.
void answerRecording(QObject *gauge, QList<Command> *taken, const QByteArray &refusal = {})
{
    SingleInstance::answer(gauge, [taken, refusal](Command command) {
        *taken << command;
        return refusal;
    });
}

// Polled while the event loop runs, so that the gauge under test can answer.
bool isReady(QProcess *child)
{
    child->waitForReadyRead(20);
    return child->peek(16) == "ready\n";
}

// The child: blocked outside any event loop, as on a display or bus that
// never answers, until a signal ends it.
int blockUntilSignalled()
{
    Session::endOnTerminationSignals();
    std::printf("ready\n");
    std::fflush(stdout);
    char byte = 0;
    return int(::read(STDIN_FILENO, &byte, 1)) + 10;
}

// A session bus at socket (a NUL first: an abstract name; "tcp": a port on
// 127.0.0.1) that takes connections.
int listenAsBus(const QByteArray &socket)
{
    if (socket == "tcp") {
        const int bus = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
        ::bind(bus, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(bus, 4);
        return bus;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::bind(bus, reinterpret_cast<sockaddr *>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socket.size())));
    ::listen(bus, 4);
    return bus;
}

// A bus on a port of 127.0.0.1 that takes anonymous clients, as no user's
// credentials travel over tcp.
const char anonymousTcpBus[] = R"(<busconfig>
  <listen>tcp:host=127.0.0.1,port=0</listen>
  <auth>ANONYMOUS</auth>
  <allow_anonymous/>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/></policy>
</busconfig>
)";

// How far a fake bus daemon goes with its first connection: "closes" after
// saying OK to the authentication, "auth" says OK and then nothing, "hello"
// answers Hello too but no later call, "late" says OK after 0.8 s;
// "stopped" takes no connection.
void playBus(int bus, const QByteArray &part)
{
    if (part == "late")
        QThread::msleep(800);
    pollfd called = {bus, POLLIN, 0};
    const int client = bus < 0 || part == "stopped" || ::poll(&called, 1, 2000) <= 0 ? -1 : ::accept(bus, nullptr, nullptr);
    char read[512];
    if (client < 0 || ::recv(client, read, sizeof read, 0) <= 0 || ::send(client, "OK 1\r\n", 6, MSG_NOSIGNAL) != 6
        || part == "closes" || part == "late") {
        ::close(client);
        return;
    }
    // The reply to the first call, Hello: a method return with reply serial 1.
    static const char hello[] = "l\2\0\1\0\0\0\0\1\0\0\0\x08\0\0\0\5\1u\0\1\0\0\0";
    if (part == "hello" && ::recv(client, read, sizeof read, 0) > 0)
        ::send(client, hello, sizeof hello - 1, MSG_NOSIGNAL);
    while (::recv(client, read, sizeof read, 0) > 0) { } // until the probe gives up
    ::close(client);
}

} // namespace

// The displays named here (:21 to :39, :210, :4712) are this test's alone: CTest runs
// install-test.sh's gauges on :41 and :42 beside it.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void shouldNameTheDisplayAsTheServerKnowsIt_data()
    {
        QTest::addColumn<QString>("x11");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("name");
        QTest::newRow("X11, second screen") << ":0.1" << "" << "" << ":0";
        QTest::newRow("X11, leading zeros") << ":0300" << "" << "" << ":300";
        // libxcb 1.16 and later read "unix:" as the start of a socket's path.
        QTest::newRow("X11, local socket named") << "unix:0" << "" << "" << ":0";
        QTest::newRow("X11, local socket named, first screen") << "unix:0.0" << "" << "" << ":0";
        QTest::newRow("X11, local socket as a protocol") << "unix/:0" << "" << "" << ":0";
        QTest::newRow("X11, the local socket's path") << "/tmp/.X11-unix/X0.1" << "" << "" << ":0";
        QTest::newRow("X11, the local socket's path named") << "unix:/tmp/.X11-unix/X07" << "" << "" << ":7";
        QTest::newRow("forwarded X11") << "localhost:10.0" << "" << "" << "localhost:10";
        QTest::newRow("X11 over TCP") << "tcp/example.org:010" << "" << "" << "example.org:10";
        QTest::newRow("another socket's path") << "/run/x/socket" << "" << "" << "/run/x/socket";
        QTest::newRow("not a display name") << "nonsense" << "" << "" << "nonsense";
        QTest::newRow("a screen that is not a number") << ":0.x" << "" << "" << ":0.x";
        // One gauge a Wayland session, natively or through XWayland.
        QTest::newRow("XWayland") << ":1" << "wayland-0" << "xcb" << "wayland-0";
        QTest::newRow("Wayland asked for") << ":1" << "wayland-0" << "wayland" << "wayland-0";
        QTest::newRow("Wayland only") << "" << "wayland-0" << "" << "wayland-0";
        QTest::newRow("no display") << "" << "" << "offscreen" << "none";
    }

    void shouldNameTheDisplayAsTheServerKnowsIt()
    {
        QFETCH(QString, x11);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        setVariable("DISPLAY", x11);
        setVariable("WAYLAND_DISPLAY", wayland);
        setVariable("QT_QPA_PLATFORM", platform);
        QTEST(SingleInstance::displayName(), "name");
    }

    // XWayland where both displays are named; an empty name is no display.
    void shouldChooseTheDisplayTheSessionOffers_data()
    {
        QTest::addColumn<QString>("x11");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("problem");
        const QString unset;
        QTest::newRow("Wayland only") << unset << "wayland-9" << unset << unset << "";
        QTest::newRow("an empty DISPLAY beside Wayland") << "" << "wayland-9" << unset << unset << "";
        QTest::newRow("both") << ":4712" << "wayland-9" << unset << "xcb" << "cannot reach the X11 display ':4712'";
        QTest::newRow("X11 asked for, none named") << "" << "wayland-9" << "xcb" << "xcb" << "DISPLAY is not set";
        QTest::newRow("none") << "" << "" << unset << unset << "no display found";
    }

    void shouldChooseTheDisplayTheSessionOffers()
    {
        QFETCH(QString, x11);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QFETCH(QString, chosen);
        QFETCH(QString, problem);
        setVariable("DISPLAY", x11);
        setVariable("WAYLAND_DISPLAY", wayland);
        setVariable("QT_QPA_PLATFORM", platform);
        const QString said = Session::chooseDisplay();
        QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.startsWith(problem), qPrintable(said));
        QCOMPARE(qEnvironmentVariable("QT_QPA_PLATFORM", QString()), chosen);
    }

    // The name does not live in the runtime folder: a start without one is refused too.
    void shouldRefuseASecondGaugeHoweverItIsStarted()
    {
        setVariable("QT_QPA_PLATFORM", QString());
        setVariable("WAYLAND_DISPLAY", QString());
        setVariable("XDG_RUNTIME_DIR", QDir::tempPath());
        setVariable("DISPLAY", QStringLiteral(":21"));
        QVERIFY(SingleInstance::claim());
        for (const QString &runtime : {QDir::tempPath(), QString()}) {
            setVariable("XDG_RUNTIME_DIR", runtime);
            StandardError errors;
            QVERIFY(!SingleInstance::claim());
            QCOMPARE(errors.ownLines(),
                     QList<QByteArray>{"dimmerling: already running on display :21; not starting a second gauge"});
        }
        setVariable("DISPLAY", QStringLiteral(":210"));
        QVERIFY2(SingleInstance::claim(), "another display is free");
    }

    void shouldHandThisUsersCommandsToTheGauge_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QByteArray>("refusal"); // what the gauge says, or what is said without one
        QTest::addColumn<bool>("runs");
        QTest::newRow("settings") << ":31" << Command::Settings << QByteArray() << true;
        QTest::newRow("about") << ":32" << Command::About << QByteArray() << true;
        QTest::newRow("refused") << ":33" << Command::Settings << QByteArray("Settings is switched off") << true;
        QTest::newRow("no gauge") << ":34" << Command::Quit
                                  << QByteArray("no gauge of this user runs on display :34") << false;
    }

    void shouldHandThisUsersCommandsToTheGauge()
    {
        QFETCH(QString, display);
        QFETCH(Command, command);
        QFETCH(QByteArray, refusal);
        QFETCH(bool, runs);
        setVariable("DISPLAY", display);
        QVERIFY(!runs || SingleInstance::claim());
        QObject gauge;
        QList<Command> taken;
        answerRecording(&gauge, &taken, refusal);
        StandardError errors;
        auto sent = std::async(std::launch::async, [command] { return SingleInstance::send(command); });
        QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(taken, runs ? QList<Command>{command} : QList<Command>());
        QCOMPARE(sent.get(), refusal.isEmpty() ? 0 : 1);
        QCOMPARE(errors.ownLines(),
                 refusal.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{"dimmerling: " + refusal});
    }

    // A gauge stopped until the sender gave up (and said it failed) does not
    // carry the command out when it goes on.
    void shouldDropACommandItsSenderGaveUp()
    {
        setVariable("DISPLAY", QStringLiteral(":35"));
        QVERIFY(SingleInstance::claim());
        QObject gauge;
        QList<Command> taken;
        answerRecording(&gauge, &taken);
        StandardError errors;
        // This thread's event loop stands still until the sender gives up.
        QCOMPARE(std::async(std::launch::async, [] { return SingleInstance::send(Command::Quit); }).get(), 1);
        // Taken in order: once About is, Quit would have been.
        auto about = std::async(std::launch::async, [] { return SingleInstance::send(Command::About); });
        QTRY_VERIFY(about.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        QCOMPARE(about.get(), 0);
        QCOMPARE(taken, QList<Command>{Command::About});
        QCOMPARE(errors.ownLines(),
                 QList<QByteArray>{"dimmerling: the gauge on display :35 did not answer within 5 seconds"});
    }

    // Anyone may take any abstract name: only a holder that proves to be this
    // user keeps the gauge from starting.
    void shouldStartBesideAnotherUsersHold_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QByteArray>("holder"); // what the other user's process does with the name
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("another user's gauge") << ":36" << QByteArray("claim")
                                              << QByteArray("another user (uid 65534) holds");
        QTest::newRow("bound, never listened on") << ":38" << QByteArray("bind")
                                                  << QByteArray("another user (who did not answer) holds");
        QTest::newRow("listened on, never taken") << ":39" << QByteArray("fill")
                                                  << QByteArray("another user (who did not answer) holds");
    }

    void shouldStartBesideAnotherUsersHold()
    {
        QFETCH(QString, display);
        QFETCH(QByteArray, holder);
        QFETCH(QByteArray, said);
        if (::geteuid() != 0)
            QSKIP("only root may start a process of another user");
        QProcess squatter;
        const auto end = qScopeGuard([&squatter] {
            squatter.kill();
            squatter.waitForFinished();
        });
        startAsNobody(&squatter, holder.constData(), display);
        QTRY_VERIFY_WITH_TIMEOUT(isReady(&squatter), 10000);
        StandardError errors;
        QVERIFY(SingleInstance::claim());
        const QList<QByteArray> lines = errors.ownLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("dimmerling: " + said + " this gauge's name for display " + display.toLatin1()),
                 lines[0].constData());
    }

    // Nor is another user's process obeyed, or told this user's commands.
    void shouldTrustNoOtherUser()
    {
        if (::geteuid() != 0)
            QSKIP("only root may start a process of another user");
        QProcess squatter;
        QProcess stranger;
        const auto end = qScopeGuard([&squatter, &stranger] {
            for (QProcess *child : {&squatter, &stranger}) {
                child->kill();
                child->waitForFinished();
            }
        });
        startAsNobody(&squatter, "claim", QStringLiteral(":36"));
        QTRY_VERIFY_WITH_TIMEOUT(isReady(&squatter), 10000);
        StandardError errors;
        QCOMPARE(SingleInstance::send(Command::Settings), 1);
        QVERIFY2(errors.ownLines() == QList<QByteArray>{"dimmerling: another user (uid 65534) holds this user's gauge "
                                                        "name for display :36"},
                 errors.text().constData());

        setVariable("DISPLAY", QStringLiteral(":37"));
        QVERIFY(SingleInstance::claim());
        QObject gauge;
        QList<Command> taken;
        answerRecording(&gauge, &taken);
        startAsNobody(&stranger, "send", QStringLiteral(":37"));
        // Turned away: its connection closes without the command taken.
        QTRY_VERIFY_WITH_TIMEOUT(isReady(&stranger), 10000);
        auto mine = std::async(std::launch::async, [] { return SingleInstance::send(Command::About); });
        QTRY_COMPARE(taken, QList<Command>{Command::About});
        QCOMPARE(mine.get(), 0);
    }

    // A byte on the child's input after the signal ends a child that is
    // still running with status 11.
    void shouldEndAtOnceOnTerminationSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("ignoredAtStart");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGTERM") << SIGTERM << false << 0;
        QTest::newRow("SIGINT") << SIGINT << false << 0;
        QTest::newRow("SIGHUP") << SIGHUP << false << 0;
        QTest::newRow("SIGHUP under nohup") << SIGHUP << true << 11;
        QTest::newRow("SIGINT in a background job") << SIGINT << true << 11;
        QTest::newRow("SIGTERM, also where ignored") << SIGTERM << true << 0;
    }

    void shouldEndAtOnceOnTerminationSignals()
    {
        QFETCH(int, signal);
        QFETCH(bool, ignoredAtStart);
        QFETCH(int, status);
        QProcess child;
        child.setChildProcessModifier([ignored = ignoredAtStart ? signal : 0] {
            if (ignored)
                std::signal(ignored, SIG_IGN);
        });
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QTRY_VERIFY_WITH_TIMEOUT(isReady(&child), 10000);
        ::kill(pid_t(child.processId()), signal);
        child.write("x");
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), status);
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

    // %1 is the socket's escaped name; %2 a port where nothing listens; %3 a real daemon's address.
    void shouldLeaveASessionBusThatDoesNotAnswer_data()
    {
        QTest::addColumn<QByteArray>("socket");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("part"); // see playBus, or "daemon": a real dbus-daemon
        QTest::addColumn<bool>("left");
        const QByteArray abstract = QByteArray(1, '\0') + "tst_startup-" + QByteArray::number(::getpid());
        QTest::newRow("answers") << QByteArray("bus") << QByteArray("%3") << QByteArray("daemon") << false;
        QTest::newRow("answers, on tcp, anonymous") << QByteArray("tcp") << QByteArray("%3") << QByteArray("daemon")
                                                    << false;
        QTest::newRow("stopped") << QByteArray("bus") << QByteArray("unix:path=%1,guid=1") << QByteArray("stopped")
                                 << true;
        QTest::newRow("stopped, the runtime folder's") << QByteArray("bus") << QByteArray() << QByteArray("stopped")
                                                       << true;
        QTest::newRow("stopped, an abstract name") << abstract << QByteArray("unix:abstract=%1") << QByteArray("stopped")
                                                   << true;
        QTest::newRow("stopped, escaped, before another") << QByteArray("a bus") << QByteArray("unix:path=%1;tcp:host=h")
                                                          << QByteArray("stopped") << true;
        QTest::newRow("stopped, on tcp") << QByteArray("tcp") << QByteArray("tcp:host=127.0.0.1,port=%1")
                                         << QByteArray("stopped") << true;
        QTest::newRow("stopped, after a refused port")
            << QByteArray("bus") << QByteArray("nonce-tcp:host=127.0.0.1,port=%2;unix:path=%1")
            << QByteArray("stopped") << true;
        QTest::newRow("authenticates, then silent") << QByteArray("bus") << QByteArray("unix:path=%1")
                                                    << QByteArray("auth") << true;
        QTest::newRow("answers Hello, then silent") << QByteArray("bus") << QByteArray("unix:path=%1")
                                                    << QByteArray("hello") << true;
        QTest::newRow("answers after 0.8 s") << QByteArray("bus") << QByteArray("unix:path=%1") << QByteArray("late")
                                             << true;
        QTest::newRow("autolaunch: starts a program") << QByteArray() << QByteArray("autolaunch:") << QByteArray()
                                                      << true;
        QTest::newRow("not an address") << QByteArray() << QByteArray("garbage") << QByteArray() << true;
        QTest::newRow("closes after the greeting: Qt gives up by itself")
            << QByteArray("bus") << QByteArray("unix:path=%1") << QByteArray("closes") << false;
        QTest::newRow("not there: Qt gives up by itself") << QByteArray() << QByteArray("unix:path=%1") << QByteArray()
                                                          << false;
        QTest::newRow("disabled") << QByteArray() << QByteArray("disabled:") << QByteArray() << false;
    }

    void shouldLeaveASessionBusThatDoesNotAnswer()
    {
        QFETCH(QByteArray, socket);
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, part);
        QFETCH(bool, left);
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const bool abstract = socket.startsWith('\0');
        const QByteArray path = abstract || socket == "tcp" ? socket
                                                            : QFile::encodeName(runtime.filePath(QString::fromUtf8(socket)));
        QProcess daemon;
        const auto stop = qScopeGuard([&daemon] {
            daemon.kill();
            daemon.waitForFinished();
        });
        const int bus = socket.isEmpty() || part == "daemon" ? -1 : listenAsBus(path);
        const int refused = listenAsBus("tcp"); // closed at once: its port refuses
        sockaddr_in port = {};
        for (const int fd : {bus, refused}) {
            socklen_t size = sizeof port;
            if (::getsockname(fd, reinterpret_cast<sockaddr *>(&port), &size) == 0 && port.sin_family == AF_INET)
                address.replace(fd == bus ? "%1" : "%2", QByteArray::number(ntohs(port.sin_port)));
        }
        ::close(refused);
        address.replace("%1", abstract ? socket.mid(1) : QUrl::toPercentEncoding(QString::fromUtf8(path), "/"));
        if (part == "daemon") {
            QStringList arguments = {QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
            QFile tcp(runtime.filePath(QStringLiteral("tcp.conf")));
            if (socket == "tcp") {
                QVERIFY(tcp.open(QIODevice::WriteOnly) && tcp.write(anonymousTcpBus) && tcp.flush());
                arguments << QStringLiteral("--config-file=") + tcp.fileName();
            } else {
                arguments << QStringLiteral("--session") << QStringLiteral("--address=unix:path=") + QFile::decodeName(path);
            }
            daemon.start(QStringLiteral("dbus-daemon"), arguments);
            QVERIFY(daemon.waitForReadyRead(10000));
            address.replace("%3", daemon.readLine().trimmed());
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        std::thread fake(playBus, bus, part);
        StandardError errors;
        Session::avoidSilentSessionBus();
        fake.join();
        ::close(bus);
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS") != address, left);
        QCOMPARE(errors.ownLines().size(), left ? 1 : 0);
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return blockUntilSignalled();
    if (argc > 2 && qstrcmp(argv[1], "--as-nobody") == 0)
        return runAsNobody(argv[2]);
    QCoreApplication app(argc, argv);
    tst_Startup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
