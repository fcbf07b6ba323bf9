#pragma once

#include <QByteArray>
#include <QList>

// Qt connects to a bus synchronously, under a lock every bus connection waits for: a daemon
// that takes connections but never answers would stall the program. These ask it first.
namespace BusProbe {

// The local socket a bus address names first (a path, or an abstract name after a NUL);
// fallback for an empty address, empty for other transports.
QByteArray socketOf(const QByteArray &address, const QByteArray &fallback);

// A non-blocking socket that has sent the bus's first handshake line: any answer shows the
// daemon alive. -1, with errno set, when that fails (EAGAIN: a full queue nobody takes).
int greet(const QByteArray &socket);

} // namespace BusProbe
