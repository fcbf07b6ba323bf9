#pragma once

#include "platform/battery/SysfsBattery.h"

#include <QTimer>
#include <QVariantMap>

class QDBusMessage;

// The machine's battery status: UPower's once it has answered, the kernel's
// otherwise. Nothing waits for the bus, and a read costs no bus traffic:
// UPower's properties are kept in one cache per object (the daemon, its
// display device), filled by an asynchronous GetAll, following the change
// signals, emptied when the daemon's owner changes or the bus goes away.
class SystemBattery : public QObject, public BatteryStatus
{
    Q_OBJECT

public:
    explicit SystemBattery(const QString &sysfsRoot = QLatin1String(SysfsBattery::powerSupplyRoot));

    qint16 charge() override;
    qint16 acStatus() override;
    // True while both caches hold what the reads need.
    bool servesUPower() const;

private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                             const QStringList &invalidated, const QDBusMessage &message);
    void forget();

private:
    struct Object { QString path; QString interface; QVariantMap cache; };

    void probe(const QByteArray &socket);
    void takeBus();
    void load();
    void store(Object &object, const QVariantMap &values);

    SysfsBattery m_sysfs;
    Object m_manager{QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.UPower"), {}};
    Object m_device{QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"),
                    QStringLiteral("org.freedesktop.UPower.Device"), {}};
    QTimer m_retry; // asks again after a fetch that UPower failed
};
