#include "settings/SettingsFile.h"

#include "settings/AtomicFile.h"
#include "settings/IniText.h"

#include <QDeadlineTimer>
#include <QLockFile>
#include <QThread>

namespace {

// Reads the file once and writes the six keys into it, unless that changes nothing. Six writes in
// the order of Keys would leave the same text. A missing file reads as empty, which the keys
// always change: it is made.
bool commit(const QString &path, const SettingsFile::Values &values, QString *reason)
{
    QByteArray content;
    *reason = AtomicFile::read(path, &content);
    if (!reason->isEmpty())
        return false;
    QByteArray updated = content;
    for (const auto &[name, field] : SettingsFile::Keys)
        updated = IniText::withValue(updated, SettingsFile::Section, name, values.*field ? "1" : "0");
    return updated == content || AtomicFile::write(path, updated, reason);
}

} // namespace

SettingsFile::Values SettingsFile::values(const QByteArray &content, Reader reader)
{
    Values values;
    for (const auto &[name, field] : Keys) {
        const QByteArray value = IniText::valueIn(content, Section, name);
        values.*field = field == &Values::showPercentage && reader == Reader::Meter ? value != "0" : value == "1";
    }
    return values;
}

bool SettingsFile::save(const QString &path, const Values &values, QString *reason)
{
    // Each try, and the whole save once locked, holds back the signals that end the program,
    // so that a logout leaves the file whole and no lock behind; the waits between tries do not.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        {
            const AtomicFile::SignalsHeld held;
            // Made after held, the lock is let go before the signals are.
            QLockFile lock(path + QStringLiteral(".lock"));
            // A save takes milliseconds: an older lock is a killed gauge's.
            lock.setStaleLockTime(2000);
            // Where no lock file can be made (a closed folder, a full disk), the file is saved unlocked.
            if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError)
                return commit(path, values, reason);
        }
        if (deadline.hasExpired()) {
            *reason = QStringLiteral("another gauge is saving it");
            return false;
        }
        QThread::msleep(20);
    }
}
