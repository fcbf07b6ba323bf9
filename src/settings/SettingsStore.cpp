#include "SettingsStore.h"

SettingsStore::SettingsStore(const QString &applicationFolder)
    : m_location(applicationFolder)
{
}

QString SettingsStore::path() const
{
    return m_location.path();
}

void SettingsStore::ensureExists()
{
    m_location.ensureExists();
}

SettingsFile::Values SettingsStore::load(SettingsFile::Reader reader)
{
    return SettingsFile::load(m_location.readFrom(), reader);
}

bool SettingsStore::save(const SettingsFile::Values &values, QString *reason)
{
    using namespace SettingsFile;
    const std::pair<const QString &, bool> keys[] = {
        {MoveMouseOver, values.moveMouseOver}, {EnableSettings, values.enableSettings},
        {EnableTray, values.enableTray},       {HideWhenFull, values.hideWhenFull},
        {WarnBelow20, values.warnBelow20},     {ShowPercentage, values.showPercentage}};
    for (const auto &[key, on] : keys) {
        if (!INIWrite(Section, key, on ? On : Off, path())) {
            if (reason)
                reason->clear();
            return false;
        }
    }
    return true;
}
