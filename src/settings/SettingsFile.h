#pragma once

#include <QByteArray>
#include <QString>

// The settings file: one section, six on/off keys.
namespace SettingsFile {

inline constexpr char Section[] = "PowerMenu";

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

// A key's name and the field of Values it holds.
struct Key
{
    const char *name;
    bool Values::*field;
};
// The keys in the order a save writes them, the order the settings dialog has always written them in.
inline constexpr Key Keys[] = {{"MoveMouseOver", &Values::moveMouseOver}, {"EnableSettings", &Values::enableSettings},
                               {"EnableTray", &Values::enableTray},       {"HideWhenFull", &Values::hideWhenFull},
                               {"WarnBelow20", &Values::warnBelow20},     {"ShowPercentage", &Values::showPercentage}};

Values values(const QByteArray &content, Reader reader);

// Writes the six keys into the file at path in one commit, locked against the user's other gauges;
// false, with reason, on failure.
bool save(const QString &path, const Values &values, QString *reason);

} // namespace SettingsFile
