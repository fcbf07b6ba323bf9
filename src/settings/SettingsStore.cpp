#include "settings/SettingsStore.h"

#include "common/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

#include <sys/stat.h>

namespace {

const QString OwnFile = QStringLiteral("/dimmerling/settings.ini");

// Whether every user may write into folder: world-writable or sticky.
bool isOpenToAll(const QString &folder)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(folder).constData(), &status) == 0 && (status.st_mode & (S_IWOTH | S_ISVTX));
}

QString whyNotForSettings(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (folder.isEmpty())
        return QStringLiteral("the program's folder is not known");
    // The file system hierarchy keeps /usr read-only, even for root.
    if (clean == QLatin1String("/usr") || clean.startsWith(QLatin1String("/usr/")))
        return QStringLiteral("the program's folder %1 is a system folder").arg(clean);
    if (!QFileInfo(clean).isWritable())
        return QStringLiteral("the program's folder %1 cannot be written").arg(clean);
    return isOpenToAll(clean) ? QStringLiteral("every user may write the program's folder %1").arg(clean) : QString();
}

// Private to the user, as the XDG base directory rules ask.
bool makeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir()
        || (makeFolder(info.absolutePath()) && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The administrator's files, first first: beside the program, where others may write, so that
// only one this user or root alone may have put there counts; then in $XDG_CONFIG_DIRS, whose
// relative folders are passed over as the XDG base directory rules ask.
QList<std::pair<QString, AtomicFile::From>> sharedFiles(const QString &programFolder)
{
    const QString beside = programFolder.isEmpty() ? QString() : programFolder + QStringLiteral("/settings.ini");
    QList<std::pair<QString, AtomicFile::From>> files{{beside, AtomicFile::From::UserOrRoot}};
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1)) {
        const QString file = QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) + OwnFile : QString();
        files.append({file, file == beside ? AtomicFile::From::UserOrRoot : AtomicFile::From::Anyone});
    }
    files.removeIf([](const auto &file) { return file.first.isEmpty(); });
    return files;
}

} // namespace

SettingsStore::SettingsStore(const QString &applicationFolder)
{
    const QString why = whyNotForSettings(applicationFolder);
    m_path = why.isEmpty() ? applicationFolder + QStringLiteral("/settings.ini")
                           : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + OwnFile;
    if (!why.isEmpty())
        m_shared = sharedFiles(applicationFolder);
    // Qt decodes bytes not valid in the locale's encoding as U+FFFD: that
    // name would make another folder.
    if (m_path.contains(QChar::ReplacementCharacter))
        m_unusable = QStringLiteral("its folder's name is not valid in this locale's encoding");
    qCInfo(lcSettings, "%s: the settings file is %s", qPrintable(why.isEmpty() ? "beside the program" : why),
           qPrintable(m_path));
}

void SettingsStore::ensureExists()
{
    const QFileInfo info(m_path);
    // A link to nothing (an unmounted folder, say) is the user's: not written through.
    if (!m_unusable.isEmpty() || info.exists() || info.isSymLink())
        return;
    const QByteArray content = startingText();
    QString reason = QStringLiteral("its folder cannot be made");
    if (!makeFolder(info.absolutePath()) || !AtomicFile::write(m_path, content, &reason))
        tellOnce(QStringLiteral("cannot make the settings file %1: %2; using %3").arg(m_path, reason, m_startingTextName));
}

SettingsFile::Values SettingsStore::load(SettingsFile::Reader reader)
{
    QByteArray content;
    const QString reason = m_unusable.isEmpty() ? AtomicFile::read(m_path, &content) : m_unusable;
    if (reason.isEmpty() && QFileInfo::exists(m_path))
        return SettingsFile::values(content, reader);
    const QByteArray fallback = startingText();
    if (!reason.isEmpty())
        tellOnce(QStringLiteral("cannot read the settings file %1: %2; using %3 and leaving the file as it is")
                     .arg(m_path, reason, m_startingTextName));
    return SettingsFile::values(fallback, reader);
}

bool SettingsStore::save(const SettingsFile::Values &values, QString *reason)
{
    *reason = m_unusable;
    return m_unusable.isEmpty() && SettingsFile::save(m_path, values, reason);
}

// The first readable of the administrator's files; one that is there but
// cannot be read is passed over, and said so: it was meant to count.
QByteArray SettingsStore::startingText()
{
    for (const auto &[file, from] : m_shared) {
        QByteArray content;
        const QString reason = AtomicFile::read(file, &content, from);
        if (reason.isEmpty() && QFileInfo::exists(file)) {
            m_startingTextName = QStringLiteral("the settings in %1").arg(file);
            return content;
        }
        if (!reason.isEmpty() || QFileInfo(file).isSymLink())
            tellOnce(QStringLiteral("cannot read the shared settings file %1: %2; passed over")
                         .arg(file, reason.isEmpty() ? QStringLiteral("it links to nothing") : reason));
    }
    QFile builtIn(QStringLiteral(":/settings.ini"));
    m_startingTextName = QStringLiteral("the built-in settings");
    return builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray();
}

void SettingsStore::tellOnce(const QString &line)
{
    if (!std::exchange(m_told[line], true))
        tellUser(line);
}
