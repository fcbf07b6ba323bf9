#include "platform/startup/Session.h"

#include "common/Logging.h"
#include "platform/BusProbe.h"
#ifdef DIMMERLING_LAYER_SHELL
#include "platform/LayerShellDesktop.h"
#endif

#include <QDir>

#include <xcb/xcb.h>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

bool Session::layerShellOffered()
{
#ifdef DIMMERLING_LAYER_SHELL
    return LayerShellDesktop::offered();
#else
    return false;
#endif
}

QString Session::chooseDisplay()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray display = qgetenv("DISPLAY");
    if (wayland && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        // The gauge runs natively on layer surfaces, and through XWayland where Qt's Wayland plugin is missing.
        if (layerShellOffered())
            qputenv("QT_QPA_PLATFORM", display.isEmpty() ? "wayland" : "wayland;xcb");
        else if (!display.isEmpty())
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Other platforms (offscreen, vnc, a Wayland compositor) answer for themselves.
    if (platform != "xcb" && (!platform.isEmpty() || wayland))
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

void Session::repairFolderVariables()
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

void Session::endOnTerminationSignals()
{
    // The kernel and the X server release the windows, the tray icon and
    // the bus names; the event loop may never come back to quit.
    const auto end = [](int) { ::_exit(0); };
    std::signal(SIGTERM, end);
    // nohup and background jobs started with these ignored want them ignored.
    for (const int signal : {SIGINT, SIGHUP}) {
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            std::signal(signal, end);
    }
}

// Qt's own connection then goes the same way again: half a second for the probe keeps the two
// together well within the second and a half the gauge may take to show, however late the bus.
void Session::avoidSilentSessionBus()
{
    const QByteArray address = BusProbe::sessionAddress();
    const QDeadlineTimer deadline(500);
    BusProbe::Result bus = BusProbe::ask(address, deadline);
    // A full queue of new connections may empty while there is time.
    while (bus.verdict == BusProbe::Verdict::Busy && !deadline.hasExpired()) {
        ::usleep(50'000);
        bus = BusProbe::ask(address, deadline);
    }
    // A bus that cannot be reached at all is fine: Qt then gives up at once.
    if (bus.verdict == BusProbe::Verdict::Answers || bus.verdict == BusProbe::Verdict::Unreachable)
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
    const QByteArray why = bus.verdict == BusProbe::Verdict::Unchecked ? "at '" + bus.entry + "' " + bus.reason
                                                                       : QByteArray("does not answer");
    tellUser(QStringLiteral("the session bus %1: running without it (no screen readers, the tray icon only in "
                            "an XEmbed tray)")
                 .arg(QString::fromLocal8Bit(why)));
}

void Session::dropUnusableScaleFactor()
{
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    const double value = factor.toDouble(); // 0 when not a number
    if (factor.isEmpty() || (value > 0 && qIsFinite(value)))
        return;
    tellUser(QStringLiteral("QT_SCALE_FACTOR=%1 is not a positive number: ignored").arg(QString::fromLocal8Bit(factor)));
    qunsetenv("QT_SCALE_FACTOR");
}
