#pragma once

#include "SettingsFile.h"

#include <QSet>

#include <optional>

// This user's settings file: where it is, its six values, and one save.
// Made once as the program starts and lent to the windows that read it.
class SettingsStore
{
public:
    // Beside the program where this user may write its folder and not every
    // user may, never under /usr; else dimmerling/settings.ini in the user's
    // configuration folder ($XDG_CONFIG_HOME, by default ~/.config).
    explicit SettingsStore(const QString &applicationFolder);

    QString path() const { return m_path; }

    // Makes a missing file, and its folder private to the user: beside the
    // program from the built-in values, else as a copy of the first readable
    // of the file beside the program, the system folders' and the built-in
    // one. What cannot be made is said once on standard error.
    void ensureExists();

    // The six values as reader takes them; a file that cannot be read gives
    // the values a missing one would start from and is named once on
    // standard error.
    SettingsFile::Values load(SettingsFile::Reader reader);

    // Writes the six keys in one commit; false, with reason for the user,
    // when they could not be written.
    bool save(const SettingsFile::Values &values, QString *reason);

private:
    struct Start
    {
        QString file;
        QByteArray content;
    };

    // Where a missing file starts from.
    const Start &start();
    void tellOnce(const QString &line);

    const QString m_programFolder;
    bool m_perUser = false;
    QString m_path;
    QString m_unusable; // why m_path may not be used at all
    std::optional<Start> m_start;
    QSet<QString> m_told;
};
