#include "settings/SettingsFile.h"

#include "platform/AtomicFile.h"
#include "settings/IniText.h"

#include <QFileInfo>
#include <QLockFile>

namespace {

// Values are cut to one less than this, as the settings readers have always
// cut them.
constexpr int ReadBufferSize = 255;
// A save takes milliseconds; a gauge that waits longer gives up.
constexpr int LockWaitMs = 3000;

using SettingsFile::Values;
constexpr bool Values::*Fields[] = {&Values::moveMouseOver, &Values::enableSettings, &Values::enableTray,
                                    &Values::hideWhenFull,  &Values::warnBelow20,    &Values::showPercentage};

QByteArray valueIn(const QByteArray &content, const QString &section, const QString &key)
{
    return IniText::valueIn(content, section.toLocal8Bit(), key.toLocal8Bit()).left(ReadBufferSize - 1);
}

} // namespace

QString SettingsFile::path(const QString &applicationFolder)
{
    return applicationFolder + QStringLiteral("/settings.ini");
}

Values SettingsFile::values(const QByteArray &content, Reader reader)
{
    Values values;
    for (qsizetype i = 0; i < Keys.size(); ++i)
        values.*Fields[i] = valueIn(content, Section, Keys[i]) == On.toLatin1();
    // The meter has always shown the text unless told "0", the dialog ticked
    // its box only when told "1": a file without the key shows the text, and
    // saving it from the dialog unchanged hides it.
    if (reader == Reader::Meter)
        values.showPercentage = valueIn(content, Section, ShowPercentage) != Off.toLatin1();
    return values;
}

QByteArray SettingsFile::withValues(const QByteArray &content, const Values &values)
{
    QByteArray updated = content;
    for (qsizetype i = 0; i < Keys.size(); ++i)
        updated = IniText::withValue(updated, Section.toLatin1(), Keys[i].toLatin1(),
                                     (values.*Fields[i] ? On : Off).toLatin1());
    return updated;
}

bool SettingsFile::update(const QString &path, const std::function<QByteArray(const QByteArray &)> &change,
                          QString *reason)
{
    // Where no lock file can be made (a closed folder, a full disk) no other
    // gauge of this user can make one either: the save goes on unlocked.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(LockWaitMs) && lock.error() == QLockFile::LockFailedError) {
        *reason = QStringLiteral("another gauge is saving it");
        return false;
    }
    QByteArray content;
    *reason = AtomicFile::read(path, &content);
    if (!reason->isEmpty())
        return false;
    const QByteArray updated = change(content);
    return (updated == content && QFileInfo::exists(path)) || AtomicFile::write(path, updated, reason);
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
    QString reason;
    return IniText::isStorable(section, key, value)
        && SettingsFile::update(
            sINIFileName, [&](const QByteArray &content) { return IniText::withValue(content, section, key, value); },
            &reason);
}
