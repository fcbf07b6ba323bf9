#include "settings/AtomicFile.h"

#include "common/Logging.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file descriptor, closed with its holder.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    bool close() // whether the last of its bytes reached the file system
    {
        return ::close(std::exchange(m_fd, -1)) == 0;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool isUserOrRoot(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// Whether anyone but this user and root may add, remove or swap names in the folder: its
// group (whoever is in it), every user, or another user who owns it.
bool othersMayWrite(const struct stat &folder)
{
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || !isUserOrRoot(folder.st_uid);
}

// The text of the link at name in folder; empty where there is none.
QByteArray linkText(int folder, const QByteArray &name)
{
    char text[PATH_MAX];
    const ssize_t size = ::readlinkat(folder, name.constData(), text, sizeof text);
    return size > 0 ? QByteArray(text, size) : QByteArray();
}

// The path of name in the folder held open, for messages.
QString pathIn(int folder, const QByteArray &name)
{
    const QByteArray found = linkText(AT_FDCWD, "/proc/self/fd/" + QByteArray::number(folder));
    const QByteArray path = found.isEmpty() ? QByteArray("?") : found;
    return QFile::decodeName(path.endsWith('/') ? path + name : path + '/' + name);
}

// Which names on the way a walk takes: all, links as a save may follow them, or only what this
// user or root may have put there.
enum class Trust { Anyone, SaveLinks, UserOrRoot };

// Why the link or file at name, in the folder held open, may not be taken, or nothing.
QString whyNotTrusted(int folder, const QByteArray &name, const struct stat &entry, Trust trust)
{
    struct stat there = {};
    if (trust == Trust::Anyone || (trust == Trust::SaveLinks && !S_ISLNK(entry.st_mode)))
        return {};
    if (::fstat(folder, &there) != 0)
        return errorText(errno);
    if (trust == Trust::SaveLinks)
        return isUserOrRoot(entry.st_uid) || !othersMayWrite(there)
            ? QString()
            : QStringLiteral("%1 is another user's link in a folder other users may write").arg(pathIn(folder, name));
    return isUserOrRoot(there.st_uid) && (!othersMayWrite(there) || isUserOrRoot(entry.st_uid))
        ? QString()
        : S_ISREG(entry.st_mode) ? QStringLiteral("another user may have put it there")
                                 : QStringLiteral("another user may have put %1 on its way").arg(pathIn(folder, name));
}

// Where a walk ends: the last name's folder, held open, and what the name is there.
struct Place
{
    Fd folder;
    QByteArray name;
    bool exists = false;
    struct stat status = {};
    bool folderMissing = false; // a name on the way is not there, or no folder
};

// Walks path as the kernel would, name by name, each folder and link held open: a link counts
// from the folder it really lives in, and nothing swapped after its check is followed.
// Why not, with untrusted set where a name on the way was refused, or nothing.
QString locate(const QString &path, Trust trust, Place *place, bool *untrusted = nullptr)
{
    const QByteArray bytes = QFile::encodeName(path);
    QByteArrayList rest = bytes.split('/');
    Fd folder(::open(bytes.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int links = 0; folder.isValid();) {
        rest.removeAll(QByteArray());
        rest.removeAll(".");
        if (rest.isEmpty())
            return QStringLiteral("it is a folder");
        const QByteArray name = rest.takeFirst();
        Fd entry(::openat(folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status = {};
        if (!entry.isValid() || ::fstat(entry.get(), &status) != 0) {
            if (errno == ENOENT && rest.isEmpty()) {
                *place = {std::move(folder), name, false, {}};
                return {};
            }
            place->folderMissing = errno == ENOENT;
            return errno == ENOENT ? QStringLiteral("its folder %1 is not there").arg(QFileInfo(path).absolutePath())
                                   : errorText(errno);
        }
        if (QString why = whyNotTrusted(folder.get(), name, status, trust); !why.isEmpty()) {
            if (untrusted != nullptr)
                *untrusted = true;
            return why;
        }
        if (S_ISLNK(status.st_mode)) {
            // The text of the link held open, which is the one checked, whatever now has its name.
            const QByteArray text = linkText(entry.get(), "");
            if (++links > 40 || text.isEmpty()) // the kernel's own limit
                return links > 40 ? QStringLiteral("too many links") : errorText(ENOENT);
            rest = text.split('/') + rest;
            if (text.startsWith('/'))
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        } else if (rest.isEmpty()) {
            *place = {std::move(folder), name, true, status};
            return {};
        } else if (S_ISDIR(status.st_mode)) {
            folder = std::move(entry);
        } else {
            place->folderMissing = true;
            return errorText(ENOTDIR);
        }
    }
    return errorText(errno);
}

// Why the file found is not opened, or nothing: a pipe or a device could block.
QString whyNotRegular(const Place &place)
{
    if (!place.exists || S_ISREG(place.status.st_mode))
        return {};
    return S_ISDIR(place.status.st_mode) ? QStringLiteral("it is a folder")
                                         : QStringLiteral("it is not a regular file (a pipe or a device)");
}

// Opens the regular file found once more by its name, for access; why not, or nothing. Nothing
// swapped is followed: a link (ELOOP) or another file that took the name after the walk is refused.
QString reopen(const Place &place, int access, const char *when, Fd *file)
{
    if (QString why = whyNotRegular(place); !why.isEmpty())
        return why;
    file->reset(::openat(place.folder.get(), place.name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file->isValid() && errno != ELOOP)
        return errorText(errno);
    struct stat opened = {};
    if (file->isValid() && ::fstat(file->get(), &opened) == 0 && opened.st_dev == place.status.st_dev
        && opened.st_ino == place.status.st_ino)
        return {};
    file->reset();
    return QStringLiteral("another file took its name ") + QLatin1String(when);
}

bool writeAll(int file, const QByteArray &content)
{
    for (qsizetype done = 0; done < content.size();) {
        const ssize_t written = ::pwrite(file, content.constData() + done, size_t(content.size() - done), done);
        if (written < 0 && errno != EINTR)
            return false;
        done += qMax<ssize_t>(written, 0);
    }
    return true;
}

// The temporary file does not keep the owner (root would take a user's file over) nor the exact mode.
bool keepOwnerAndMode(int file, const struct stat &old)
{
    struct stat now = {};
    return ::fstat(file, &now) == 0
        && ((now.st_uid == old.st_uid && now.st_gid == old.st_gid) || ::fchown(file, old.st_uid, old.st_gid) == 0)
        && ::fchmod(file, old.st_mode & 07777) == 0;
}

QByteArray temporaryName(const QByteArray &name)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, 'X');
    for (char &letter : suffix)
        letter = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return name + '.' + suffix;
}

enum class Outcome { Replaced, Failed, NoNewFile };

// A new file beside the old one, renamed over its name once whole on the disk: the rename
// replaces whatever has the name then, a link too, and never follows it.
Outcome replace(const Place &place, const QByteArray &content, QString *reason)
{
    // The kernel would not open a read-only file for writing: nor is it replaced.
    if (place.exists && ::faccessat(place.folder.get(), place.name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        *reason = errorText(errno);
        return Outcome::Failed;
    }
    QByteArray temporary;
    Fd file;
    for (int tries = 0; tries < 100 && !file.isValid() && (tries == 0 || errno == EEXIST); ++tries) {
        temporary = temporaryName(place.name);
        file.reset(::openat(place.folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    }
    if (!file.isValid()) {
        *reason = errorText(errno);
        return errno == EACCES && place.exists ? Outcome::NoNewFile : Outcome::Failed;
    }
    // A new file of another user's that this user may write would be this user's.
    const bool ours = !place.exists || keepOwnerAndMode(file.get(), place.status);
    // Closed before the rename, or the close would show as a write of the file under its name.
    const bool replaced = ours && writeAll(file.get(), content) && ::fsync(file.get()) == 0 && file.close()
        && ::renameat(place.folder.get(), temporary.constData(), place.folder.get(), place.name.constData()) == 0;
    *reason = replaced || !ours ? QString() : errorText(errno);
    if (!replaced)
        ::unlinkat(place.folder.get(), temporary.constData(), 0);
    return replaced ? Outcome::Replaced : ours ? Outcome::Failed : Outcome::NoNewFile;
}

// Where no new file may take its place: the same file, written over from its start and cut to
// its new length. It stays whole as long as the program runs to the end of it.
bool writeInPlace(const Place &place, const QByteArray &content, QString *reason)
{
    Fd file;
    *reason = reopen(place, O_WRONLY, "during the save", &file);
    if (!reason->isEmpty())
        return false;
    // The room first: a full disk then stops the save before it changed a byte.
    const bool room = content.isEmpty() || ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, content.size()) == 0
        || (errno != ENOSPC && errno != EDQUOT);
    const bool written = room && writeAll(file.get(), content) && ::ftruncate(file.get(), content.size()) == 0
        && ::fsync(file.get()) == 0;
    *reason = written ? QString() : errorText(errno);
    return written;
}

constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
std::mutex heldLock;
int heldDepth = 0;
struct sigaction heldBefore[std::size(EndingSignals)];
std::atomic<int> heldArrived{0};

} // namespace

QString AtomicFile::read(const QString &path, QByteArray *content, From from)
{
    content->clear();
    Place place;
    QString why = locate(path, from == From::Anyone ? Trust::Anyone : Trust::UserOrRoot, &place);
    // A missing folder holds no file: it reads as empty, as a missing file does.
    if (!why.isEmpty() || !place.exists)
        return place.folderMissing ? QString() : why;
    Fd opened;
    why = reopen(place, O_RDONLY, "as it was read", &opened);
    if (!why.isEmpty())
        return why;
    QFile file;
    file.open(opened.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    // One byte past the limit tells a larger file, however large it is.
    *content = file.read(MaxSize + 1);
    QString notText = file.error() != QFileDevice::NoError ? file.errorString() : whyNotText(*content);
    if (!notText.isEmpty())
        content->clear();
    return notText;
}

bool AtomicFile::write(const QString &path, const QByteArray &content, QString *reason)
{
    const SignalsHeld held;
    Place place;
    bool untrusted = false;
    *reason = locate(path, Trust::SaveLinks, &place, &untrusted);
    if (untrusted)
        tellUser(QStringLiteral("not following ") + *reason);
    if (!reason->isEmpty())
        return false;
    // The temporary file's name is the file's and 7 bytes more.
    *reason = place.name.size() > NAME_MAX - 7 ? QStringLiteral("its name is too long to replace it safely")
                                                : whyNotRegular(place);
    if (!reason->isEmpty())
        return false;
    const Outcome outcome = replace(place, content, reason);
    const bool saved = outcome == Outcome::Replaced || (outcome == Outcome::NoNewFile && writeInPlace(place, content, reason));
    if (saved)
        qCInfo(lcSettings, "saved %s", qPrintable(pathIn(place.folder.get(), place.name)));
    return saved;
}

AtomicFile::SignalsHeld::SignalsHeld()
{
    const std::lock_guard guard(heldLock);
    if (heldDepth++ > 0)
        return;
    heldArrived = 0;
    struct sigaction hold = {};
    hold.sa_handler = [](int signal) { heldArrived.store(signal); };
    hold.sa_flags = SA_RESTART;
    sigfillset(&hold.sa_mask);
    // A handler, not a blocked mask: the kernel gives a signal to any thread that does not block it.
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
        // One ignored stays ignored (nohup).
        if (::sigaction(EndingSignals[i], nullptr, &heldBefore[i]) == 0 && heldBefore[i].sa_handler != SIG_IGN)
            ::sigaction(EndingSignals[i], &hold, nullptr);
    }
}

AtomicFile::SignalsHeld::~SignalsHeld()
{
    {
        const std::lock_guard guard(heldLock);
        if (--heldDepth > 0)
            return;
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
            ::sigaction(EndingSignals[i], &heldBefore[i], nullptr);
    }
    if (const int signal = heldArrived.exchange(0))
        ::raise(signal);
}
