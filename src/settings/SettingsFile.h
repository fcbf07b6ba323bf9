#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>

// The settings file: one section, six on/off keys.
namespace SettingsFile {

inline const QString Section = QStringLiteral("PowerMenu");
// In the order the settings dialog writes them.
inline const QStringList Keys{QStringLiteral("MoveMouseOver"), QStringLiteral("EnableSettings"),
                              QStringLiteral("EnableTray"),    QStringLiteral("HideWhenFull"),
                              QStringLiteral("WarnBelow20"),   QStringLiteral("ShowPercentage")};

// Each on for exactly "1"; ShowPercentage at the meter for all but "0".
enum class Reader { Meter, Dialog };

struct Values
{
    bool moveMouseOver = false;
    bool enableSettings = false;
    bool enableTray = false;
    bool hideWhenFull = false;
    bool warnBelow20 = false;
    bool showPercentage = false;
};
// The fields of Values in the order of Keys.
inline constexpr bool Values::*Fields[] = {&Values::moveMouseOver, &Values::enableSettings, &Values::enableTray,
                                           &Values::hideWhenFull,  &Values::warnBelow20,    &Values::showPercentage};

Values values(const QByteArray &content, Reader reader);

// Commits change(content) once, locked against the user's other gauges; false, with reason, on failure.
bool update(const QString &path, const std::function<QByteArray(const QByteArray &)> &change, QString *reason);

} // namespace SettingsFile

// The value, at most 254 characters; empty when file, section or key is missing.
QString ReadIni(const QString &Filename, const QString &Section, const QString &Key);

// Writes one value, adding file, section or key as needed; true when written.
bool INIWrite(const QString &sSection, const QString &sKeyName, const QString &sNewString,
              const QString &sINIFileName);
