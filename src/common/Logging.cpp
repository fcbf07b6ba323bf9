#include "Logging.h"

#include <cstdio>

// Only warnings show by default; debug and info lines come on through QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcBattery, "dimmerling.battery", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSettings, "dimmerling.settings", QtWarningMsg)

void tellUser(const QString &line)
{
    std::fprintf(stderr, "dimmerling: %s\n", qPrintable(line));
}
