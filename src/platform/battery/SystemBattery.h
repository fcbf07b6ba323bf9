#pragma once

#include "platform/BusProbe.h"
#include "platform/battery/SysfsBattery.h"

#include <QTimer>
#include <QVariantMap>

#include <optional>
#include <thread>

#include <sys/eventfd.h>

class QDBusMessage;

// The battery status: UPower's once it answered, else the kernel's. Nothing waits for the bus:
// UPower's properties sit in one cache per object (the daemon, its display device), filled by
// an asynchronous GetAll and the change signals, emptied when the owner changes or the bus goes.
class SystemBattery : public QObject, public BatteryStatus
{
    Q_OBJECT

public:
    explicit SystemBattery(const QString &sysfsRoot = QLatin1String(SysfsBattery::powerSupplyRoot));
    ~SystemBattery() override;

    qint16 charge() override { return m_reading ? m_reading->charge : m_sysfs.charge(); }
    qint16 acStatus() override { return m_reading ? m_reading->acStatus : m_sysfs.acStatus(); }
    // True while both caches hold what the reads need.
    bool servesUPower() const { return m_reading.has_value(); }

private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated, const QDBusMessage &message);
    void forget();

private:
    struct Object { QString path; QString interface; QVariantMap cache; };

    void probe();
    void onProbed(const BusProbe::Result &bus);
    void takeBus();
    void load();
    void store(Object &object, const QVariantMap &values);
    void updateReading();

    SysfsBattery m_sysfs;
    Object m_manager{QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.UPower"), {}};
    Object m_device{QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"),
                    QStringLiteral("org.freedesktop.UPower.Device"), {}};
    QTimer m_retry; // asks again after a fetch that UPower failed
    struct Reading { qint16 charge; qint16 acStatus; };
    std::optional<Reading> m_reading; // while UPower serves
    int m_stopProbe = ::eventfd(0, EFD_CLOEXEC); // readable once the probe is to end
    std::thread m_probe;
    bool m_probed = false; // the probe said how the bus is
};
