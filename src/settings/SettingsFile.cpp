#include "settings/SettingsFile.h"

#include "settings/AtomicFile.h"
#include "settings/IniText.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

namespace {

// Cut as the profile service has always cut values, to a 255-byte buffer.
QByteArray valueIn(const QByteArray &content, const QString &section, const QString &key)
{
    return IniText::valueIn(content, section.toLocal8Bit(), key.toLocal8Bit()).left(254);
}

// Reads the file once and writes change's result, unless it changes nothing.
bool commit(const QString &path, const std::function<QByteArray(const QByteArray &)> &change, QString *reason)
{
    QByteArray content;
    *reason = AtomicFile::read(path, &content);
    if (!reason->isEmpty())
        return false;
    const QByteArray updated = change(content);
    return (updated == content && QFileInfo::exists(path)) || AtomicFile::write(path, updated, reason);
}

} // namespace

SettingsFile::Values SettingsFile::values(const QByteArray &content, Reader reader)
{
    Values values;
    for (qsizetype i = 0; i < Keys.size(); ++i)
        values.*Fields[i] = valueIn(content, Section, Keys[i]) == "1";
    if (reader == Reader::Meter)
        values.showPercentage = valueIn(content, Section, Keys.last()) != "0";
    return values;
}

bool SettingsFile::update(const QString &path, const std::function<QByteArray(const QByteArray &)> &change,
                          QString *reason)
{
    // Unlocked where no lock file can be made (a closed folder, a full disk).
    // A save takes milliseconds: an older lock is a killed gauge's.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(2000);
    // Each try, and the whole save once locked, holds back the signals that end the program,
    // so that a logout leaves the file whole and no lock behind; the waits between tries do not.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        {
            const AtomicFile::SignalsHeld held;
            if (lock.tryLock(0) || lock.error() != QLockFile::LockFailedError) {
                const bool saved = commit(path, change, reason);
                lock.unlock();
                return saved;
            }
        }
        if (deadline.hasExpired()) {
            *reason = QStringLiteral("another gauge is saving it");
            return false;
        }
        QThread::msleep(20);
    }
}

QString ReadIni(const QString &Filename, const QString &Section, const QString &Key)
{
    QByteArray content;
    AtomicFile::read(Filename, &content);
    return QString::fromLocal8Bit(valueIn(content, Section, Key));
}

bool INIWrite(const QString &sSection, const QString &sKeyName, const QString &sNewString,
              const QString &sINIFileName)
{
    const QByteArray section = sSection.toLocal8Bit();
    const QByteArray key = sKeyName.toLocal8Bit();
    const QByteArray value = sNewString.toLocal8Bit();
    const auto change = [&](const QByteArray &content) { return IniText::withValue(content, section, key, value); };
    QString reason;
    return IniText::isStorable(section, key, value) && SettingsFile::update(sINIFileName, change, &reason);
}
