#pragma once

#include <QByteArray>
#include <QString>

// A settings file on disk, read and replaced whole: the few things Qt has no
// call for (a read that never blocks, the owner kept, the kernel's rule for
// links in shared folders) beside QSaveFile.
namespace AtomicFile {

// Why the file at path is no 8-bit text to read: not a regular file, larger
// than 1 MiB, UTF-16 (a byte-order mark) or binary (a NUL in its first
// line), or the system's reason. Empty, with content filled, when it can be
// read; a missing file reads as empty.
QString read(const QString &path, QByteArray *content);

// Replaces the file the kernel opens for path (each link followed from the
// folder it really lives in) with content in one commit, keeping its mode,
// owner and group; the links stay. Where no new file can take its place (a
// closed folder, another user's file) it is written in place. False, with
// the old file whole and reason set, when it could not be written.
bool write(const QString &path, const QByteArray &content, QString *reason);

// Whether every user may write into folder: world-writable or sticky.
bool isOpenToAll(const QString &folder);

} // namespace AtomicFile
