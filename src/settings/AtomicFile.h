#pragma once

#include <QByteArray>
#include <QString>

// A settings file read and replaced whole, walked name by name so that no link swapped
// after its check is followed.
namespace AtomicFile {

// Who may have put the file read there.
enum class From {
    Anyone,
    // This user or root alone: each link on the way and the file lie in a folder that is theirs, and
    // either nobody else may write that folder or the link or file is theirs too.
    UserOrRoot,
};

// Why path is no 8-bit text (not a regular file, over 1 MiB, UTF-16, a NUL
// in its first line, put there by another user), or empty with content read; missing reads as empty.
QString read(const QString &path, QByteArray *content, From from = From::Anyone);

// Replaces the file the kernel opens for path in one commit, keeping links, mode, owner and group;
// false, the old file whole, with reason, on failure. Where anyone but this user and root may
// write a folder, a link in it is followed only when it is this user's or root's.
bool write(const QString &path, const QByteArray &content, QString *reason);

// While one lives, SIGTERM, SIGINT and SIGHUP wait, in every thread: the first that came takes
// its course as the last one ends, so that no save is ended half done or leaves its files behind.
// A save takes milliseconds; nested ones are one.
class SignalsHeld
{
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;
};

} // namespace AtomicFile
