#include "platform/battery/SysfsBattery.h"

#include "common/Logging.h"

#include <QFile>

namespace {

// The trimmed text of a small attribute file; empty when the file is missing,
// unreadable (a supply may vanish mid-scan), too long to be one, or holds a
// NUL byte (where Qt's parsing of a number would stop).
QByteArray attribute(const QString &dir, const char *name)
{
    constexpr int longest = 64;
    QFile file(dir + QLatin1Char('/') + QLatin1String(name));
    const QByteArray text = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(longest) : QByteArray();
    return (text.size() < longest && !text.contains('\0')) ? text.trimmed() : QByteArray();
}

std::optional<qint64> number(const QString &dir, const char *name)
{
    bool ok = false;
    const qint64 value = attribute(dir, name).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Amounts left and when full (µWh or µAh), summed over the batteries that give them.
struct Level
{
    double now = 0;
    double full = 0;
    int batteries = 0;

    double percent() const { return 100.0 * now / full; }
    // A battery's pair is usable only with a positive full and a non-negative now.
    static Level read(const QString &dir, const char *nowName, const char *fullName)
    {
        const std::optional<qint64> left = number(dir, nowName);
        const std::optional<qint64> size = number(dir, fullName);
        return (left && size && *left >= 0 && *size > 0) ? Level{double(*left), double(*size), 1} : Level{};
    }
    void add(const Level &other) { *this = {now + other.now, full + other.full, batteries + other.batteries}; }
};

// Adds a battery's amounts to the sums; gives its own percentage from the most precise source, if any.
std::optional<double> addBattery(const QString &dir, Level &energy, Level &charge)
{
    const Level own[] = {Level::read(dir, "energy_now", "energy_full"), Level::read(dir, "charge_now", "charge_full")};
    energy.add(own[0]);
    charge.add(own[1]);
    for (const Level &level : own) {
        if (level.batteries)
            return level.percent();
    }
    const std::optional<qint64> capacity = number(dir, "capacity");
    return (capacity && BatteryStatus::isReading(double(*capacity))) ? std::optional(double(*capacity)) : std::nullopt;
}

} // namespace

// Batteries are weighed by size when they all report it the same way, else averaged. One without a
// reading (a half-written or out-of-range value) leaves the others to serve; with none, the last stays.
const SysfsBattery &SysfsBattery::refreshIfStale()
{
    if (!m_nextScan.hasExpired())
        return *this;
    m_nextScan.setRemainingTime(m_maxAgeMs);
    Level energy;
    Level charge;
    double percents = 0;
    QStringList readable;
    QStringList unreadable;
    bool online = false;
    static const QList<QByteArray> powerTypes = {"Mains", "USB", "USB_C", "USB_PD", "USB_DCP", "USB_CDP", "USB_ACA"};
    // Entries are symbolic links to folders, so list everything and let the
    // type attribute decide what is a supply.
    for (const QString &name : m_root.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort)) {
        const QString dir = m_root.filePath(name);
        const QByteArray type = attribute(dir, "type");
        // USB supplies report 2 for a programmable port, so any positive value counts.
        online = online || (powerTypes.contains(type) && number(dir, "online") > 0);
        // Peripheral batteries (a mouse, a headset) and absent ones do not power the machine.
        if (type != "Battery" || attribute(dir, "scope") == "Device" || number(dir, "present") == 0)
            continue;
        const std::optional<double> percent = addBattery(dir, energy, charge);
        percents += percent.value_or(0);
        (percent ? readable : unreadable).append(name);
    }
    if (!readable.isEmpty())
        m_charge = toCharge(energy.batteries == readable.size() ? energy.percent()
                            : charge.batteries == readable.size() ? charge.percent()
                                                                  : percents / readable.size());
    else if (unreadable.isEmpty())
        m_charge = NoBattery;
    m_acStatus = (online || (readable.isEmpty() && unreadable.isEmpty())) ? 1 : 0;
    if (m_logged != std::pair(readable, unreadable)) {
        m_logged = std::pair(readable, unreadable);
        qCInfo(lcBattery) << "The kernel's power supplies in" << m_root.path() << "give the batteries"
                          << readable << "and no reading from" << unreadable;
    }
    return *this;
}
