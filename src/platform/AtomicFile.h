#pragma once

#include <QByteArray>
#include <QString>

// A settings file on disk, read and replaced whole: QSaveFile, and beside it
// the few things Qt has no call for.
namespace AtomicFile {

// Why path holds no 8-bit text: not a regular file, over 1 MiB, UTF-16 (a
// byte-order mark), a NUL in its first line, or the system's reason. Empty,
// with content filled, when it can be read; a missing file reads as empty.
QString read(const QString &path, QByteArray *content);

// Replaces the file the kernel opens for path with content in one commit,
// its links kept, with its mode, owner and group; in place where no new file
// may take its place (a closed folder, another user's file). False, with
// the old file whole and reason set, when it could not be written.
bool write(const QString &path, const QByteArray &content, QString *reason);

// Whether every user may write into folder: world-writable or sticky.
bool isOpenToAll(const QString &folder);

} // namespace AtomicFile
