#pragma once

#include "SettingsFile.h"
#include "SettingsLocation.h"

// This user's settings file: where it is, its six values, and one save.
// Made once as the program starts and lent to the windows that read it.
class SettingsStore
{
public:
    // See SettingsLocation for where the file is.
    explicit SettingsStore(const QString &applicationFolder);

    // The settings file chosen at start-up.
    QString path() const;
    // Makes the file when it is missing (see SettingsLocation::ensureExists).
    void ensureExists();
    // The six values as reader takes them; the values the file would start
    // from when it cannot be read.
    SettingsFile::Values load(SettingsFile::Reader reader);
    // Writes the six keys in the dialog's order. False when the file could
    // not be written; reason then says why, for the user.
    bool save(const SettingsFile::Values &values, QString *reason = nullptr);

private:
    SettingsLocation m_location;
};
