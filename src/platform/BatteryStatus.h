#pragma once

#include <QtGlobal>

// The battery-status source. Reads must be cheap: the meter reads both once a tick, ten ticks a second.
class BatteryStatus
{
public:
    static constexpr qint16 NoBattery = 255;

    virtual ~BatteryStatus() = default;

    // Charge of the machine's batteries in percent, 0..100, or NoBattery.
    virtual qint16 charge() = 0;
    // AC-line status: 1 when the machine runs on external power, else 0.
    virtual qint16 acStatus() = 0;

    // Whether a source's own percentage is a reading: UPower and the kernel document 0..100.
    static bool isReading(double percent) { return percent >= 0.0 && percent <= 100.0; }
    // A finite percentage as the charge: clamped to 0..100, halves rounded up.
    static qint16 toCharge(double percent) { return qint16(qRound(qBound(0.0, percent, 100.0))); }
};
