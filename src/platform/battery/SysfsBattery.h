#pragma once

#include "platform/BatteryStatus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStringList>

#include <optional>
#include <utility>

// Battery status read from the kernel's power-supply folders. A scan is kept
// for maxAgeMs so that all the reads of one meter tick cost a single scan.
class SysfsBattery : public BatteryStatus
{
public:
    static constexpr char powerSupplyRoot[] = "/sys/class/power_supply";

    // root: the power-supply folder; maxAgeMs: how long a scan stays valid (0: rescan on every read).
    explicit SysfsBattery(const QString &root = QLatin1String(powerSupplyRoot), int maxAgeMs = 50)
        : m_root(root), m_maxAgeMs(qMax(0, maxAgeMs)) {}

    qint16 charge() override { return refreshIfStale().m_charge; }
    qint16 acStatus() override { return refreshIfStale().m_acStatus; }

private:
    const SysfsBattery &refreshIfStale();

    QDir m_root;
    int m_maxAgeMs;
    QDeadlineTimer m_nextScan{0}; // passed, so that the first read scans
    qint16 m_charge = NoBattery;
    qint16 m_acStatus = 1;
    // The batteries with and without a reading, logged at the first scan and on a change.
    std::optional<std::pair<QStringList, QStringList>> m_logged;
};
