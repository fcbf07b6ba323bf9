/*
 * Builds INI text in memory or copies fixture files into a temporary folder, drives SettingsFile
 * and SettingsStore over it, and checks the result byte for byte. The checks also cover inotify
 * events in the file's folder, the entries left behind, file status and permissions, and the lines
 * written to standard error. Several tests change HOME and the XDG variables, ownership or the
 * process's user. Tests that need root skip without it. Environment changes are undone through
 * scope guards even when a check returns early.
 */
#include "Faults.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QLockFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

using SettingsFile::Reader;
using SettingsFile::Values;

namespace {

// The keys that are on, in the file's order, each named here with its field again so that
// a key crossed with another field shows.
QString onKeys(const Values &values)
{
    // Each pair names a key and the field it should map to, so if a reader fills the wrong field
    // the name printed is wrong too. For example, only enableTray and showPercentage on gives
    // "EnableTray ShowPercentage".
    const std::pair<const char *, bool> keys[] = {
        {"MoveMouseOver", values.moveMouseOver}, {"EnableSettings", values.enableSettings},
        {"EnableTray", values.enableTray},       {"HideWhenFull", values.hideWhenFull},
        {"WarnBelow20", values.warnBelow20},     {"ShowPercentage", values.showPercentage}};
    QStringList on;
    for (const auto &[name, isOn] : keys) {
        if (isOn)
            on << name;
    }
    // No key on gives the empty string, which the rows expect for "all off".
    return on.join(' ');
}

// A [PowerMenu] section with every key of SettingsFile::Keys set to the same value, each line
// ending in lineEnd. For example, everyKey("0", "\r\n") tests CRLF files.
QByteArray everyKey(const QByteArray &value, const QByteArray &lineEnd = "\n")
{
    QByteArray content = "[PowerMenu]" + lineEnd;
    for (const SettingsFile::Key &key : SettingsFile::Keys)
        content += QByteArray(key.name) + '=' + value + lineEnd;
    return content;
}

// Every is all six names in onKeys's order. Shipped is Every without HideWhenFull, which is what
// both readers give when the file cannot be read.
const QString Every = QStringLiteral("MoveMouseOver EnableSettings EnableTray HideWhenFull WarnBelow20 ShowPercentage");
const QString Shipped = QStringLiteral("MoveMouseOver EnableSettings EnableTray WarnBelow20 ShowPercentage");
// Each data/NAME.ini and the data/NAME.saved.ini a Save makes of it.
QString data(const QString &name)
{
    return qEnvironmentVariable("TESTS_SOURCE_DIR") + "/settings/data/" + name;
}

} // namespace

class tst_SettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Each row has a file's bytes and the keys each reader should see on. A value other than an
    // exact "0" or "1" turns only the meter's ShowPercentage on. An empty file does the same.
    void shouldReadEachKeyAsEachReaderTakesIt_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("1") << everyKey("1") << Every << Every;
        QTest::newRow("0, CRLF") << everyKey("0", "\r\n") << "" << "";
        // Only an exact "0" hides the meter's text, only an exact "1" turns anything on.
        for (const char *value : {"01", "true", "yes", ""})
            QTest::addRow("'%s'", value) << everyKey(value) << "ShowPercentage" << "";
        // Blanks, case and comments are the INI text's rules (tst_initext).
        QTest::newRow("empty file") << QByteArray() << "ShowPercentage" << "";
    }

    void shouldReadEachKeyAsEachReaderTakesIt()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, meter);
        QFETCH(QString, dialog);
        QCOMPARE(onKeys(SettingsFile::values(content, Reader::Meter)), meter);
        QCOMPARE(onKeys(SettingsFile::values(content, Reader::Dialog)), dialog);
    }

    void shouldSaveAsSixWritesInOrderWouldInOneCommit_data()
    {
        QTest::addColumn<QString>("name");
        // data({}) is the fixture folder itself. Each NAME.saved.ini gives a row named NAME, since
        // chopped(10) drops ".saved.ini".
        for (const QString &file : QDir(data({})).entryList({"*.saved.ini"}))
            QTest::newRow(qPrintable(file)) << file.chopped(10);
    }

    // data/NAME.ini saved as data/NAME.saved.ini; a Save that changes nothing
    // leaves the file as it was.
    void shouldSaveAsSixWritesInOrderWouldInOneCommit()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        QVERIFY(QFile::copy(data(name + ".ini"), path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        SettingsStore store(dir.path());
        QString reason;
        // The watch is set before the save so every event it causes is queued. It is non-blocking,
        // so with no events the read returns -1, the loop never runs and the comparison fails
        // instead of hanging.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // IN_MOVED_TO reports a rename into the folder and IN_CLOSE_WRITE a file written and
        // closed there, which tells a commit by rename from a write in place.
        QVERIFY(watch >= 0 && ::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
        QVERIFY2(store.save({true, false, true, true, false, false}, &reason), qPrintable(reason));
        const QByteArray expected = bytesOf(data(name + ".saved.ini"));
        QCOMPARE(bytesOf(path), expected);
        // One commit: settings.ini arrives once, by a rename, and is never written in place.
        QByteArray events(65536, '\0');
        // One read takes every queued event, up to 64 KiB.
        const ssize_t size = ::read(watch, events.data(), size_t(events.size()));
        ::close(watch);
        QStringList changes;
        // Each record is an inotify_event header followed by len bytes of name, so the next record
        // starts that far on. Events about other names, such as a temporary file, are ignored.
        for (ssize_t at = 0; at < size; at += ssize_t(sizeof(inotify_event)) + reinterpret_cast<inotify_event *>(events.data() + at)->len) {
            const auto *event = reinterpret_cast<inotify_event *>(events.data() + at);
            if (event->len > 0 && qstrcmp(event->name, "settings.ini") == 0)
                changes << (event->mask & IN_MOVED_TO ? "renamed" : "written");
        }
        QCOMPARE(changes, QStringList{"renamed"});
        // Hidden files are listed too, so a temporary or lock file left behind fails this check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});

        // The second save has the same values, so the file's status must be unchanged.
        const QByteArray before = statusOf(path);
        QVERIFY(store.save({true, false, true, true, false, false}, &reason));
        QCOMPARE(statusOf(path), before);
    }

    // Two gauges of one user: a save waits for the other's read and commit, then
    // reads what it wrote.
    void shouldWaitForAnotherGaugesSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        writeBytes(path, "[PowerMenu]\nHideWhenFull=1\n");
        // The test holds the lock the store takes, standing in for the other gauge. tryLock(0)
        // fails at once rather than waiting.
        QLockFile other(path + ".lock");
        QVERIFY(other.tryLock(0));
        // After 200 ms the thread writes the other gauge's file, then unlocks. The save must block
        // until then and only then read the file.
        std::thread gauge([&] {
            QThread::msleep(200);
            QFile file(path);
            file.open(QIODevice::WriteOnly) && file.write("; the other's\n[PowerMenu]\nEnableTray=1\n");
            file.close();
            other.unlock();
        });
        SettingsStore store(dir.path());
        QString reason;
        // All-false values. The expected text keeps the other's comment and its EnableTray line
        // with the value changed, and adds the other keys after it. HideWhenFull=1 from the first
        // file is gone, which shows the read came after the other's commit.
        const bool saved = store.save({}, &reason);
        // Join before any check, since returning with a joinable std::thread would end the
        // program.
        gauge.join();
        QVERIFY2(saved, qPrintable(reason));
        QCOMPARE(bytesOf(path), "; the other's\n[PowerMenu]\nEnableTray=0\nMoveMouseOver=0\nEnableSettings=0\n"
                                  "HideWhenFull=0\nWarnBelow20=0\nShowPercentage=0\n");
    }

    void shouldLeaveTheFileWholeAndNothingElseWhenEndedMidSave_data()
    {
        // The rows without inPlace save through a temporary file. Each kind is paired with
        // different signals.
        QTest::addColumn<bool>("inPlace"); // the user's file, through a link, in a folder closed to the user
        QTest::addColumn<int>("signal");
        QTest::newRow("in place, SIGTERM") << true << SIGTERM;
        QTest::newRow("in place, SIGHUP") << true << SIGHUP;
        QTest::newRow("through a temporary file, SIGTERM") << false << SIGTERM;
        QTest::newRow("through a temporary file, SIGINT") << false << SIGINT;
    }

    // A gauge saving over and over, with the program's handlers that end it at once and a
    // second thread, gets the signal as soon as the file's folder changes: it ends within a
    // second, the file is whole, one of the two it writes, and nothing else is left.
    void shouldLeaveTheFileWholeAndNothingElseWhenEndedMidSave()
    {
        QFETCH(bool, inPlace);
        QFETCH(int, signal);
        constexpr uid_t Nobody = 65534;
        // Changing owners and taking on another user needs root.
        if (inPlace && ::geteuid() != 0)
            QSKIP("a folder closed to the user needs a second user");
        QTemporaryDir dir;
        // For inPlace, the real file is given to Nobody but closed/ is not. The child can then
        // write the file but not create anything beside it, so it must write in place. It reaches
        // the file through a link in own/, a folder Nobody owns, and mode 0711 on the top folder
        // lets it pass through.
        const QString real = dir.filePath(inPlace ? "closed/settings.ini" : "settings.ini");
        const QString path = dir.filePath(inPlace ? "own/settings.ini" : "settings.ini");
        // The child alternates between all-true and all-false values, so a whole file is one of
        // these two.
        const QByteArray old = everyKey("1"), saved = everyKey("0");
        writeBytes(real, old);
        if (inPlace) {
            QVERIFY(QDir(dir.path()).mkdir("own") && QFile::link("../closed/settings.ini", path));
            for (const QString &name : {real, dir.filePath("own")})
                QVERIFY(::chown(QFile::encodeName(name).constData(), Nobody, Nobody) == 0);
            QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0711) == 0);
        }
        for (int round = 0; round < 10; ++round) {
            // Made before fork so the child's first change wakes the poll. IN_MODIFY reports an
            // in-place write, IN_CREATE and IN_MOVED_TO a temporary file and its rename.
            const int watch = ::inotify_init1(IN_CLOEXEC);
            ::inotify_add_watch(watch, QFile::encodeName(QFileInfo(real).path()).constData(), IN_MODIFY | IN_CREATE | IN_MOVED_TO);
            const pid_t gauge = ::fork();
            // In the child, the group is changed before the user, since after setuid the process
            // may no longer change its group.
            if (gauge == 0 && (!inPlace || (::setgid(Nobody) == 0 && ::setuid(Nobody) == 0))) {
                // Exiting with 0 from the handler tells an end caused by the handler from the
                // signal's default action.
                std::signal(signal, [](int) { ::_exit(0); });
                // A second thread that never returns, so the signal arrives at a process with more
                // than one thread.
                std::thread([] { ::pause(); }).detach();
                for (bool on = false;; on = !on) {
                    QString reason;
                    SettingsFile::save(path, on ? Values{true, true, true, true, true, true} : Values(), &reason);
                }
            }
            pollfd change = {watch, POLLIN, 0};
            // Waits up to five seconds for the child's first change to the folder, so the signal
            // lands while saving is under way.
            QVERIFY(::poll(&change, 1, 5000) == 1 && ::kill(gauge, signal) == 0);
            ::close(watch);
            int status = -1;
            // Polls without blocking for about a second. If the child is not reaped, status stays
            // -1.
            for (int ms = 0; ms < 1000 && ::waitpid(gauge, &status, WNOHANG) == 0; ++ms)
                QThread::msleep(1);
            ::kill(gauge, SIGKILL) == 0 && ::waitpid(gauge, nullptr, 0);
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "not ended within a second");
            const QByteArray now = bytesOf(real);
            QVERIFY2(now == old || now == saved, now.constData());
            // Every entry, hidden ones and links included, sorted so the list can be compared.
            QDirIterator left(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            QStringList names;
            while (left.hasNext())
                names << QDir(dir.path()).relativeFilePath(left.next());
            names.sort();
            const QStringList expected = inPlace ? QStringList{"closed", "closed/settings.ini", "own", "own/settings.ini"}
                                                 : QStringList{"settings.ini"};
            QCOMPARE(names, expected);
        }
    }

    // Both readers take the shipped values; the file is named once, however
    // often it is read, and a Save says why it did not write over it. Which
    // files cannot be read is AtomicFile::read's (tst_atomicfile).
    void shouldFallBackLeaveTheFileAloneAndSaySoOnce()
    {
        // Missing the first letter, so "Permission" and "permission" both match.
        const QString reason = QStringLiteral("ermission denied");
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // makeUnreadable returns a reason when it cannot make the file unreadable, and the test
        // skips with it.
        if (const QString unmade = makeUnreadable(path, "unreadable"); !unmade.isEmpty())
            QSKIP(qPrintable(unmade));
        const QByteArray before = statusOf(path);
        StandardError errors;
        SettingsStore store(dir.path());
        // The file exists but cannot be read, so it is left alone.
        store.ensureExists();
        QCOMPARE(onKeys(store.load(Reader::Meter)), Shipped);
        QCOMPARE(onKeys(store.load(Reader::Dialog)), Shipped);
        QString why;
        QVERIFY(!store.save({}, &why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QCOMPARE(statusOf(path), before);
        // Two loads and a failed save together must produce exactly one line, naming the file and
        // the reason.
        const QList<QByteArray> said = errors.ownLines();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains(QFile::encodeName(path)) && said[0].contains(reason.toUtf8()), said[0].constData());
    }

    void shouldKeepTheSettingsWhereThisUserMay_data()
    {
        // "@" stands for the test's folder, "-" for an unset variable. @/etc1 and
        // @/etc2 hold an administrator's file each, @/bad one of the row's kind.
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("configDirs");
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("startsFrom");
        QTest::addColumn<bool>("made");
        // own is the file under XDG_CONFIG_HOME, and etc1 and etc2 are the administrators' files
        // under the system folders.
        const QString own = "@/c/dimmerling/settings.ini";
        const QString etc1 = "@/etc1/dimmerling/settings.ini";
        const QString etc2 = "@/etc2/dimmerling/settings.ini";
        const QString builtIn = ":/settings.ini";
        const QByteArray home = "@/home";
        // A program folder the user owns keeps the file beside the program, started from the
        // built-in one since none is there.
        QTest::newRow("program folder of this user's") << "@" << home << "@/c" << "@/etc1" << QByteArray() << "@/settings.ini"
                                                       << builtIn << true;
        QTest::newRow("group-writable program folder") << "@/group" << home << "@/c" << "@/etc1" << QByteArray()
                                                       << "@/group/settings.ini" << builtIn << true;
        // A world-writable program folder is not used, but the file already beside the program is
        // the starting point.
        QTest::newRow("world-writable program folder") << "@/world" << home << "@/c" << "@/etc1" << QByteArray() << own
                                                       << "@/world/settings.ini" << true;
        // The sticky folder is made with mode 01755, so the sticky bit alone keeps the settings
        // out of it.
        QTest::newRow("sticky program folder") << "@/sticky" << home << "@/c" << "@/etc1" << QByteArray() << own << etc1 << true;
        // Even root keeps no settings under /usr.
        QTest::newRow("/usr/bin, new XDG_CONFIG_HOME") << "/usr/bin" << home << "@/new/c" << "@/none" << QByteArray()
                                                       << "@/new/c/dimmerling/settings.ini" << builtIn << true;
        QTest::newRow("program folder not known") << "" << home << "@/c" << "@/etc1" << QByteArray() << own << etc1 << true;
        QTest::newRow("several system folders") << "/usr/bin" << home << "@/c" << "@/etc1:@/etc2" << QByteArray() << own
                                                << etc1 << true;
        // The relative entry and the empty one are skipped, leaving @/etc2.
        QTest::newRow("relative and empty system folders") << "/usr/bin" << home << "@/c" << "etc1::@/etc2" << QByteArray()
                                                           << own << etc2 << true;
        // With XDG_CONFIG_DIRS unset, the system folder is /etc/xdg.
        QTest::newRow("XDG_CONFIG_DIRS unset") << "/usr/bin" << home << "@/c" << "-" << QByteArray() << own
                                               << "/etc/xdg/dimmerling/settings.ini" << true;
        // Beside the program in a folder others may write, another user's file is no administrator's.
        QTest::newRow("another user's file beside the program") << "@/bad/dimmerling" << home << "@/c" << "@/etc1"
                                                               << QByteArray("another user's") << own << etc1 << true;
        for (const char *kind : {"folder", "unreadable", "link to nothing"})
            QTest::addRow("shared file: %s", kind) << "/usr/bin" << home << "@/c" << "@/bad:@/etc2" << QByteArray(kind)
                                                   << own << etc2 << true;
        // An existing own file is kept, so the chosen file and its start are the same.
        QTest::newRow("own file kept") << "/usr/bin" << home << "@/own" << "@/etc1" << QByteArray()
                                       << "@/own/dimmerling/settings.ini" << "@/own/dimmerling/settings.ini" << true;
        // A plain file stands where the folder must be made, so nothing can be made and the
        // start's values serve.
        QTest::newRow("XDG_CONFIG_HOME is a file") << "/usr/bin" << home << "@/file" << "@/etc1" << QByteArray()
                                                   << "@/file/dimmerling/settings.ini" << etc1 << false;
        // \xE9 makes HOME invalid UTF-8. The reported path carries U+FFFD, and no folder of that
        // name may appear.
        QTest::newRow("home not valid UTF-8") << "/usr/bin" << QByteArray("@/h\xE9me") << "-" << "@/etc1" << QByteArray()
                                              << QString("@/h\uFFFDme/.config/dimmerling/settings.ini") << etc1 << false;
    }

    // A missing file starts as a copy of the administrator's (every line of it)
    // or the built-in one, in a folder private to the user; where none can be
    // made, the values it would have started from serve and that is said once.
    void shouldKeepTheSettingsWhereThisUserMay()
    {
        QFETCH(QString, programFolder);
        QFETCH(QByteArray, home);
        QFETCH(QString, configHome);
        QFETCH(QString, configDirs);
        QFETCH(QByteArray, bad);
        QFETCH(QString, chosen);
        QFETCH(QString, startsFrom);
        QFETCH(bool, made);
        QTemporaryDir dir;
        const QString top = dir.path();
        for (QString *path : {&programFolder, &configHome, &configDirs, &chosen, &startsFrom})
            path->replace('@', top);
        // The old values are put back on every exit, including a skip or a failed check.
        const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_CONFIG_DIRS")};
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", saved[0]);
            qputenv("XDG_CONFIG_HOME", saved[1]);
            qputenv("XDG_CONFIG_DIRS", saved[2]);
        });
        // HOME keeps its raw bytes, so an invalid name reaches the store as it is.
        qputenv("HOME", home.replace('@', QFile::encodeName(top)));
        QVERIFY(::mkdir(home.constData(), 0700) == 0);
        // Qt cannot name a folder whose name is not valid in the locale's encoding, nor remove it.
        auto removeHome = qScopeGuard([&] { ::rmdir(home.constData()); });
        // "-" means unset.
        for (const auto &[name, value] : {std::pair{"XDG_CONFIG_HOME", configHome}, std::pair{"XDG_CONFIG_DIRS", configDirs}})
            value == "-" ? qunsetenv(name) : qputenv(name, QFile::encodeName(value));
        writeBytes(top + "/etc1/dimmerling/settings.ini", "; for every user\n[PowerMenu]\nEnableSettings=0\n[Other]\nk=1\n");
        writeBytes(top + "/etc2/dimmerling/settings.ini", "; second\n[PowerMenu]\nMoveMouseOver=0\n");
        writeBytes(top + "/own/dimmerling/settings.ini", "[PowerMenu]\nHideWhenFull=1\n");
        writeBytes(top + "/world/settings.ini", "[PowerMenu]\nWarnBelow20=0\n");
        // A plain file named like a folder, used by the row where XDG_CONFIG_HOME is a file.
        writeBytes(top + "/file", "");
        for (const auto &[folder, mode] : {std::pair{"group", 0770}, std::pair{"world", 0777}, std::pair{"sticky", 01755}})
            QVERIFY(QDir(top).mkpath(folder) && ::chmod(QFile::encodeName(top + '/' + folder).constData(), mode) == 0);
        const QString badFile = top + "/bad/dimmerling/settings.ini";
        QDir(top).mkpath("bad/dimmerling");
        if (bad == "another user's") {
            if (::geteuid() != 0)
                QSKIP("another user's file needs root");
            writeBytes(badFile, "[PowerMenu]\nEnableSettings=0\nWarnBelow20=0\n");
            QVERIFY(::chown(QFile::encodeName(badFile).constData(), 65534, 65534) == 0);
            // Mode 01777 makes the file's folder one anyone may write.
            QVERIFY(::chmod(QFile::encodeName(top + "/bad/dimmerling").constData(), 01777) == 0);
        } else if (bad == "link to nothing")
            QVERIFY(QFile::link(top + "/gone", badFile));
        else if (const QString unmade = bad.isEmpty() ? QString() : makeUnreadable(badFile, bad); !unmade.isEmpty())
            QSKIP(qPrintable(unmade));
        // A machine may have no readable /etc/xdg file, and then the built-in one is the start.
        if (startsFrom.startsWith("/etc/xdg") && !QFileInfo(startsFrom).isReadable())
            startsFrom = ":/settings.ini";
        const QByteArray before = bytesOf(startsFrom);

        StandardError errors;
        SettingsStore store(programFolder);
        QCOMPARE(store.path(), chosen);
        store.ensureExists();
        // A made file copies its start byte for byte, comments and other sections included.
        QCOMPARE(bytesOf(chosen), made ? before : QByteArray("none"));
        QCOMPARE(store.load(Reader::Meter).enableSettings, SettingsFile::values(before, Reader::Meter).enableSettings);
        QCOMPARE(store.load(Reader::Meter).moveMouseOver, SettingsFile::values(before, Reader::Meter).moveMouseOver);
        // A file made in a new dimmerling folder must have that folder closed to group and others.
        QVERIFY(!made || chosen == startsFrom || !chosen.contains("/dimmerling/") || (QFile::permissions(QFileInfo(chosen).path()) & 0077) == 0);
        QVERIFY(!QFileInfo::exists(top + "/h\uFFFDme"));
        // One line when nothing can be made and one for a bad shared file.
        QCOMPARE(errors.ownLines().size(), int(!made) + int(!bad.isEmpty()));
        QString reason;
        QCOMPARE(store.save({}, &reason), made);
        QVERIFY(made || !reason.isEmpty());
        QVERIFY(!QFileInfo::exists("/usr/bin/settings.ini"));
        // The guard is dropped so that removing the folders is checked here.
        removeHome.dismiss();
        QVERIFY(::rmdir(home.constData()) == 0 && dir.remove());
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
