#pragma once

#include <QtGlobal>

#include <cmath>

// The percentage rules both battery readers share.
namespace BatteryPercent {

// Whether a source's own percentage (UPower's, the kernel's capacity) is a
// reading: both document 0..100, so anything else (or not a number) is none.
inline bool isReading(double value)
{
    return value >= 0.0 && value <= 100.0;
}

// A finite percentage as the charge: clamped to 0..100, halves rounded up.
inline qint16 toCharge(double value)
{
    return qint16(std::floor(qBound(0.0, value, 100.0) + 0.5));
}

} // namespace BatteryPercent
