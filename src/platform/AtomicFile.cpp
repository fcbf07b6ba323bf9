#include "platform/AtomicFile.h"

#include "common/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MaxSize = qint64(1) << 20; // 1 MiB

QString whyNotText(const QByteArray &content)
{
    if (content.size() > MaxSize)
        return QStringLiteral("it is larger than 1 MiB");
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return QStringLiteral("it is UTF-16 text, not 8-bit text");
    const qsizetype firstLine = content.contains('\n') ? content.indexOf('\n') : content.size();
    return content.first(firstLine).contains('\0') ? QStringLiteral("it holds NUL bytes, not text") : QString();
}

// The file the kernel opens: a link's text counts from the folder it really lives in (Qt cleans "../x"
// as text). Another user's link (not root's) in a folder all may write is refused, as protected_symlinks does.
QString resolved(QString path, QString *reason)
{
    for (int links = 0; links <= 40; ++links) { // the kernel's own limit
        const QFileInfo info(path);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        const QByteArray there = QFile::encodeName(QDir(folder).filePath(info.fileName()));
        struct stat link = {};
        if (folder.isEmpty() || ::lstat(there.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            *reason = folder.isEmpty() ? QStringLiteral("its folder %1 is not there").arg(info.absolutePath()) : QString();
            return folder.isEmpty() ? QString() : QFile::decodeName(there);
        }
        if (link.st_uid != ::geteuid() && link.st_uid != 0 && AtomicFile::isOpenToAll(folder)) {
            *reason = QStringLiteral("%1 is another user's link in a folder every user may write")
                          .arg(QFile::decodeName(there));
            std::fprintf(stderr, "dimmerling: not following %s\n", qPrintable(*reason));
            return {};
        }
        char target[PATH_MAX];
        const ssize_t size = ::readlink(there.constData(), target, sizeof target);
        path = QDir(folder).filePath(QFile::decodeName(QByteArray(target, qMax<ssize_t>(size, 0))));
    }
    *reason = QStringLiteral("too many links");
    return {};
}

// QSaveFile keeps neither the owner (root would take a user's file over) nor the exact mode.
bool keepOwnerAndMode(int file, const struct stat &old)
{
    struct stat now = {};
    return ::fstat(file, &now) == 0
        && ((now.st_uid == old.st_uid && now.st_gid == old.st_gid) || ::fchown(file, old.st_uid, old.st_gid) == 0)
        && ::fchmod(file, old.st_mode & 07777) == 0;
}

} // namespace

QString AtomicFile::read(const QString &path, QByteArray *content)
{
    content->clear();
    // Only a regular file is opened: a pipe or a device could block.
    const QFileInfo info(path);
    QFile file(path);
    if (info.exists() && !info.isFile())
        return info.isDir() ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file (a pipe or a device)");
    if (!info.exists() || !file.open(QIODevice::ReadOnly))
        return info.exists() ? file.errorString() : QString();
    // One byte past the limit tells a larger file, however large it is.
    *content = file.read(MaxSize + 1);
    QString why = file.error() != QFileDevice::NoError ? file.errorString() : whyNotText(*content);
    if (!why.isEmpty())
        content->clear();
    return why;
}

bool AtomicFile::write(const QString &path, const QByteArray &content, QString *reason)
{
    const QString target = resolved(path, reason);
    if (target.isEmpty())
        return false;
    struct stat old = {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    // QSaveFile's temporary name is the file's and 7 bytes more.
    if (exists && QFile::encodeName(QFileInfo(target).fileName()).size() > NAME_MAX - 7) {
        *reason = QStringLiteral("its name is too long to replace it safely");
        return false;
    }
    QSaveFile file(target);
    file.setDirectWriteFallback(true);
    // A new file of another user's that this user may write would be this
    // user's: that file is written in place, without the whole-file guarantee.
    if (file.open(QIODevice::WriteOnly) && exists && !keepOwnerAndMode(int(file.handle()), old)) {
        QFile inPlace(target);
        const bool written = inPlace.open(QIODevice::ReadWrite) && inPlace.write(content) == content.size()
            && inPlace.resize(content.size()) && inPlace.flush();
        *reason = written ? QString() : inPlace.errorString();
        return written;
    }
    // Qt 6.4 commits even when the buffered bytes never reached the disk.
    if (!file.isOpen() || file.write(content) != content.size() || !file.flush() || !file.commit()) {
        *reason = file.errorString();
        return false;
    }
    qCInfo(lcSettings, "saved %s", qPrintable(target));
    return true;
}

bool AtomicFile::isOpenToAll(const QString &folder)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 && (status.st_mode & (S_IWOTH | S_ISVTX));
}
