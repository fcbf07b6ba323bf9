#pragma once

#include "SettingsFile.h"

#include <QSet>

#include <optional>

// This user's settings file: where it is, its six values, and one save.
// Made once as the program starts and lent to the windows that read it.
class SettingsStore
{
public:
    // Beside the program where its folder may keep settings: one this user
    // may write that not every user may (a build, the per-user install, an
    // unpacked tarball, an administrator's /opt copy), never under /usr. Else
    // dimmerling/settings.ini in the user's configuration folder
    // ($XDG_CONFIG_HOME, by default ~/.config), one for each user.
    explicit SettingsStore(const QString &applicationFolder);

    // The settings file chosen.
    QString path() const { return m_path; }

    // Makes the file when it is missing, folder first (private to the user):
    // beside the program from the built-in values; for a user's own file, a
    // copy of every byte of the first readable of the file beside the
    // program, the system folders' dimmerling/settings.ini and the built-in
    // values. When it cannot be made, nothing is left behind and one line
    // on standard error says why.
    void ensureExists();

    // The six values as reader takes them. A file that is there but cannot
    // be read (see AtomicFile::read) gives the values a missing one would
    // start from, is named once on standard error, and is never written.
    SettingsFile::Values load(SettingsFile::Reader reader);

    // Writes the six keys in the dialog's order, in one commit. False when
    // the file could not be written; reason then says why, for the user.
    bool save(const SettingsFile::Values &values, QString *reason);

private:
    // Where a missing file starts from, and its bytes.
    struct Start
    {
        QString file;
        QByteArray content;
    };

    const Start &start();
    void tellOnce(const QString &line);

    const QString m_programFolder;
    bool m_perUser = false;
    QString m_path;
    // Why m_path may not be used at all, when it may not.
    QString m_unusable;
    std::optional<Start> m_start;
    QSet<QString> m_told;
};
