#include "platform/BusProbe.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

QByteArray BusProbe::socketOf(const QByteArray &address, const QByteArray &fallback)
{
    const QByteArray first = address.split(';').constFirst();
    if (first.isEmpty())
        return fallback;
    if (!first.startsWith("unix:"))
        return {};
    for (const QByteArray &pair : first.mid(5).split(',')) {
        QByteArray value = QByteArray::fromPercentEncoding(pair.mid(pair.indexOf('=') + 1));
        if (pair.startsWith("path="))
            return value;
        if (pair.startsWith("abstract="))
            return QByteArray(1, '\0') + value;
    }
    return {};
}

int BusProbe::greet(const QByteArray &socket)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (socket.isEmpty() || socket.size() >= qsizetype(sizeof address.sun_path)) {
        errno = EINVAL;
        return -1;
    }
    std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
    const QByteArray auth = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::getuid()).toHex() + "\r\n";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address),
                  socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socket.size())))
            == 0
        && ::send(fd, auth.constData(), size_t(auth.size()), MSG_NOSIGNAL) == auth.size())
        return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}
