#include "platform/startup/Session.h"

#include "common/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t ending = 0;

// Only async-signal-safe work here: the event loop does the rest. A main
// thread blocked outside the event loop (a display or bus that does not
// answer) never reads the pipe: the alarm then ends the program.
void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    if (ending == 0) {
        ending = 1;
        ::alarm(1);
    }
}

void endNow(int)
{
    ::_exit(0);
}

// The local sockets libdbus would try for the session bus, in its order:
// DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus. Other transports
// (tcp, autolaunch) are not looked at.
QList<QByteArray> sessionBusSockets()
{
    const QByteArray runtimeBus = qgetenv("XDG_RUNTIME_DIR") + "/bus";
    QByteArray addresses = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (addresses.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        addresses = "unix:runtime=yes";
    QList<QByteArray> sockets;
    for (const QByteArray &address : addresses.split(';')) {
        if (!address.startsWith("unix:"))
            continue;
        for (const QByteArray &pair : address.mid(5).split(',')) {
            const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
            if (pair.startsWith("path="))
                sockets << value;
            else if (pair.startsWith("abstract="))
                sockets << QByteArray(1, '\0') + value;
            else if (pair == "runtime=yes")
                sockets << runtimeBus;
        }
    }
    return sockets;
}

// Whether the first session bus that takes a connection answers the first
// step of its handshake in time; true when there is none to ask (Qt then
// fails at once by itself).
bool sessionBusAnswers(int milliseconds)
{
    for (const QByteArray &name : sessionBusSockets()) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            continue;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int connected = ::connect(bus, reinterpret_cast<const sockaddr *>(&address),
                                        socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size())));
        // EAGAIN: a backlog nobody takes from.
        if (connected != 0 && errno != EAGAIN) {
            ::close(bus);
            continue;
        }
        const QByteArray auth = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
        pollfd reply = {bus, POLLIN, 0};
        const bool answered = connected == 0 && ::send(bus, auth.constData(), size_t(auth.size()), MSG_NOSIGNAL) > 0
            && ::poll(&reply, 1, milliseconds) > 0;
        ::close(bus);
        return answered;
    }
    return true;
}

} // namespace

void Session::preferX11()
{
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

QString Session::displayProblem()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray display = qgetenv("DISPLAY");
    // Other platforms (offscreen, vnc, a Wayland compositor) answer for themselves.
    const bool x11 = platform == "xcb" || (platform.isEmpty() && !wayland);
    if (!x11)
        return {};
    if (display.isEmpty())
        return wayland ? QStringLiteral("DISPLAY is not set, but QT_QPA_PLATFORM asks for X11")
                       : QStringLiteral("no display found (DISPLAY and WAYLAND_DISPLAY are not set): "
                                        "the gauge needs a graphical session");
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0)
        return {};
    return QStringLiteral("cannot reach the X11 display '%1'%2: the gauge needs a graphical session")
        .arg(QString::fromLocal8Bit(display),
             error == XCB_CONN_CLOSED_PARSE_ERR ? QStringLiteral(" (not a display name)") : QString());
}

void Session::settleBaseFolders()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configHome.isEmpty() && QDir::isRelativePath(configHome)) {
        qCInfo(lcSettings, "XDG_CONFIG_HOME is not an absolute path (%s): ignored", qPrintable(configHome));
        qunsetenv("XDG_CONFIG_HOME");
    }
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return;
    const passwd *user = ::getpwuid(::getuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] != '/') {
        qCInfo(lcSettings, "HOME is not set and the password database names no home folder");
        return;
    }
    qCInfo(lcSettings, "HOME is not set: using %s from the password database", user->pw_dir);
    qputenv("HOME", user->pw_dir);
}

void Session::reportWaylandLimits()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    std::fputs("dimmerling: running on Wayland without X11 (XWayland): placement and staying on top "
               "are not available here\n",
               stderr);
}

void Session::endOnTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = endNow;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = onTerminationSignal;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void Session::quitOnTerminationSignals()
{
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
}

void Session::avoidSilentSessionBus()
{
    if (sessionBusAnswers(1000))
        return;
    // Qt would wait for it on the main thread, with no window shown, as the
    // screen readers' bridge and the tray icon ask for it. A socket that
    // refuses every connection makes both give up at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
    std::fputs("dimmerling: the session bus does not answer: running without it (no screen readers, the tray "
               "icon only in an XEmbed tray)\n",
               stderr);
}

void Session::dropUnusableScaleFactor()
{
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    bool number = false;
    const double value = factor.toDouble(&number);
    // Qt crashes or aborts on a factor that is not positive.
    if (factor.isEmpty() || (number && value > 0 && qIsFinite(value)))
        return;
    std::fprintf(stderr, "dimmerling: QT_SCALE_FACTOR=%s is not a positive number: ignored\n", factor.constData());
    qunsetenv("QT_SCALE_FACTOR");
}
