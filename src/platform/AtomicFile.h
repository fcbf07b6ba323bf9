#pragma once

#include <QByteArray>
#include <QString>

// A settings file read and replaced whole through QSaveFile, with the few things Qt has no call for.
namespace AtomicFile {

// Why path is no 8-bit text (not a regular file, over 1 MiB, UTF-16, a NUL
// in its first line), or empty with content read; missing reads as empty.
QString read(const QString &path, QByteArray *content);

// Replaces the file the kernel opens for path in one commit, keeping links, mode, owner and group;
// false, the old file whole, with reason, on failure.
bool write(const QString &path, const QByteArray &content, QString *reason);

// Whether every user may write into folder: world-writable or sticky.
bool isOpenToAll(const QString &folder);

} // namespace AtomicFile
