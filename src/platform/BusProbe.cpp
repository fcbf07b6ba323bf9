/*
 * Checks a D-Bus address the way the comments here say libdbus connects: it parses the address
 * into entries and tries them in order. A unix or tcp entry gets a nonblocking socket, then the
 * SASL authentication, then Hello and GetId, and the check passes only once both replies arrive.
 * One Deadline covers the whole probe, and the probe also stops as soon as the cancel descriptor
 * turns readable. Each Result carries a verdict, the entry that decided it and a reason.
 */
#include "platform/BusProbe.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QtEndian>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using BusProbe::Result;
using BusProbe::Verdict;

// When the probe gives up: at the timer's deadline, or once the cancelling descriptor is readable.
class Deadline
{
public:
    // The cancel descriptor may be negative, and then only the timer ends the probe.
    Deadline(QDeadlineTimer timer, int cancel)
        : m_timer(timer)
        , m_cancel(cancel)
    {
    }

    // Whether fd became ready for events in time.
    bool wait(int fd, short events) const
    {
        for (;;) {
            pollfd ready[2] = {{fd, events, 0}, {m_cancel, POLLIN, 0}}; // poll skips a negative descriptor
            const int count = ::poll(ready, 2, int(m_timer.remainingTime())); // -1 waits for ever
            // After an interruption the loop computes the remaining time again, so a signal never
            // makes the deadline longer.
            if (count < 0 && errno == EINTR)
                continue;
            // A count of 0 means the time ran out. Any event on the cancel descriptor counts as
            // giving up, even if fd is ready too. POLLERR or POLLHUP on fd counts as ready, and
            // the caller then finds the error with getsockopt or recv.
            return count > 0 && ready[1].revents == 0;
        }
    }

private:
    QDeadlineTimer m_timer;
    int m_cancel;
};

// A socket closed when it goes out of scope.
struct Socket
{
    Socket() = default;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    ~Socket() { reset(-1); }
    // Any descriptor already held is closed before the new one is taken. A -1 from a failed
    // socket() is stored as it is, and connectTo reports it.
    void reset(int descriptor)
    {
        if (fd >= 0)
            ::close(fd);
        fd = descriptor;
    }
    int fd = -1;
};

struct Entry
{
    // This is the entry as written, given back in Result.entry. The method is the text before the
    // first colon, and the values are unescaped; a key given twice keeps its last value, because
    // QMap::insert replaces.
    QByteArray text;
    QByteArray method;
    QMap<QByteArray, QByteArray> values;
};

// libdbus's unescaping: bytes other than these must come as %xx.
std::optional<QByteArray> unescape(const QByteArray &value)
{
    const auto isPlain = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || QByteArrayView("-_/\\*.").contains(c);
    };
    QByteArray plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (isPlain(c))
            plain += c;
        else if (c == '%' && i + 2 < value.size() && std::isxdigit(uchar(value.at(i + 1)))
                 && std::isxdigit(uchar(value.at(i + 2))))
            plain += QByteArray::fromHex(value.mid(std::exchange(i, i + 2) + 1, 2));
        else
            return std::nullopt;
    }
    return plain;
}

// The entries as libdbus parses them; none where it refuses the whole address.
std::optional<QList<Entry>> parse(const QByteArray &address)
{
    // For "unix:path=/a;", the split gives the entry and an empty string, and the empty string is
    // dropped. An empty address splits into a single empty text, which has no colon and is
    // refused. A ";;" in the middle is refused the same way.
    QList<QByteArray> texts = address.split(';');
    if (texts.size() > 1 && texts.constLast().isEmpty())
        texts.removeLast(); // a trailing ';' ends the list
    QList<Entry> entries;
    for (const QByteArray &text : std::as_const(texts)) {
        const qsizetype colon = text.indexOf(':');
        if (colon < 0)
            return std::nullopt;
        Entry entry{text, text.left(colon), {}};
        const QByteArray pairs = text.mid(colon + 1);
        // "unix:" gets no values at all, instead of one empty pair that would be refused.
        for (const QByteArray &pair : pairs.isEmpty() ? QList<QByteArray>() : pairs.split(',')) {
            const qsizetype equals = pair.indexOf('=');
            const auto value = unescape(pair.mid(equals + 1));
            // Without an '=' the index is -1, which is refused here along with an empty key (index
            // 0) and an empty value.
            if (equals <= 0 || equals + 1 == pair.size() || !value)
                return std::nullopt;
            entry.values.insert(pair.left(equals), *value);
        }
        entries << entry;
    }
    return entries;
}

Result fails(Verdict verdict, const QByteArray &why)
{
    return {verdict, {}, why};
}

Result answered()
{
    return {Verdict::Answers, {}, {}};
}

QByteArray errorText(int error)
{
    return QByteArray(std::strerror(error));
}

// Connects fd to address without blocking past the deadline.
Result connectTo(int fd, const sockaddr *address, socklen_t size, const Deadline &deadline)
{
    if (fd < 0)
        return fails(Verdict::Unreachable, errorText(errno));
    if (::connect(fd, address, size) == 0)
        return answered();
    // EAGAIN from a nonblocking connect on a unix socket means the listener's queue is full, so
    // the bus exists but is busy.
    if (errno == EAGAIN)
        return fails(Verdict::Busy, errorText(errno));
    // EINPROGRESS means the connection is still pending. The socket turns writable when the
    // connection finishes or fails, and SO_ERROR tells which.
    if (errno != EINPROGRESS)
        return fails(Verdict::Unreachable, errorText(errno));
    if (!deadline.wait(fd, POLLOUT))
        return fails(Verdict::Silent, "no connection in time");
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return error == 0 ? answered() : fails(Verdict::Unreachable, errorText(error));
}

Result openLocal(const Entry &entry, Socket &socket, const Deadline &deadline)
{
    const bool abstract = entry.values.contains("abstract");
    // Exactly one of path and abstract must be given. An entry that names tmpdir is refused,
    // whatever else it holds.
    if (abstract == entry.values.contains("path") || entry.values.contains("tmpdir"))
        return fails(Verdict::Unreachable, "no path or abstract name to connect to");
    // An abstract name is put in the Linux abstract namespace by a leading NUL. The address length
    // then covers exactly the name's bytes, with no NUL after them.
    const QByteArray name = abstract ? '\0' + entry.values.value("abstract") : entry.values.value("path");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The >= keeps the last byte of the zeroed sun_path free, so a path stays NUL-terminated. With
    // the usual 108 bytes, that allows up to 107.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return fails(Verdict::Unreachable, "the socket's name is too long");
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    return connectTo(socket.fd, reinterpret_cast<const sockaddr *>(&address),
                     socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size())), deadline);
}

// A host name lookup may wait on a name server: it runs on a thread of its own, which
// finishes by itself when the probe gave up on it.
struct Lookup
{
    // The last owner may be the detached thread, long after the probe gave up, so the result list
    // and the eventfd live until that thread is done with them.
    ~Lookup()
    {
        ::freeaddrinfo(found);
        ::close(done);
    }
    // The thread writes 1 here when it finishes, which lets Deadline wait on the lookup alongside
    // the cancel descriptor.
    int done = ::eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> finished = false; // found and error may be read
    addrinfo *found = nullptr;
    int error = 0;
};

std::shared_ptr<Lookup> lookUp(const Entry &entry, const Deadline &deadline, Result &failure)
{
    const QByteArray family = entry.values.value("family");
    // A missing family is a null value and means either family. Any value other than ipv4 or ipv6
    // is refused before a thread starts.
    if (!family.isNull() && family != "ipv4" && family != "ipv6") {
        failure = fails(Verdict::Unreachable, "unknown address family " + family);
        return {};
    }
    auto lookup = std::make_shared<Lookup>();
    const QByteArray host = entry.values.value("host", "localhost");
    const QByteArray port = entry.values.value("port");
    // The lambda holds its own copies of the shared pointer and the strings, so the probe may
    // return while the thread still runs.
    std::thread([lookup, host, port, family] {
        addrinfo hints = {};
        hints.ai_family = family.isNull() ? AF_UNSPEC : family == "ipv4" ? AF_INET : AF_INET6;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        lookup->error = ::getaddrinfo(host.constData(), port.constData(), &hints, &lookup->found);
        lookup->finished.store(true, std::memory_order_release);
        ::eventfd_write(lookup->done, 1);
    }).detach();
    // Paired with the thread's release store, the acquire load makes error and found visible once
    // the eventfd has woken the wait.
    if (!deadline.wait(lookup->done, POLLIN) || !lookup->finished.load(std::memory_order_acquire)) {
        failure = fails(Verdict::Silent, "the host name " + host + " was not found in time");
        return {};
    }
    if (lookup->error != 0) {
        failure = fails(Verdict::Unreachable, ::gai_strerror(lookup->error));
        return {};
    }
    return lookup;
}

// libdbus's nonce-tcp: the 16 bytes of the nonce file come before anything else.
Result sendNonce(int fd, const QByteArray &file)
{
    QByteArray nonce(16, '\0');
    const int source = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    // A nonce file shorter than 16 bytes, or one that cannot be opened, fails the entry.
    const bool read = source >= 0 && ::read(source, nonce.data(), 16) == 16;
    if (source >= 0)
        ::close(source);
    if (!read || ::send(fd, nonce.constData(), 16, MSG_NOSIGNAL) != 16)
        return fails(Verdict::Unreachable, "the nonce file " + file + " cannot be sent");
    return answered();
}

Result openTcp(const Entry &entry, Socket &socket, const Deadline &deadline)
{
    if (!entry.values.contains("port"))
        return fails(Verdict::Unreachable, "no port");
    // This is the failure kept when the lookup finds no address. lookUp overwrites it with its own
    // reason when it gives up.
    Result result = fails(Verdict::Unreachable, "no address for the host");
    const std::shared_ptr<Lookup> lookup = lookUp(entry, deadline, result);
    for (const addrinfo *at = lookup ? lookup->found : nullptr; at != nullptr; at = at->ai_next) {
        socket.reset(::socket(at->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        result = connectTo(socket.fd, at->ai_addr, at->ai_addrlen, deadline);
        // Addresses are tried in lookup order. The loop stops at the first verdict that is not
        // Unreachable, including Silent, because the deadline is shared and has passed.
        if (result.verdict != Verdict::Unreachable)
            break;
    }
    // A nonce-tcp entry that names no noncefile goes on without sending a nonce.
    if (result.verdict == Verdict::Answers && entry.method == "nonce-tcp" && entry.values.contains("noncefile"))
        return sendNonce(socket.fd, entry.values.value("noncefile"));
    return result;
}

// Sends all of data in time.
bool sendAll(int fd, QByteArray data, const Deadline &deadline)
{
    while (!data.isEmpty()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE.
        const ssize_t sent = ::send(fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // On EAGAIN or EINTR, send returns -1, so nothing is removed and the same bytes are sent
        // again.
        data.remove(0, qMax<ssize_t>(sent, 0));
        if (!data.isEmpty() && !deadline.wait(fd, POLLOUT))
            return false;
    }
    return true;
}

// Reads into buffer until enough says so; Answers then, or why not.
template<typename Enough>
Result readUntil(int fd, QByteArray &buffer, const Deadline &deadline, Enough enough)
{
    char chunk[4096];
    for (;;) {
        // Bytes already in the buffer are tested before any wait. Lines left over from an earlier
        // read are used without blocking.
        if (const auto done = enough(buffer))
            return *done;
        if (!deadline.wait(fd, POLLIN))
            return fails(Verdict::Silent, "no answer in time");
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // A return of 0 is the end of the stream.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            return fails(Verdict::Unreachable, "the bus closed the connection");
        buffer.append(chunk, qMax<ssize_t>(got, 0));
    }
}

void appendNumber(QByteArray &message, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    message.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// A method call to the bus daemon itself, without arguments, as a little-endian message.
QByteArray callToDaemon(quint32 serial, const QByteArray &member)
{
    QByteArray fields;
    const auto field = [&fields](char code, char type, const QByteArray &value) {
        // The first field, the object path of 21 bytes, takes 4 + 4 + 21 + 1 = 30 bytes. Two NULs
        // then align the next field at 32. No padding follows the last field, so the array length
        // leaves it out.
        fields.append((8 - fields.size() % 8) % 8, '\0'); // each field is a struct: 8-aligned
        fields.append(code).append(char(1)).append(type).append('\0');
        appendNumber(fields, quint32(value.size()));
        fields.append(value).append('\0');
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', member);
    field(6, 's', "org.freedesktop.DBus");
    // The header starts with the byte order ('l', little-endian), the type (1, a method call), the
    // flags (0) and the version (1). Then come the body length (0), the serial and the length of
    // the field array.
    QByteArray message("l\1\0\1", 4);
    for (const quint32 value : {quint32(0), serial, quint32(fields.size())})
        appendNumber(message, value);
    message += fields;
    // The header ends padded to 8 bytes, where the empty body would begin.
    return message.append((8 - message.size() % 8) % 8, '\0');
}

// Takes the whole messages off the front of buffer, counting the replies (returns and errors)
// into replies; false for bytes that are no D-Bus message.
bool countReplies(QByteArray &buffer, int &replies)
{
    while (buffer.size() >= 16) {
        const char order = buffer.at(0);
        if (order != 'l' && order != 'B')
            return false;
        const auto number = [&buffer, order](int at) {
            const quint32 raw = qFromUnaligned<quint32>(buffer.constData() + at);
            return order == 'l' ? qFromLittleEndian(raw) : qFromBigEndian(raw);
        };
        // The size is the 16 fixed bytes, plus the field array rounded up to 8, plus the body. For
        // fields of 100 and a body of 8, that is 16 + 104 + 8 = 128.
        const quint64 size = 16 + ((quint64(number(12)) + 7) & ~quint64(7)) + number(4);
        if (size > quint64(buffer.size()))
            return size < (quint64(1) << 27); // D-Bus's largest message
        // Type 2 is a method return and type 3 an error. Signals such as NameAcquired are taken
        // off the buffer but not counted.
        replies += buffer.at(1) == 2 || buffer.at(1) == 3;
        buffer.remove(0, qsizetype(size));
    }
    return true;
}

// Reads one line of the authentication into line.
Result readLine(int fd, QByteArray &buffer, const Deadline &deadline, QByteArray &line)
{
    Result result = readUntil(fd, buffer, deadline, [](const QByteArray &read) -> std::optional<Result> {
        return read.contains("\r\n") ? std::optional(answered()) : std::nullopt;
    });
    const qsizetype end = buffer.indexOf("\r\n");
    // The line keeps no CRLF, and whatever followed it stays in the buffer for the next read.
    line = buffer.left(end);
    buffer.remove(0, end + 2);
    return result;
}

// The answer to a DBUS_COOKIE_SHA1 challenge ("context id challenge", in hex) from the user's
// keyring, as libdbus gives it; empty when the keyring holds no such cookie.
QByteArray answerCookie(const QByteArray &challenge)
{
    const QList<QByteArray> words = QByteArray::fromHex(challenge).split(' ');
    const passwd *user = ::getpwuid(::getuid());
    // The context must not contain '/' or start with '.', so it can only name a file directly
    // inside ~/.dbus-keyrings.
    if (words.size() != 3 || words[0].isEmpty() || words[0].contains('/') || words[0].startsWith('.') || !user)
        return {};
    QFile keyring(QFile::decodeName(user->pw_dir) + QLatin1String("/.dbus-keyrings/") + QFile::decodeName(words[0]));
    if (!keyring.open(QIODevice::ReadOnly))
        return {};
    while (!keyring.atEnd()) {
        const QList<QByteArray> key = keyring.readLine().trimmed().split(' ');
        // Keyring lines are matched on their first word against the challenge's id. The third word
        // is the cookie.
        if (key.size() == 3 && key[0] == words[1]) {
            const QByteArray mine = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
            const QByteArray proof = words[2] + ':' + mine + ':' + key[2];
            // The client's random challenge is joined to the server's challenge and the cookie,
            // and the whole is hashed with SHA-1. The reply is "challenge hash", hex-encoded like
            // the rest of the exchange.
            return (mine + ' ' + QCryptographicHash::hash(proof, QCryptographicHash::Sha1).toHex()).toHex();
        }
    }
    return {};
}

// libdbus's authentication: its mechanisms in its order, each only while the bus offers it.
Result authenticate(int fd, QByteArray &buffer, const Deadline &deadline)
{
    QList<QByteArray> mechanisms = {"EXTERNAL", "DBUS_COOKIE_SHA1", "ANONYMOUS"};
    QByteArray said(1, '\0'); // the credentials byte
    QByteArray line;
    while (!mechanisms.isEmpty()) {
        const QByteArray mechanism = mechanisms.takeFirst();
        // The uid is sent in decimal and then hex-encoded: uid 1000 becomes "1000", which is
        // "31303030".
        const QByteArray identity = mechanism == "ANONYMOUS" ? "dimmerling" : QByteArray::number(::getuid());
        said += "AUTH " + mechanism + ' ' + identity.toHex() + "\r\n";
        // Each round sends what is pending and reads one line. Only a DATA line during
        // DBUS_COOKIE_SHA1 leaves something more to send.
        while (!said.isEmpty()) {
            if (!sendAll(fd, std::exchange(said, {}), deadline))
                return fails(Verdict::Unreachable, "the bus closed the connection");
            if (Result result = readLine(fd, buffer, deadline, line); result.verdict != Verdict::Answers)
                return result;
            if (line.startsWith("DATA ") && mechanism == "DBUS_COOKIE_SHA1") {
                const QByteArray answer = answerCookie(line.mid(5));
                // Without a matching cookie the exchange is cancelled, and the REJECTED answer
                // that follows moves on to the next mechanism.
                said = answer.isEmpty() ? QByteArray("CANCEL\r\n") : "DATA " + answer + "\r\n";
            }
        }
        if (line.startsWith("OK "))
            return answered();
        if (!line.startsWith("REJECTED"))
            return fails(Verdict::Unchecked, "answers the authentication with " + line.left(40));
        const QList<QByteArray> offered = line.split(' ');
        // The mechanism just tried was already taken off by takeFirst. The others stay only if the
        // REJECTED line lists them.
        mechanisms.removeIf([&offered](const QByteArray &mine) { return !offered.contains(mine); });
    }
    // libdbus gives up as soon.
    return fails(Verdict::Unreachable, "the bus takes none of this user's authentications");
}

// What Qt will do on the connection: the authentication, Hello, then a first call (Qt asks
// the daemon about names at once).
Result greet(int fd, const Deadline &deadline)
{
    QByteArray buffer;
    // Bytes that arrived after the OK line stay in the buffer and feed the reply count below.
    if (Result result = authenticate(fd, buffer, deadline); result.verdict != Verdict::Answers)
        return result;
    // BEGIN ends the authentication. The two calls follow in the same send, with serials 1 and 2.
    if (!sendAll(fd, "BEGIN\r\n" + callToDaemon(1, "Hello") + callToDaemon(2, "GetId"), deadline))
        return fails(Verdict::Unreachable, "the bus closed the connection");
    int replies = 0;
    return readUntil(fd, buffer, deadline, [&replies](QByteArray &read) -> std::optional<Result> {
        if (!countReplies(read, replies))
            return fails(Verdict::Unreachable, "the bus does not speak D-Bus");
        // Two replies, one for each call, are enough. An error reply also counts, because it shows
        // a daemon that speaks D-Bus.
        return replies < 2 ? std::nullopt : std::optional(answered());
    });
}

Result openEntry(const Entry &entry, Socket &socket, const Deadline &deadline)
{
    if (entry.method == "unix")
        return openLocal(entry, socket, deadline);
    if (entry.method == "tcp" || entry.method == "nonce-tcp")
        return openTcp(entry, socket, deadline);
    if (entry.method == "autolaunch" || entry.method == "unixexec")
        return fails(Verdict::Unchecked, "needs a program started to reach it");
    return fails(Verdict::Unreachable, "libdbus knows no such transport");
}

} // namespace

QByteArray BusProbe::sessionAddress()
{
    if (QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS"); !address.isEmpty())
        return address;
    // With no runtime folder the fallback is an address that needs autolaunch, which the probe
    // then reports as Unchecked.
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return "autolaunch:";
    const QByteArray socket = qgetenv("XDG_RUNTIME_DIR") + "/bus";
    struct stat status = {};
    // The socket only counts if it is a socket owned by this user. lstat makes sure a link to one
    // does not count.
    if (::lstat(socket.constData(), &status) != 0 || status.st_uid != ::getuid() || !S_ISSOCK(status.st_mode))
        return "autolaunch:";
    // "/", "\" and "*" stay plain and "~" is encoded. The plain bytes are then exactly the ones
    // unescape accepts.
    return "unix:path=" + socket.toPercentEncoding("/\\*", "~");
}

QByteArray BusProbe::systemAddress()
{
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QByteArray("unix:path=/var/run/dbus/system_bus_socket") : address;
}

// libdbus takes the first entry that connects, and goes on past one it cannot use.
BusProbe::Result BusProbe::ask(const QByteArray &address, QDeadlineTimer timer, int cancel)
{
    const Deadline deadline(timer, cancel);
    const auto entries = parse(address);
    if (!entries)
        return {Verdict::Unchecked, address, "is not a D-Bus address"};
    QByteArray reasons;
    for (const Entry &entry : *entries) {
        Socket socket;
        Result result = openEntry(entry, socket, deadline);
        const bool connected = result.verdict == Verdict::Answers; // libdbus stays with this entry
        if (connected)
            result = greet(socket.fd, deadline);
        result.entry = entry.text;
        // An entry that connected decides the result even if its greeting fails. Before
        // connecting, only Unreachable moves on to the next entry; Busy, Silent and Unchecked stop
        // the probe.
        if (result.verdict != Verdict::Unreachable || connected)
            return result;
        // The reasons read like "unix:path=/a: No such file or directory; tcp:host=h,port=1: ...",
        // one for each entry tried.
        reasons += (reasons.isEmpty() ? "" : "; ") + entry.text + ": " + result.reason;
    }
    // An address always holds an entry: parse refuses an empty one.
    return {Verdict::Unreachable, address, reasons};
}
