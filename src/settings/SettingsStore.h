#pragma once

#include "settings/AtomicFile.h"
#include "settings/SettingsFile.h"

#include <QHash>

// This user's settings file (where, its six values, one save), made at start and lent to the windows.
class SettingsStore
{
public:
    // Beside the program where this user, but not every user, may write its folder, never
    // under /usr; else dimmerling/settings.ini in $XDG_CONFIG_HOME (by default ~/.config).
    explicit SettingsStore(const QString &applicationFolder);

    const QString &path() const { return m_path; }

    // Makes a missing file, in a folder private to the user, from startingText().
    void ensureExists();

    // The six values; those of startingText() while the file cannot be read.
    SettingsFile::Values load(SettingsFile::Reader reader);

    // The six keys in one commit; false, with reason for the user, on failure.
    bool save(const SettingsFile::Values &values, QString *reason);

private:
    // What a missing file starts from: beside the program the built-in values, else the
    // first readable of the administrator's files.
    QByteArray startingText();
    void tellOnce(const QString &line);

    QString m_path;
    // The administrator's files, first first, each with who may have put it there.
    QList<std::pair<QString, AtomicFile::From>> m_shared;
    QString m_unusable;         // why m_path may not be used at all
    QString m_startingTextName; // how messages name where startingText() came from
    QHash<QString, bool> m_told;
};
