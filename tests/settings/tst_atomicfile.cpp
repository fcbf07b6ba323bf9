/*
 * Tests AtomicFile against real files in a new temporary folder for every test. Reads must refuse
 * anything that is not 8-bit settings text, stop at 1 MiB, and clear the content they return.
 * Writes must replace the file the kernel reaches through any links with a new inode that keeps
 * its mode and owner. Where no new file may take its place they write in place, and when they fail
 * they leave the old content whole. Many rows need root to chown, mount a small tmpfs or act as
 * other users through forked children, and are skipped without it.
 */
#include "Faults.h"
#include "settings/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <sys/mount.h>
#include <sys/wait.h>

namespace {

// Used both as user and as group id, both when files are chowned and when writeAs switches its
// child.
constexpr uid_t Nobody = 65534;
constexpr uid_t User = 65533; // a second user of no name

// Every regular file under folder, links not followed.
QStringList regularFiles(const QString &folder)
{
    QStringList files;
    // Hidden files are included so that a leftover temporary file is caught; links are skipped, so
    // links made by a row never show.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Sorted, so a comparison with an expected list does not depend on the order in the folder.
    files.sort();
    return files;
}

// Writes as user, through a child that takes on that user's rights.
bool writeAs(uid_t user, const QString &path, const QByteArray &content)
{
    const pid_t child = ::fork();
    QString reason;
    if (child == 0)
        ::_exit(::setgid(user) == 0 && ::setuid(user) == 0 && AtomicFile::write(path, content, &reason) ? 0 : 1);
    int status = 0;
    // True only when the child exited normally with status 0, that is, switched user and saved.
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes every free block of the disk; the files already there keep theirs.
bool fill(const QString &path)
{
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const QByteArray block(4096, 'f');
    // Writes 4096-byte blocks; on ENOSPC the block is halved, 4096, 2048 and so on down to 1, and
    // 1/2 = 0 ends the loop. Any other error ends it at once.
    for (qsizetype size = block.size(); file >= 0 && size > 0;) {
        if (::write(file, block.constData(), size_t(size)) < 0)
            size = errno == ENOSPC ? size / 2 : 0;
    }
    // The disk counts as full only when the last error was ENOSPC.
    const bool full = file >= 0 && errno == ENOSPC;
    ::close(file);
    return full;
}

} // namespace

class tst_AtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // emplace destroys the previous test's folder with its files and makes a new one.
    void init() { QVERIFY(m_dir.emplace().isValid()); }

    void shouldReadOnlyEightBitTextAndNeverBlock_data()
    {
        // sparseSize 0 writes kind as content, 1 also stretches the file to 1 GiB, and -1 makes
        // the special file kind names.
        QTest::addColumn<QByteArray>("kind"); // a Faults.h kind, or the file's content
        QTest::addColumn<qint64>("sparseSize");
        // Text the read's reason must contain; empty means the read succeeds and returns kind.
        QTest::addColumn<QString>("reason");
        const QByteArray text = "; note\n[S]\nk=1\n";
        QTest::newRow("text") << text << qint64(0) << "";
        // Only the first line is checked for NUL, so this reads as text.
        QTest::newRow("NUL after the first line") << text + QByteArray("x\0y\n", 4) << qint64(0) << "";
        QTest::newRow("1 MiB") << QByteArray(qsizetype(1) << 20, ';') << qint64(0) << "";
        // One byte over 1 MiB is refused.
        QTest::newRow("1 MiB and a byte") << QByteArray((qsizetype(1) << 20) + 1, ';') << qint64(0) << "larger than 1 MiB";
        // A sparse 1 GiB file takes no disk, and it must be refused by its size, without reading
        // it.
        QTest::newRow("1 GiB, sparse") << text << qint64(1) << "larger than 1 MiB";
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE[\0S\0]\0", 8) << qint64(0) << "UTF-16";
        QTest::newRow("UTF-16, big-endian") << QByteArray("\xFE\xFF\0[\0S\0]", 8) << qint64(0) << "UTF-16";
        QTest::newRow("NUL in the first line") << QByteArray("[S]\0\nk=1\n", 9) << qint64(0) << "NUL";
        QTest::newRow("NUL, no line ending") << QByteArray("[S]\0", 4) << qint64(0) << "NUL";
        QTest::newRow("folder") << QByteArray("folder") << qint64(-1) << "folder";
        QTest::newRow("named pipe") << QByteArray("named pipe") << qint64(-1) << "not a regular file";
        QTest::newRow("device link") << QByteArray("device link") << qint64(-1) << "not a regular file";
        // Without the leading letter the text matches whatever case that letter has.
        QTest::newRow("unreadable") << QByteArray("unreadable") << qint64(-1) << "ermission denied";
    }

    // Whatever is not settings text is named, read no further than 1 MiB, and
    // gives no content; a missing file reads as empty.
    void shouldReadOnlyEightBitTextAndNeverBlock()
    {
        QFETCH(QByteArray, kind);
        QFETCH(qint64, sparseSize);
        QFETCH(QString, reason);
        const QString path = pathOf("settings.ini");
        if (sparseSize < 0) {
            // A non-empty result is the reason this kind cannot be made here.
            const QString unmade = makeUnreadable(path, kind);
            if (!unmade.isEmpty())
                QSKIP(qPrintable(unmade));
        } else {
            writeBytes(path, kind);
            // 1 << 30 stretches the file to 1 GiB with a hole.
            QVERIFY(sparseSize == 0 || QFile::resize(path, sparseSize << 30));
        }
        // Preset, so a failing read is seen to clear it.
        QByteArray content = "old";
        // Every text contains the empty string, so success rows are checked by the comparison
        // after this one.
        QVERIFY2(AtomicFile::read(path, &content).contains(reason), qPrintable(AtomicFile::read(path, &content)));
        QCOMPARE(content, reason.isEmpty() ? kind : QByteArray());
        // A missing file is no failure: empty reason, empty content.
        QCOMPARE(AtomicFile::read(pathOf("missing.ini"), &content), QString());
        QCOMPARE(content, QByteArray());
    }

    void shouldWriteTheFileTheKernelOpensKeepingLinksModeAndOwner_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("links"); // "name>target", made in this order; @ is the test's folder
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");  // of the stored file; 0: none there yet
        QTest::addColumn<uid_t>("owner"); // of the stored file and its group
        const uid_t me = ::geteuid();
        const QStringList none;
        // Without root only rows with the user's own writable file run; the others are skipped.
        QTest::newRow("0600") << "a.ini" << none << "a.ini" << 0600 << me;
        QTest::newRow("0444, saved by root") << "a.ini" << none << "a.ini" << 0444 << me;
        QTest::newRow("another user's, saved by root") << "a.ini" << none << "a.ini" << 0640 << Nobody;
        QTest::newRow("new file") << "a.ini" << none << "a.ini" << 0 << me;
        QTest::newRow("absolute link") << "l.ini" << QStringList{"l.ini>@/real/a.ini"} << "real/a.ini" << 0640 << me;
        QTest::newRow("relative link") << "l.ini" << QStringList{"l.ini>real/a.ini"} << "real/a.ini" << 0600 << me;
        QTest::newRow(".. behind a linked folder")
            << "l.ini" << QStringList{"l.ini>sub/settings.ini", "sub>far/dir", "far/dir/settings.ini>../real.ini"}
            << "far/real.ini" << 0600 << me;
        QTest::newRow("linked ~/.config and a dotfile")
            << "home/.config/dimmerling/settings.ini"
            << QStringList{"home/.config>../cfg", "cfg/dimmerling/settings.ini>../../dots/settings.ini"}
            << "dots/settings.ini" << 0600 << me;
        QTest::newRow("link to nothing") << "l.ini" << QStringList{"l.ini>real/new.ini"} << "real/new.ini" << 0 << me;
        QTest::newRow("own link in a shared folder") << "shared/l.ini" << QStringList{"shared/l.ini>@/a.ini"}
                                                        << "a.ini" << 0600 << me;
    }

    // The links stay links, the file is replaced (a new inode: a kill mid-save
    // leaves the old one whole) yet keeps mode, owner and group, and nothing
    // else is left in the folder.
    void shouldWriteTheFileTheKernelOpensKeepingLinksModeAndOwner()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, links);
        QFETCH(QString, stored);
        QFETCH(int, mode);
        QFETCH(uid_t, owner);
        // Another owner, or a file the owner cannot write, needs root to set up and to save.
        if ((owner != ::geteuid() || !(mode & 0200)) && ::geteuid() != 0)
            QSKIP("needs root");
        const QByteArray name = QFile::encodeName(pathOf(stored));
        QVERIFY(QDir(m_dir->path()).mkpath(QFileInfo(stored).path()) && QDir(m_dir->path()).mkpath("shared"));
        // Sticky and writable by all, so that the last row's link lies in a shared folder.
        QVERIFY(::chmod(QFile::encodeName(pathOf("shared")).constData(), 01777) == 0);
        // Mode 0 leaves nothing at the stored path, and the write has to create the file.
        if (mode != 0) {
            writeBytes(pathOf(stored), "[S]\nk=1\n");
            QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0 && ::chown(name.constData(), owner, owner) == 0);
        }
        for (const QString &link : links) {
            QVERIFY(QDir(m_dir->path()).mkpath(QFileInfo(link.section('>', 0, 0)).path()));
            // @ becomes the test folder; other targets stay relative to the link's folder.
            QVERIFY(QFile::link(link.section('>', 1).replace('@', m_dir->path()), pathOf(link.section('>', 0, 0))));
        }
        struct stat before = {};
        ::stat(name.constData(), &before);
        QString reason;
        QVERIFY2(AtomicFile::write(pathOf(path), "[S]\nk=2\n", &reason), qPrintable(reason));
        QCOMPARE(bytesOf(pathOf(stored)), QByteArray("[S]\nk=2\n"));
        for (const QString &link : links)
            QVERIFY(QFileInfo(pathOf(link.section('>', 0, 0))).isSymLink());
        // Only the stored file remains: no temporary file is left, and the links are not listed.
        QCOMPARE(regularFiles(m_dir->path()), QStringList{stored});
        struct stat after = {};
        // umask can only be read by setting it, so it is restored at once.
        const mode_t umask = ::umask(0);
        ::umask(umask);
        QCOMPARE(::stat(name.constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino);
        // A new file gets 0666 less the umask: with 022 that is 0644.
        QCOMPARE(after.st_mode & 07777, mode ? mode_t(mode) : 0666 & ~umask);
        QCOMPARE(after.st_uid, owner);
        // An existing file keeps its owner's group; a new one gets the effective group.
        QCOMPARE(after.st_gid, mode ? owner : ::getegid());
    }

    void shouldWriteInPlaceWhereNoNewFileMayReplaceIt_data()
    {
        QTest::addColumn<bool>("othersFile");
        QTest::newRow("the user's file in a closed folder") << false;
        QTest::newRow("root's file in the user's folder") << true;
    }

    // Written in place, shorter, with its owner; a read-only file stays as it is.
    void shouldWriteInPlaceWhereNoNewFileMayReplaceIt()
    {
        QFETCH(bool, othersFile);
        if (::geteuid() != 0)
            QSKIP("a second user needs root");
        // The folder and both files become Nobody's. The folder is 0500, so Nobody cannot make a
        // new file in it; in the other row the folder is writable but the file is root's 0666,
        // which a new file would not keep.
        QVERIFY(QDir(m_dir->path()).mkdir("closed"));
        const QString path = pathOf("closed/a.ini");
        const QString readOnly = pathOf("closed/b.ini");
        writeBytes(path, "[S]\nk=1\n; note\n");
        writeBytes(readOnly, "[S]\nk=1\n");
        for (const QString &name : {path, readOnly, pathOf("closed")})
            QVERIFY(::chown(QFile::encodeName(name).constData(), Nobody, Nobody) == 0);
        const auto chmod = [](const QString &name, mode_t mode) { return ::chmod(QFile::encodeName(name).constData(), mode) == 0; };
        QVERIFY(!othersFile || (::chown(QFile::encodeName(path).constData(), 0, 0) == 0 && chmod(path, 0666)));
        // 0711 lets Nobody pass through the test folder without listing it.
        QVERIFY(chmod(readOnly, 0400) && chmod(pathOf("closed"), othersFile ? 0700 : 0500) && chmod(m_dir->path(), 0711));
        // The new text is 7 bytes against 15, so the file must also be cut short.
        QVERIFY(writeAs(Nobody, path, "[S]\nk=\n"));
        QCOMPARE(bytesOf(path), QByteArray("[S]\nk=\n"));
        QCOMPARE(QFileInfo(path).ownerId(), othersFile ? 0 : Nobody);
        // A 0400 file is refused even where the folder would let a new file replace it.
        QVERIFY(!writeAs(Nobody, readOnly, "[S]\nk=2\n"));
        QCOMPARE(bytesOf(readOnly), QByteArray("[S]\nk=1\n"));
        // Neither save leaves a temporary file.
        QCOMPARE(regularFiles(m_dir->path()), QStringList({"closed/a.ini", "closed/b.ini"}));
    }

    void shouldFailWithTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk") << "full" << "space";
        QTest::newRow("another user's link in a sticky folder") << "sticky" << "another user's link";
        QTest::newRow("another user's link in a world-writable folder") << "0777" << "another user's link";
        QTest::newRow("another user's link in a group-writable folder") << "2775" << "another user's link";
        QTest::newRow("name of NAME_MAX bytes") << "long" << "too long";
        QTest::newRow("missing folder") << "no folder" << "not there";
    }

    void shouldFailWithTheOldFileWhole()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QByteArray folder = QFile::encodeName(m_dir->path());
        const bool disk = fault == "full";
        // A 64 KiB tmpfs on the test folder makes filling the disk cheap.
        if (disk && ::mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
            QSKIP("mounting a small tmpfs needs root");
        // Detaches the tmpfs however the test ends; the && skips the call for other rows.
        const auto unmount = qScopeGuard([&] { disk && ::umount2(folder.constData(), MNT_DETACH); });
        // Sticky group-writable, world-writable and setgid group-writable folders: each must make
        // a link owned by another user be refused.
        const QHash<QString, mode_t> shared{{"sticky", 01770}, {"0777", 0777}, {"2775", 02775}};
        if (shared.contains(fault) && ::geteuid() != 0)
            QSKIP("another user's link needs root");
        const QByteArray old = "[S]\nk=1\n" + QByteArray(3000, ';') + '\n';
        // A name of NAME_MAX bytes is still valid, so writing the old file succeeds and only the
        // save must fail.
        QString path = fault == "long" ? pathOf(QString(NAME_MAX, 'n')) : pathOf("a.ini");
        writeBytes(path, old);
        if (shared.contains(fault)) {
            QVERIFY(QDir(m_dir->path()).mkdir("shared"));
            QVERIFY(::chmod(QFile::encodeName(pathOf("shared")).constData(), shared[fault]) == 0);
            QVERIFY(QFile::link(path, pathOf("shared/l.ini")));
            // The link itself becomes Nobody's while its target stays the test user's.
            QVERIFY(::lchown(QFile::encodeName(pathOf("shared/l.ini")).constData(), Nobody, Nobody) == 0);
            path = pathOf("shared/l.ini");
        }
        // The filler takes every free block, so the saved content has no room.
        QVERIFY(!disk || fill(m_dir->filePath("filler")));
        StandardError errors;
        QString why;
        QVERIFY(!AtomicFile::write(fault == "no folder" ? pathOf("gone/a.ini") : path, "[S]\nk=2\n", &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(bytesOf(path), old);
        // Exactly one line on standard error for a refused link, none for other failures.
        QCOMPARE(errors.ownLines().size(), int(reason == "another user's link"));
        // The old file, plus the filler on a full disk: no temporary file is left.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), disk ? 2 : 1);
    }

    // A teammate swaps her file in a folder all may write for a link to the user's file and
    // back, every half millisecond: the user's save either refuses her link or replaces the
    // name, and never writes through it.
    void shouldNeverFollowALinkSwappedAfterItsCheck()
    {
        if (::geteuid() != 0)
            QSKIP("two other users need root");
        const QString victim = pathOf("home/.profile");
        // User's file that the saves must never reach.
        writeBytes(victim, "PATH=$HOME/bin:$PATH\n");
        QVERIFY(::chown(QFile::encodeName(victim).constData(), User, User) == 0);
        QVERIFY(QDir(m_dir->path()).mkdir("shared") && ::chmod(QFile::encodeName(pathOf("shared")).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0711) == 0);
        const QByteArray name = QFile::encodeName(pathOf("shared/settings.ini"));
        const QByteArray other = name + ".other";
        writeBytes(QFile::decodeName(name), "");
        // Nobody's file, writable by all, is the name that User saves to.
        QVERIFY(::chmod(name.constData(), 0666) == 0 && ::chown(name.constData(), Nobody, Nobody) == 0);
        // The link to the victim that is swapped in under that name.
        QVERIFY(::symlink(QFile::encodeName(victim).constData(), other.constData()) == 0);
        QVERIFY(::lchown(other.constData(), Nobody, Nobody) == 0);
        const pid_t swapper = ::fork();
        if (swapper == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(1);
        // RENAME_EXCHANGE swaps the file and the link in one step, every 250 µs or more; the loop
        // ends only if a swap fails.
        while (swapper == 0 && ::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE) == 0)
            ::usleep(250);
        if (swapper == 0)
            ::_exit(1);
        // Kills and reaps the swapper however the test ends; waitpid runs only if the kill
        // succeeded.
        const auto stop = qScopeGuard([swapper] { ::kill(swapper, SIGKILL) == 0 && ::waitpid(swapper, nullptr, 0); });
        const StandardError refusals;
        int saved = 0;
        for (int save = 0; save < 20; ++save)
            saved += writeAs(User, QFile::decodeName(name), "[S]\nk=2\n");
        QCOMPARE(bytesOf(victim), QByteArray("PATH=$HOME/bin:$PATH\n"));
        // Fewer than 20 saves shows some save met the link and refused it; a result of 0 from
        // WNOHANG shows the swapper was still swapping.
        QVERIFY2(saved < 20 && ::waitpid(swapper, nullptr, WNOHANG) == 0, "the link was never there: the swapper did not run");
    }

private:
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }
    // Optional, so init can swap in a new folder for every test.
    std::optional<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_atomicfile.moc"
