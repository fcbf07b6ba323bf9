#include "platform/AtomicFile.h"

#include "common/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MaxSize = 1024 * 1024;
constexpr int MaxLinks = 40; // the kernel's own limit

QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device");
    return QStringLiteral("it is not a regular file");
}

QString whyNotText(const QByteArray &content)
{
    if (content.size() > MaxSize)
        return QStringLiteral("it is larger than 1 MiB");
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return QStringLiteral("it is UTF-16 text, not 8-bit text");
    if (content.left(content.indexOf('\n')).contains('\0'))
        return QStringLiteral("it holds NUL bytes, not text");
    return {};
}

// The file named in folder; its link's target when it is a link, refused
// where the kernel's protected_symlinks rule would refuse it: another
// user's link (not root's) in a folder every user may write.
QString linkTarget(const QString &folder, const QString &there, bool *isLink, QString *reason)
{
    struct stat link = {};
    const QByteArray name = QFile::encodeName(there);
    *isLink = ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    if (!*isLink)
        return there;
    if (link.st_uid != ::geteuid() && link.st_uid != 0 && AtomicFile::isOpenToAll(folder)) {
        *reason = QStringLiteral("%1 is another user's link in a folder every user may write").arg(there);
        std::fprintf(stderr, "dimmerling: not following %s\n", qPrintable(*reason));
        return {};
    }
    char target[PATH_MAX];
    const ssize_t size = ::readlink(name.constData(), target, sizeof target);
    const QString text = QFile::decodeName(QByteArray(target, size < 0 ? 0 : size));
    return QDir(folder).filePath(text);
}

// The file the kernel opens for path: a link's text is read from the folder
// the link really lives in, so "../x" behind a linked folder is not taken
// as plain text (QSaveFile and QFileInfo::symLinkTarget would).
QString resolved(QString path, QString *reason)
{
    for (int depth = 0; depth < MaxLinks; ++depth) {
        const QFileInfo info(path);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty()) {
            *reason = QStringLiteral("its folder %1 is not there").arg(info.absolutePath());
            return {};
        }
        bool isLink = false;
        path = linkTarget(folder, QDir(folder).filePath(info.fileName()), &isLink, reason);
        if (!isLink || path.isEmpty())
            return path;
    }
    *reason = systemError(ELOOP);
    return {};
}

bool failed(QString *reason, const QString &why)
{
    *reason = why;
    return false;
}

// Without the whole-file guarantee: the only way to keep a file that no new
// file of this user's may replace.
bool writeInPlace(const QString &target, const QByteArray &content, QString *reason)
{
    QFile file(target);
    if (!file.open(QIODevice::ReadWrite) || file.write(content) != content.size() || !file.resize(content.size())
        || !file.flush())
        return failed(reason, file.errorString());
    qCInfo(lcSettings, "saved %s in place", qPrintable(target));
    return true;
}

// Root saving a user's file must not take it over: QSaveFile keeps the
// mode only.
bool keepOwner(int file, const QFileInfo &old)
{
    struct stat now = {};
    return ::fstat(file, &now) == 0
        && ((now.st_uid == old.ownerId() && now.st_gid == old.groupId())
            || ::fchown(file, old.ownerId(), old.groupId()) == 0);
}

} // namespace

QString AtomicFile::read(const QString &path, QByteArray *content)
{
    content->clear();
    // Non-blocking, so a pipe or a device in the file's place is only looked at.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return errno == ENOENT || errno == ENOTDIR ? QString() : systemError();
    struct stat status = {};
    QFile file;
    if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const QString why = S_ISREG(status.st_mode) ? systemError() : kindOf(status.st_mode);
        ::close(handle);
        return why;
    }
    // One byte past the limit tells a larger file, however large it is.
    *content = file.read(MaxSize + 1);
    const QString why = file.error() != QFileDevice::NoError ? file.errorString() : whyNotText(*content);
    if (!why.isEmpty())
        content->clear();
    return why;
}

bool AtomicFile::write(const QString &path, const QByteArray &content, QString *reason)
{
    const QString target = resolved(path, reason);
    if (target.isEmpty())
        return false;
    const QFileInfo old(target);
    // A new file would be this user's.
    if (old.exists() && ::geteuid() != 0 && old.ownerId() != ::geteuid())
        return writeInPlace(target, content, reason);
    QSaveFile file(target);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return failed(reason, file.errorString());
    if (old.exists() && !keepOwner(int(file.handle()), old))
        return writeInPlace(target, content, reason);
    if (file.write(content) != content.size() || !file.commit())
        return failed(reason, file.errorString());
    qCInfo(lcSettings, "saved %s", qPrintable(target));
    return true;
}

bool AtomicFile::isOpenToAll(const QString &folder)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 && (status.st_mode & (S_IWOTH | S_ISVTX));
}
