#include "platform/startup/SingleInstance.h"

#include "common/Logging.h"

#include <QRegularExpression>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// Plain sockets: QLocalServer would load QtNetwork into every gauge, and cannot tell the peer's user.
namespace {

// The socket stays open until the process ends: closing it would release the name.
int listener = -1;

uid_t peerUser(int socket)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 ? peer.uid : uid_t(-1);
}

// A socket holding the name (serve) or connected to its holder, waiting at most limit for the
// holder's queue; -1 with errno on failure. A leading NUL: the abstract namespace. The end of a
// long Wayland socket path tells displays apart.
int openName(bool serve, std::chrono::milliseconds limit = std::chrono::seconds(5))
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
    if (socket < 0)
        return -1;
    // A gauge whose event loop is stuck must not hang the command: limit at most each way.
    const timeval limits = {time_t(limit.count() / 1000), suseconds_t(limit.count() % 1000 * 1000)};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limits, sizeof limits);
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limits, sizeof limits);
    if (serve ? ::bind(socket, at, length) == 0 && ::listen(socket, 8) == 0 : ::connect(socket, at, length) == 0)
        return socket;
    const int error = errno;
    ::close(socket);
    errno = error;
    return -1;
}

// Connected to the name's holder by deadline; -1 with errno on failure (EAGAIN: its queue stayed full).
int reachHolder(std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    errno = EAGAIN;
    return left.count() > 0 ? openName(false, left) : -1;
}

// Takes the name (into listener), or says who holds it: the user proven by the credentials the
// kernel keeps for the connection, or -1 for a holder that refused the connection or left it queued
// until deadline. Nothing where the name was free, or cannot be had for another reason.
std::optional<uid_t> takeName(std::chrono::steady_clock::time_point deadline)
{
    while ((listener = openName(true)) < 0 && errno == EADDRINUSE) {
        if (const int connection = reachHolder(deadline); connection >= 0) {
            const uid_t user = peerUser(connection);
            ::close(connection);
            return user;
        }
        // A gauge refuses for a moment between taking the name and listening,
        // and one that just ended frees it: both are tried again.
        if (errno != ECONNREFUSED)
            return uid_t(-1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// One line on standard error: %1 is the display, %2 who holds the name.
void say(const char *line, const QString &holder = {})
{
    const QString text = QString::fromLatin1(line).replace(QLatin1String("%2"), holder);
    tellUser(text.arg(SingleInstance::displayName()));
}

// The X11 display name's grammar, [protocol/][host]:display[.screen], read here rather than by libxcb:
// from 1.16 on it takes "unix:" for the start of a socket's path, and "unix:0" no longer names ":0".
// The local socket (no host, "unix", or its path) is ":" and the number; other names stay as given.
QString x11Name(const QString &display)
{
    static const QRegularExpression local(QStringLiteral(R"(^(?:unix:)?/tmp/\.X11-unix/X0*([0-9]+)(?:\.[0-9]+)?$)"));
    static const QRegularExpression named(QStringLiteral(R"(^(?:[^/]*/)?([^/]*):0*([0-9]+)(?:\.[0-9]+)?$)"));
    if (const QRegularExpressionMatch path = local.match(display); path.hasMatch())
        return QLatin1Char(':') + path.captured(1);
    const QRegularExpressionMatch name = named.match(display);
    if (!name.hasMatch())
        return display;
    const QString host = name.captured(1);
    return (host == QLatin1String("unix") ? QString() : host) + QLatin1Char(':') + name.captured(2);
}

} // namespace

QString SingleInstance::displayName()
{
    // One gauge a Wayland session, whether it runs natively or through XWayland.
    if (QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY"); !wayland.isEmpty())
        return wayland;
    const QByteArray x11 = qgetenv("DISPLAY");
    return x11.isEmpty() ? QStringLiteral("none") : x11Name(QString::fromLocal8Bit(x11));
}

bool SingleInstance::claim()
{
    // Anyone may take any abstract name: refusing to start for another user's
    // hold, or for one that does not answer, would let them keep the gauge away.
    // A quarter of a second at most: the start must not wait on them.
    const std::optional<uid_t> holder = takeName(std::chrono::steady_clock::now() + std::chrono::milliseconds(250));
    if (!holder)
        return true;
    if (*holder == ::getuid()) {
        say("already running on display %1; not starting a second gauge");
        return false;
    }
    say("another user (%2) holds this gauge's name for display %1: starting without the check for a second "
        "gauge, and --settings, --about and --quit cannot reach this one",
        *holder == uid_t(-1) ? QStringLiteral("who did not answer") : QStringLiteral("uid %1").arg(*holder));
    return true;
}

void SingleInstance::answer(QObject *context, const std::function<QByteArray(Command)> &handler)
{
    if (listener < 0)
        return;
    auto *incoming = new QSocketNotifier(listener, QSocketNotifier::Read, context);
    QObject::connect(incoming, &QSocketNotifier::activated, context, [context, handler] {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            return;
        if (peerUser(connection) != ::getuid()) {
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
    if (gauge < 0) {
        say("no gauge of this user runs on display %1");
        return 1;
    }
    const uid_t user = peerUser(gauge);
    char reply[256] = {};
    // The gauge closes the connection once it has taken the command, or
    // first says why it refused it.
    const ssize_t replied = user == ::getuid() && ::send(gauge, &command, 1, MSG_NOSIGNAL) == 1
        ? ::recv(gauge, reply, sizeof reply - 1, 0)
        : -1;
    ::close(gauge);
    if (user != ::getuid())
        say("another user (uid %2) holds this user's gauge name for display %1", QString::number(user));
    else if (replied > 0)
        tellUser(QString::fromUtf8(reply));
    else if (replied < 0)
        say("the gauge on display %1 did not answer within 5 seconds");
    return replied == 0 ? 0 : 1;
}
