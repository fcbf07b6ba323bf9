#pragma once

#include "platform/BatteryStatus.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Battery status read from the kernel's power-supply folders. A scan is kept
// for maxAgeMs so that all the reads of one meter tick cost a single scan.
class SysfsBattery : public BatteryStatus
{
public:
    static constexpr char powerSupplyRoot[] = "/sys/class/power_supply";

    // root: the power-supply folder; maxAgeMs: how long a scan stays valid in
    // ms (0 rescans on every read).
    explicit SysfsBattery(QString root = QLatin1String(powerSupplyRoot), int maxAgeMs = 50);

    qint16 charge() override;
    qint16 acStatus() override;

private:
    void refreshIfStale();
    void scan();

    QString m_root;
    int m_maxAgeMs;
    QElapsedTimer m_lastScan; // invalid until the first scan
    qint16 m_charge = NoBattery;
    qint16 m_acStatus = 1;
    // The batteries that gave a reading and those that gave none, logged
    // when they change (and at the first scan, when there may be none).
    std::optional<std::pair<QStringList, QStringList>> m_logged;
};
