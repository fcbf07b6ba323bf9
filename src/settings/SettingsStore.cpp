#include "settings/SettingsStore.h"

#include "common/Logging.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

const QString OwnFile = QStringLiteral("/dimmerling/settings.ini");

void tell(const QString &line)
{
    std::fprintf(stderr, "dimmerling: %s\n", qPrintable(line));
    std::fflush(stderr);
}

QString whyNotForSettings(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("the program's folder is not known");
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // The file system hierarchy keeps /usr read-only, even for root.
    if (clean == QLatin1String("/usr") || clean.startsWith(QLatin1String("/usr/")))
        return QStringLiteral("the program's folder %1 is a system folder").arg(clean);
    if (!QFileInfo(clean).isWritable())
        return QStringLiteral("the program's folder %1 cannot be written").arg(clean);
    if (AtomicFile::isOpenToAll(clean))
        return QStringLiteral("every user may write the program's folder %1").arg(clean);
    return {};
}

// Qt names a folder by its decoded name: one whose bytes are not valid in
// the locale's encoding would be written as another, made-up folder.
QString whyNotUsable(const QString &folder)
{
    for (const char *variable : {"XDG_CONFIG_HOME", "HOME"}) {
        const QByteArray bytes = qgetenv(variable);
        if (!bytes.isEmpty() && folder.startsWith(QFile::decodeName(bytes))
            && QFile::encodeName(QFile::decodeName(bytes)) != bytes)
            return QStringLiteral("%1 is not valid in this locale's encoding").arg(QLatin1String(variable));
    }
    return {};
}

// Each missing folder private to this user, as the XDG base directory rules ask.
bool makeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir()
        || (makeFolder(info.absolutePath()) && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The administrator's files a user's own starts from, the first first.
QStringList sharedFiles(const QString &programFolder)
{
    QStringList files;
    if (!programFolder.isEmpty())
        files << SettingsFile::path(programFolder);
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1);
    for (const QString &folder : folders) {
        if (QDir::isAbsolutePath(folder))
            files << QDir::cleanPath(folder) + OwnFile;
    }
    return files;
}

QByteArray builtIn()
{
    QFile file(SettingsFile::Default);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString valuesOf(const QString &file)
{
    return file == SettingsFile::Default ? QStringLiteral("the built-in settings")
                                         : QStringLiteral("the settings in %1").arg(file);
}

} // namespace

SettingsStore::SettingsStore(const QString &applicationFolder)
    : m_programFolder(applicationFolder)
{
    const QString why = whyNotForSettings(applicationFolder);
    m_perUser = !why.isEmpty();
    if (!m_perUser) {
        m_path = SettingsFile::path(applicationFolder);
        qCInfo(lcSettings, "the settings file is beside the program: %s", qPrintable(m_path));
        return;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    m_path = folder + OwnFile;
    m_unusable = whyNotUsable(folder);
    qCInfo(lcSettings, "%s: the settings file is this user's own, %s", qPrintable(why), qPrintable(m_path));
}

void SettingsStore::ensureExists()
{
    const QFileInfo info(m_path);
    if (!m_unusable.isEmpty() || info.exists())
        return;
    // A link to a file that is not there (an unmounted folder, say) is the
    // user's: not written through.
    if (info.isSymLink()) {
        qCInfo(lcSettings, "%s links to nothing: left as it is", qPrintable(m_path));
        return;
    }
    const Start &from = start();
    QString reason;
    if (!makeFolder(info.absolutePath()))
        reason = QStringLiteral("its folder cannot be made");
    else if (AtomicFile::write(m_path, from.content, &reason))
        return;
    tell(QStringLiteral("cannot make the settings file %1: %2; using %3").arg(m_path, reason, valuesOf(from.file)));
}

SettingsFile::Values SettingsStore::load(SettingsFile::Reader reader)
{
    QByteArray content;
    const QString reason = m_unusable.isEmpty() ? AtomicFile::read(m_path, &content) : m_unusable;
    if (reason.isEmpty() && QFileInfo::exists(m_path))
        return SettingsFile::values(content, reader);
    if (!reason.isEmpty())
        tellOnce(QStringLiteral("cannot read the settings file %1: %2; using %3 and leaving the file as it is")
                     .arg(m_path, reason, valuesOf(start().file)));
    return SettingsFile::values(start().content, reader);
}

bool SettingsStore::save(const SettingsFile::Values &values, QString *reason)
{
    if (!m_unusable.isEmpty()) {
        *reason = m_unusable;
        return false;
    }
    return SettingsFile::update(
        m_path, [&values](const QByteArray &content) { return SettingsFile::withValues(content, values); }, reason);
}

// The first shared file that can be read, else the built-in values; a file
// that is there but cannot be read is passed over, and said so: its
// administrator meant it to count.
const SettingsStore::Start &SettingsStore::start()
{
    if (m_start)
        return *m_start;
    for (const QString &file : m_perUser ? sharedFiles(m_programFolder) : QStringList()) {
        QByteArray content;
        const QString reason = AtomicFile::read(file, &content);
        if (reason.isEmpty() && QFileInfo::exists(file))
            return m_start.emplace(Start{file, content});
        if (!reason.isEmpty() || QFileInfo(file).isSymLink())
            tellOnce(QStringLiteral("cannot read the shared settings file %1: %2; passed over")
                         .arg(file, reason.isEmpty() ? QStringLiteral("it links to nothing") : reason));
    }
    return m_start.emplace(Start{SettingsFile::Default, builtIn()});
}

void SettingsStore::tellOnce(const QString &line)
{
    if (!m_told.contains(line)) {
        m_told.insert(line);
        tell(line);
    }
}
