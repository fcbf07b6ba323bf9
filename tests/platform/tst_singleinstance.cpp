/*
 * Tests SingleInstance: how displayName reduces DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM to
 * one name, and that claim refuses a second claim on the same display name. It also tests that
 * send hands a command to the process that called answer, and what happens when no gauge runs or
 * another user's process holds or calls the name. Rows use distinct display numbers, so no row
 * meets a name claimed earlier in this process. The root-only test forks children that drop to uid
 * Nobody and report on a pipe once they have bound or sent.
 */
#include "Faults.h"
#include "platform/startup/SingleInstance.h"

#include <QTest>

#include <csignal>
#include <cstddef>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using Command = SingleInstance::Command;
// Lets Command serve as a QTest column type.
Q_DECLARE_METATYPE(Command)

namespace {

// Sets (or, for an empty value, unsets) a variable.
void setVariable(const char *name, const QString &value)
{
    // Unsetting rather than setting empty makes an empty row value mean the variable is absent.
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toLocal8Bit());
}

constexpr uid_t Nobody = 65534;

// A process of user nobody that holds this user's name for display
// (squatting) or sends a command to it, then signals ready on a pipe and
// lives until killed.
pid_t startNobody(const QByteArray &display, bool squat)
{
    // The pipe makes the parent wait until the child has bound or sent, so the test never races
    // the child.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = "dimmerling/" + QByteArray::number(::getuid()) + '/' + display;
        // sun_path[0] stays zero from the initializer, making an abstract name; the uid is read
        // before the ids drop, so the name carries the parent's uid, and the length counts the NUL
        // and the name with no terminator.
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
        const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        // The group is dropped before the user, since once the uid is no longer root setresgid
        // would be refused.
        const bool done = ::setresgid(Nobody, Nobody, Nobody) == 0 && ::setresuid(Nobody, Nobody, Nobody) == 0
            && (squat ? ::bind(socket, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(socket, 1) == 0
                      : ::connect(socket, reinterpret_cast<sockaddr *>(&address), length) == 0
                          && ::send(socket, "q", 1, 0) == 1);
        // Reports y or n, then sleeps in pause until stop kills it; _exit keeps the child from
        // running the parent's exit handlers.
        [[maybe_unused]] const ssize_t written = ::write(ready[1], done ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    // Starts as n, so a child that dies before writing makes read return 0 and this return -1.
    char done = 'n';
    [[maybe_unused]] const ssize_t got = ::read(ready[0], &done, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    return done == 'y' ? child : -1;
}

void stop(pid_t child)
{
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void shouldNameTheDisplayAsTheServerKnowsIt_data();
    void shouldNameTheDisplayAsTheServerKnowsIt();
    void shouldRefuseASecondGaugeHoweverItIsStarted_data();
    void shouldRefuseASecondGaugeHoweverItIsStarted();
    void shouldHandThisUsersCommandsToTheGauge_data();
    void shouldHandThisUsersCommandsToTheGauge();
    void shouldSaySoWhenNoGaugeRuns();
    void shouldTrustNoOtherUser();
};

void tst_SingleInstance::shouldNameTheDisplayAsTheServerKnowsIt_data()
{
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("name");
    // X11 names lose the screen number and the display number's leading zeros, and the unix: and
    // unix/ spellings become the bare :N, so :0.1 and unix:0.0 both give :0; a host such as
    // localhost is kept.
    QTest::newRow("X11") << ":0" << "" << "" << ":0";
    QTest::newRow("X11, second screen") << ":0.1" << "" << "" << ":0";
    QTest::newRow("X11, leading zeros") << ":0300" << "" << "" << ":300";
    QTest::newRow("X11, local socket named") << "unix:0.0" << "" << "" << ":0";
    QTest::newRow("X11, local socket as a protocol") << "unix/:0" << "" << "" << ":0";
    QTest::newRow("forwarded X11") << "localhost:10.0" << "" << "" << "localhost:10";
    QTest::newRow("not a display name") << "nonsense" << "" << "" << "nonsense";
    // With both displays set, WAYLAND_DISPLAY is used only when the platform asks for wayland, or
    // when DISPLAY is unset; with neither, the name is none.
    QTest::newRow("XWayland") << ":1" << "wayland-0" << "xcb" << ":1";
    QTest::newRow("Wayland asked for") << ":1" << "wayland-0" << "wayland" << "wayland-0";
    QTest::newRow("Wayland only") << "" << "wayland-0" << "" << "wayland-0";
    QTest::newRow("no display") << "" << "" << "offscreen" << "none";
}

void tst_SingleInstance::shouldNameTheDisplayAsTheServerKnowsIt()
{
    QFETCH(QString, x11);
    QFETCH(QString, wayland);
    QFETCH(QString, platform);
    QFETCH(QString, name);
    setVariable("DISPLAY", x11);
    setVariable("WAYLAND_DISPLAY", wayland);
    setVariable("QT_QPA_PLATFORM", platform);
    QCOMPARE(SingleInstance::displayName(), name);
}

void tst_SingleInstance::shouldRefuseASecondGaugeHoweverItIsStarted_data()
{
    QTest::addColumn<QString>("firstDisplay");
    QTest::addColumn<QString>("secondDisplay");
    QTest::addColumn<QString>("secondRuntime");
    // Each second start is refused however its runtime folder or display spelling differs, so the
    // claim does not rest on XDG_RUNTIME_DIR.
    QTest::newRow("the same start") << ":21" << ":21" << QDir::tempPath();
    QTest::newRow("no runtime folder") << ":22" << ":22" << "";
    QTest::newRow("a runtime folder that is not there") << ":23" << ":23" << "/nonexistent";
    QTest::newRow("leading zeros") << ":24" << ":0024" << QDir::tempPath();
    QTest::newRow("another screen, a local socket named") << ":25" << "unix:25.1" << QDir::tempPath();
}

void tst_SingleInstance::shouldRefuseASecondGaugeHoweverItIsStarted()
{
    QFETCH(QString, firstDisplay);
    QFETCH(QString, secondDisplay);
    QFETCH(QString, secondRuntime);
    setVariable("QT_QPA_PLATFORM", QString());
    setVariable("WAYLAND_DISPLAY", QString());
    setVariable("XDG_RUNTIME_DIR", QDir::tempPath());
    setVariable("DISPLAY", firstDisplay);
    QVERIFY(SingleInstance::claim());
    setVariable("XDG_RUNTIME_DIR", secondRuntime);
    setVariable("DISPLAY", secondDisplay);
    QVERIFY(!SingleInstance::claim());
    // :21 becomes :210, a different display, so the refusal is per display name and not per
    // process.
    setVariable("DISPLAY", firstDisplay + QLatin1Char('0'));
    QVERIFY2(SingleInstance::claim(), "another display is free");
}

void tst_SingleInstance::shouldHandThisUsersCommandsToTheGauge_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<Command>("command");
    QTest::newRow("settings") << ":31" << Command::Settings;
    QTest::newRow("about") << ":32" << Command::About;
}

void tst_SingleInstance::shouldHandThisUsersCommandsToTheGauge()
{
    QFETCH(QString, display);
    QFETCH(Command, command);
    setVariable("DISPLAY", display);
    QVERIFY(SingleInstance::claim());
    QObject gauge;
    QList<Command> taken;
    SingleInstance::answer(&gauge, [&taken](Command command) { taken << command; });
    // send runs on another thread because it waits for its reply, which needs this thread's events
    // processed; QTRY_COMPARE processes them while it polls.
    auto sent = std::async(std::launch::async, [command] { return SingleInstance::send(command); });
    QTRY_COMPARE(taken, QList<Command>{command});
    QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QCOMPARE(sent.get(), 0);
}

void tst_SingleInstance::shouldSaySoWhenNoGaugeRuns()
{
    setVariable("DISPLAY", QStringLiteral(":39"));
    StandardError errors;
    // Nothing claimed :39, so send returns 1 and writes exactly the one line below.
    QCOMPARE(SingleInstance::send(Command::Quit), 1);
    const QList<QByteArray> said = errors.ownLines();
    QCOMPARE(said, QList<QByteArray>{"dimmerling: no gauge of this user runs on display :39"});
}

// Anyone may take any abstract name or connect to it: another user's
// process is neither obeyed nor allowed to stop the gauge.
void tst_SingleInstance::shouldTrustNoOtherUser()
{
    if (::geteuid() != 0)
        QSKIP("only root may start a process of another user");
    setVariable("DISPLAY", QStringLiteral(":41"));
    const pid_t squatter = startNobody(":41", true);
    QVERIFY(squatter > 0);
    StandardError errors;
    // With nobody's process already holding the name of :41, claim still succeeds and send is
    // refused with 1; two lines follow, both naming uid 65534, the first also :41.
    const bool started = SingleInstance::claim();
    const int sent = SingleInstance::send(Command::Settings);
    // Stopped before the checks, since a failing QVERIFY returns at once and would leave the child
    // running.
    stop(squatter);
    QVERIFY(started);
    QCOMPARE(sent, 1);
    const QList<QByteArray> said = errors.ownLines();
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].contains("uid 65534") && said[0].contains(":41"), said[0].constData());
    QVERIFY2(said[1].contains("uid 65534"), said[1].constData());

    setVariable("DISPLAY", QStringLiteral(":42"));
    QVERIFY(SingleInstance::claim());
    QObject gauge;
    QList<Command> taken;
    SingleInstance::answer(&gauge, [&taken](Command command) { taken << command; });
    // The stranger has connected and sent its byte before this send starts, yet only this user's
    // About reaches the callback and this send still returns 0.
    const pid_t stranger = startNobody(":42", false);
    QVERIFY(stranger > 0);
    auto mine = std::async(std::launch::async, [] { return SingleInstance::send(Command::About); });
    QTRY_COMPARE(taken, QList<Command>{Command::About});
    stop(stranger);
    QCOMPARE(mine.get(), 0);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
