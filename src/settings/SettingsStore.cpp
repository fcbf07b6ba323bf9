#include "settings/SettingsStore.h"

#include "common/Logging.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

const QString OwnFile = QStringLiteral("/dimmerling/settings.ini");
const QString BuiltIn = QStringLiteral(":/settings.ini");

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
    return AtomicFile::isOpenToAll(clean) ? QStringLiteral("every user may write the program's folder %1").arg(clean)
                                          : QString();
}

// Qt names a folder by its decoded name: bytes not valid in the locale's
// encoding would name another, made-up folder.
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

// Private to the user, as the XDG base directory rules ask.
bool makeFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir()
        || (makeFolder(info.absolutePath()) && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QStringList sharedFiles(const QString &programFolder)
{
    QStringList files{programFolder.isEmpty() ? QString() : programFolder + QStringLiteral("/settings.ini")};
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1))
        files << (QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) + OwnFile : QString());
    files.removeAll(QString());
    return files;
}

QString valuesOf(const QString &file)
{
    return file == BuiltIn ? QStringLiteral("the built-in settings") : QStringLiteral("the settings in %1").arg(file);
}

} // namespace

SettingsStore::SettingsStore(const QString &applicationFolder)
    : m_programFolder(applicationFolder)
{
    const QString why = whyNotForSettings(applicationFolder);
    m_perUser = !why.isEmpty();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    m_path = m_perUser ? folder + OwnFile : applicationFolder + QStringLiteral("/settings.ini");
    m_unusable = m_perUser ? whyNotUsable(folder) : QString();
    qCInfo(lcSettings, "%s: the settings file is %s", qPrintable(m_perUser ? why : "beside the program"),
           qPrintable(m_path));
}

void SettingsStore::ensureExists()
{
    const QFileInfo info(m_path);
    // A link to nothing (an unmounted folder, say) is the user's: not written through.
    if (!m_unusable.isEmpty() || info.exists() || info.isSymLink())
        return;
    QString reason = QStringLiteral("its folder cannot be made");
    if (makeFolder(info.absolutePath()) && AtomicFile::write(m_path, start().content, &reason))
        return;
    tellOnce(QStringLiteral("cannot make the settings file %1: %2; using %3").arg(m_path, reason, valuesOf(start().file)));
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
    *reason = m_unusable;
    const auto change = [&values](const QByteArray &content) { return SettingsFile::withValues(content, values); };
    return m_unusable.isEmpty() && SettingsFile::update(m_path, change, reason);
}

// The first readable of the administrator's files; one that is there but
// cannot be read is passed over, and said so: it was meant to count.
const SettingsStore::Start &SettingsStore::start()
{
    for (const QString &file : m_perUser && !m_start ? sharedFiles(m_programFolder) : QStringList()) {
        QByteArray content;
        const QString reason = AtomicFile::read(file, &content);
        if (reason.isEmpty() && QFileInfo::exists(file))
            return m_start.emplace(Start{file, content});
        if (!reason.isEmpty() || QFileInfo(file).isSymLink())
            tellOnce(QStringLiteral("cannot read the shared settings file %1: %2; passed over")
                         .arg(file, reason.isEmpty() ? QStringLiteral("it links to nothing") : reason));
    }
    QFile builtIn(BuiltIn);
    return m_start ? *m_start : m_start.emplace(Start{BuiltIn, builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : ""});
}

void SettingsStore::tellOnce(const QString &line)
{
    if (!m_told.contains(line)) {
        m_told.insert(line);
        std::fprintf(stderr, "dimmerling: %s\n", qPrintable(line));
        std::fflush(stderr);
    }
}
