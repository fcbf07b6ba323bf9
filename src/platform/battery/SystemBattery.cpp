#include "platform/battery/SystemBattery.h"

#include "common/Logging.h"
#include "platform/BusProbe.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

const QString service = QStringLiteral("org.freedesktop.UPower");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString percentage = QStringLiteral("Percentage");
const QString isPresent = QStringLiteral("IsPresent");
const QString onBattery = QStringLiteral("OnBattery");

constexpr int silenceMs = 1500; // how long the bus may stay silent before that is said
constexpr int retryMs = 2000; // soon enough for a late UPower, seldom enough to cost nothing

} // namespace

SystemBattery::SystemBattery(const QString &sysfsRoot)
    : m_sysfs(sysfsRoot)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &SystemBattery::load);
    probe();
}

SystemBattery::~SystemBattery()
{
    ::eventfd_write(m_stopProbe, 1);
    m_probe.join();
    ::close(m_stopProbe);
}

// The reading is worked out when a cache changes, so that a tick looks nothing up.
void SystemBattery::updateReading()
{
    const QVariantMap &device = m_device.cache;
    const bool present = device.value(isPresent).toBool();
    const bool known = m_manager.cache.contains(onBattery) && device.contains(isPresent);
    if (!known || (present && !device.contains(percentage)))
        return m_reading.reset();
    m_reading = Reading{present ? toCharge(device.value(percentage).toDouble()) : NoBattery,
                        qint16(present && m_manager.cache.value(onBattery).toBool() ? 0 : 1)};
}

// The probe waits on a thread of its own for as long as the bus takes (a stopped daemon may go on);
// only a bus that answered it is handed to Qt (see BusProbe). A full queue is asked again. The
// destructor stops the thread before QObject's drops what it posted, so a stopped probe's answer
// never arrives.
void SystemBattery::probe()
{
    m_probe = std::thread([this, address = BusProbe::systemAddress()] {
        pollfd stop = {m_stopProbe, POLLIN, 0};
        do {
            const BusProbe::Result bus = BusProbe::ask(address, QDeadlineTimer::Forever, m_stopProbe);
            QMetaObject::invokeMethod(this, [this, bus] { onProbed(bus); }, Qt::QueuedConnection);
            if (bus.verdict != BusProbe::Verdict::Busy)
                return;
        } while (::poll(&stop, 1, retryMs) == 0);
    });
    QTimer::singleShot(silenceMs, this, [this] {
        if (!m_probed)
            qCInfo(lcBattery) << "The system bus has not answered in" << silenceMs
                              << "ms: reading the kernel's values until it does";
    });
}

void SystemBattery::onProbed(const BusProbe::Result &bus)
{
    m_probed = true;
    if (bus.verdict == BusProbe::Verdict::Answers) {
        qCInfo(lcBattery) << "The system bus answered at" << bus.entry;
        return takeBus();
    }
    qCInfo(lcBattery).noquote() << "No system bus at" << bus.entry << "(" + bus.reason + ")"
                                << (bus.verdict == BusProbe::Verdict::Busy ? "- asked again soon," : "-")
                                << "reading the kernel's values";
}

void SystemBattery::takeBus()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCInfo(lcBattery) << "No system bus:" << bus.lastError().message() << "- reading the kernel's values";
        return;
    }
    // A new owner (a restart, a hand-over) is asked afresh; none leaves the kernel's values.
    auto *watcher = new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this](const QString &, const QString &, const QString &owner) {
        qCInfo(lcBattery) << "UPower's owner on the system bus is now" << owner;
        forget();
        m_retry.start(0);
    });
    // Signals follow the service name, so they resume by themselves with a new owner.
    for (const Object *object : {&m_manager, &m_device})
        bus.connect(service, object->path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    bus.connect({}, QStringLiteral("/org/freedesktop/DBus/Local"), QStringLiteral("org.freedesktop.DBus.Local"),
                QStringLiteral("Disconnected"), this, SLOT(forget())); // the bus itself went away
    m_retry.start(0);
}

void SystemBattery::forget()
{
    m_manager.cache.clear();
    m_device.cache.clear();
    updateReading();
}

void SystemBattery::onPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                        const QStringList &invalidated, const QDBusMessage &message)
{
    Object &object = message.path() == m_device.path ? m_device : m_manager;
    if (interface != object.interface)
        return;
    store(object, changed);
    for (const QString &key : invalidated)
        object.cache.remove(key);
    updateReading();
    if (!invalidated.isEmpty())
        load();
}

// A failure empties the object's cache, as its values may have gone with it (a removed object).
// UPower that failed (late, or its object not there yet) is asked again; UPower gone, by its watcher.
void SystemBattery::load()
{
    for (Object *object : {&m_manager, &m_device}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, object->path, propertiesInterface, QStringLiteral("GetAll"));
        call << object->interface;
        auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, object](QDBusPendingCallWatcher *reply) {
            reply->deleteLater();
            if (!reply->isError())
                return store(*object, QDBusPendingReply<QVariantMap>(*reply).value());
            object->cache.clear();
            updateReading();
            qCInfo(lcBattery) << "UPower did not answer for" << object->path << reply->error();
            if (!QList{QDBusError::ServiceUnknown, QDBusError::Disconnected}.contains(reply->error().type()))
                m_retry.start(retryMs);
        });
    }
}

void SystemBattery::store(Object &object, const QVariantMap &values)
{
    const bool answered = servesUPower();
    for (const auto &[key, value] : values.asKeyValueRange()) {
        // Percentage must be a double in 0..100, the flags booleans: a daemon's slip is not shown.
        const bool sane = key == percentage
            ? value.typeId() == QMetaType::Double && isReading(value.toDouble())
            : (key != isPresent && key != onBattery) || value.typeId() == QMetaType::Bool;
        if (sane)
            object.cache.insert(key, value);
        else
            qCInfo(lcBattery) << "Ignoring UPower's" << key << "which is no reading:" << value;
    }
    updateReading();
    if (!answered && servesUPower())
        qCInfo(lcBattery) << "UPower answered";
}
