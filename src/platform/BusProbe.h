#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

// Qt connects to a bus synchronously, under a lock every bus connection waits for: a daemon
// that takes connections but never answers would stall the program (Qt 6.4 and 6.8 alike).
// These ask it first, over the entry of the address that libdbus would take, the whole way Qt
// will go: the connection, the authentication, Hello and one more call to the daemon.
namespace BusProbe {

enum class Verdict {
    Answers, // the bus answered it all: Qt may connect
    Unreachable, // no entry connects, or the bus closed the connection: Qt gives up at once too
    Silent, // the entry libdbus would take did not answer in time: Qt would wait for it
    Busy, // that entry's queue of new connections is full: worth asking again later
    Unchecked, // that entry is of a kind not asked here (autolaunch:, unixexec:, an unparsable address)
};

struct Result {
    Verdict verdict;
    QByteArray entry; // the entry libdbus would take, or the whole address when none is
    QByteArray reason; // for a log line or a message: why not Answers
};

// The address libdbus takes for the session bus (the variable, else the runtime folder's
// socket, else autolaunch:) and for the system bus (the variable, else the standard socket).
QByteArray sessionAddress();
QByteArray systemAddress();

// Asks address's bus, giving up at timer's deadline (never for QDeadlineTimer::Forever) or once
// cancel (a file descriptor, or -1) becomes readable: then Silent.
Result ask(const QByteArray &address, QDeadlineTimer timer, int cancel = -1);

} // namespace BusProbe
