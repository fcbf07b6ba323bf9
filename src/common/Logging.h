#pragma once

#include <QLoggingCategory>

// Diagnostics, silent unless asked for (QT_LOGGING_RULES="dimmerling.*=true"): which battery
// source serves, which settings file is read or written, and the errors the program tolerates.
Q_DECLARE_LOGGING_CATEGORY(lcBattery)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

// Prints one line for the user on standard error, after the program's name as other Linux tools do.
void tellUser(const QString &line);
