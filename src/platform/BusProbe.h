#pragma once

#include <QByteArray>
#include <QList>

// Qt connects to a D-Bus bus synchronously, under a lock that every bus
// connection waits for, so a daemon that takes connections but never answers
// (stopped, or overloaded) would stall the program. These ask it first, with
// a plain socket that never blocks.
namespace BusProbe {

// The local socket a bus address names first: a path, or an abstract name
// after a NUL; fallback for an empty address, empty for other transports.
QByteArray socketOf(const QByteArray &address, const QByteArray &fallback);

// A non-blocking connection to socket that has sent the first line of the
// bus's handshake: any answer shows the daemon alive. -1, with errno set,
// when that fails (EAGAIN: a full queue nobody takes from).
int greet(const QByteArray &socket);

} // namespace BusProbe
