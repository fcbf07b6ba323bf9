#pragma once

#include "SettingsFile.h"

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
    // first readable of the administrator's files (beside the program, only one that
    // this user or root alone may have put there).
    QByteArray startingText();
    void tellOnce(const QString &line);

    QString m_path;
    QStringList m_shared;       // the administrator's files, first first
    QString m_besideProgram;    // the one of them beside the program
    QString m_unusable;         // why m_path may not be used at all
    QString m_startingTextName; // how messages name where startingText() came from
    QHash<QString, bool> m_told;
};
