#include "platform/startup/SingleInstance.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Plain sockets: QLocalServer would load QtNetwork into every gauge, and cannot tell the peer's user.
namespace {

// Held open until the process ends: closing it would release the name.
int listener = -1;

uid_t peerUser(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.uid : uid_t(-1);
}

// A socket holding the name (serve) or connected to its holder; -1 with errno on failure. A leading
// NUL: the abstract namespace. The end of a long Wayland socket path tells displays apart.
int openName(bool serve)
{
    sockaddr_un address = {};
    const QByteArray name = ("dimmerling/" + QByteArray::number(::getuid()) + '/'
                             + SingleInstance::displayName().toLocal8Bit())
                                .right(qsizetype(sizeof address.sun_path) - 1);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto *at = reinterpret_cast<const sockaddr *>(&address);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    const int socket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (serve ? SOCK_NONBLOCK : 0), 0);
    // A gauge whose event loop is stuck must not hang the command: five
    // seconds at most each way.
    const timeval limit = {5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (serve ? ::bind(socket, at, length) == 0 && ::listen(socket, 8) == 0 : ::connect(socket, at, length) == 0)
        return socket;
    const int error = errno;
    ::close(socket);
    errno = error;
    return -1;
}

// One line on standard error: %1 is the display, %2 the user id.
void say(const char *line, uid_t user = 0)
{
    QString text = QString::fromLatin1(line).replace(QLatin1String("%2"), QString::number(user));
    std::fprintf(stderr, "dimmerling: %s\n", qPrintable(text.arg(SingleInstance::displayName())));
}

} // namespace

QString SingleInstance::displayName()
{
    const QByteArray x11 = qgetenv("DISPLAY");
    QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    // Where XWayland runs the gauge is on X11 unless Wayland is asked for.
    if (!wayland.isEmpty() && (qgetenv("QT_QPA_PLATFORM").startsWith("wayland") || x11.isEmpty()))
        return wayland;
    // libxcb's own reading, so that every spelling of a display counts once.
    char *host = nullptr;
    int number = 0;
    if (x11.isEmpty() || xcb_parse_display(x11.constData(), &host, &number, nullptr) == 0)
        return x11.isEmpty() ? QStringLiteral("none") : QString::fromLocal8Bit(x11);
    const QString name = QString::fromLocal8Bit(host);
    std::free(host);
    return (name == QLatin1String("unix") ? QString() : name) + QLatin1Char(':') + QString::number(number);
}

bool SingleInstance::claim()
{
    listener = openName(true);
    if (listener >= 0 || errno != EADDRINUSE)
        return true;
    const int holder = openName(false);
    const uid_t user = holder < 0 ? ::getuid() : peerUser(holder);
    ::close(holder);
    // Anyone may take any abstract name: refusing to start for another
    // user's hold would let them keep the gauge away.
    if (user == ::getuid())
        say("already running on display %1; not starting a second gauge");
    else
        say("another user (uid %2) holds this gauge's name for display %1: starting without the check for a "
            "second gauge, and --settings, --about and --quit cannot reach this one",
            user);
    return user != ::getuid();
}

void SingleInstance::answer(QObject *context, const std::function<QByteArray(Command)> &handler)
{
    if (listener < 0)
        return;
    auto *incoming = new QSocketNotifier(listener, QSocketNotifier::Read, context);
    QObject::connect(incoming, &QSocketNotifier::activated, context, [context, handler] {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0 || peerUser(connection) != ::getuid()) {
            ::close(connection);
            return;
        }
        auto *said = new QSocketNotifier(connection, QSocketNotifier::Read, context);
        QObject::connect(said, &QSocketNotifier::activated, context, [said, connection, handler] {
            said->setEnabled(false);
            said->deleteLater();
            char command = 0;
            // A sender that gave up waiting (a gauge stopped a while) was told it failed.
            pollfd sender = {connection, POLLRDHUP, 0};
            const bool waiting = ::poll(&sender, 1, 0) == 0;
            const bool known = waiting && ::recv(connection, &command, 1, 0) == 1
                && QByteArray("saq").contains(command);
            const QByteArray refusal = known ? handler(Command(command)) : QByteArray();
            if (!refusal.isEmpty())
                ::send(connection, refusal.constData(), size_t(refusal.size()), MSG_NOSIGNAL);
            // Quit's connection is closed by the kernel as the program ends.
            if (command != char(Command::Quit))
                ::close(connection);
        });
    });
}

int SingleInstance::send(Command command)
{
    const int gauge = openName(false);
    const uid_t user = gauge < 0 ? ::getuid() : peerUser(gauge);
    char reply[256] = {};
    // The gauge closes the connection once it has taken the command, or
    // first says why it refused it.
    const ssize_t replied = gauge >= 0 && user == ::getuid() && ::send(gauge, &command, 1, MSG_NOSIGNAL) == 1
        ? ::recv(gauge, reply, sizeof reply - 1, 0)
        : -1;
    ::close(gauge);
    if (gauge < 0)
        say("no gauge of this user runs on display %1");
    else if (user != ::getuid())
        say("another user (uid %2) holds this user's gauge name for display %1", user);
    else if (replied > 0)
        std::fprintf(stderr, "dimmerling: %s\n", reply);
    else if (replied < 0)
        say("the gauge on display %1 did not answer within 5 seconds");
    return replied == 0 ? 0 : 1;
}
