#pragma once

// Faults of the file system for the tests: a settings file that cannot be
// read, and what the code under test says on standard error;
// and the files' bytes, read and written.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file's bytes, or "none" when it cannot be read.
inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("none");
}

// Writes content at path, making its folders; fails the test when it cannot.
inline void writeBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
}

// Puts at path something that is there but cannot be read as a regular
// file: "folder", "named pipe", "device link" or "unreadable" (a link to a
// write-only file, which even root may not read). Returns why it could not,
// or nothing.
inline QString makeUnreadable(const QString &path, const QByteArray &kind)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "folder")
        return ::mkdir(name.constData(), 0700) == 0 ? QString() : QStringLiteral("mkdir failed");
    if (kind == "named pipe")
        return ::mkfifo(name.constData(), 0600) == 0 ? QString() : QStringLiteral("mkfifo failed");
    if (kind == "device link")
        return QFile::link(QStringLiteral("/dev/null"), path) ? QString() : QStringLiteral("no link");
    const char *writeOnly = "/proc/sys/vm/compact_memory";
    if (::access(writeOnly, R_OK) == 0 || errno != EACCES)
        return QStringLiteral("no file that root may not read");
    return QFile::link(QString::fromLatin1(writeOnly), path) ? QString() : QStringLiteral("no link");
}

// What lstat says of path, and a link's target: equal before and after
// means nothing wrote over it.
inline QByteArray statusOf(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return "missing";
    return QByteArray::number(status.st_ino) + ' ' + QByteArray::number(status.st_mode, 8) + ' '
        + QByteArray::number(qint64(status.st_size)) + ' ' + QFile::encodeName(QFileInfo(path).symLinkTarget());
}

// Standard error, caught into a file while this lives.
class StandardError
{
public:
    StandardError()
        : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_file)
            ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~StandardError()
    {
        restore();
        if (m_file)
            std::fclose(m_file);
    }
    StandardError(const StandardError &) = delete;
    StandardError &operator=(const StandardError &) = delete;

    // Everything written so far; standard error goes back where it was.
    QByteArray text()
    {
        restore();
        if (!m_file)
            return "<not caught>";
        QFile caught;
        ::lseek(::fileno(m_file), 0, SEEK_SET);
        return caught.open(::fileno(m_file), QIODevice::ReadOnly) ? caught.readAll() : QByteArray();
    }

    // The lines that start with the program's own name.
    QList<QByteArray> ownLines()
    {
        QList<QByteArray> own;
        for (const QByteArray &line : text().split('\n')) {
            if (line.startsWith("dimmerling: "))
                own.append(line);
        }
        return own;
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    std::FILE *m_file = nullptr;
    int m_saved = -1;
};
