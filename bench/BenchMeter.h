#pragma once

// The meter as the bench programs run it: offscreen, on the real platform
// but for a settings folder, a battery and a tray of their own.

#include "meter/Meter.h"
#include "settings/SettingsStore.h"
#include "platform/QtApplication.h"
#include "platform/QtDesktop.h"
#include "platform/QtPrompts.h"
#include "platform/TrayIcon.h"

#include <QMetaMethod>
#include <QTimer>

// Before the QApplication: the offscreen platform warns at every opacity
// change and raise; the figures are the only output wanted.
inline void quietOffscreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

class BenchMeter
{
public:
    // Loaded and shown with the settings in folder; the timer is stopped, as
    // each bench calls the tick itself.
    BenchMeter(const QString &folder, BatteryStatus &battery)
        : m_settings(folder)
        , meter({m_desktop, m_prompts, m_application, battery, m_tray}, m_settings)
    {
        meter.Form_Load();
        m_timer = meter.findChild<QTimer *>(QStringLiteral("Timer1"));
        if (!m_timer)
            qFatal("the meter has no Timer1");
        m_timer->stop();
        meter.show();
    }

    // One tick: the stopped timer's signal, emitted as the running timer
    // emits it, reaches whatever handles it (a private member of the meter).
    void tick() { m_timeout.invoke(m_timer, Qt::DirectConnection); }

private:
    class NoTray : public TrayIcon
    {
    public:
        void add(const QIcon &, const QString &, QMenu *) override {}
        void remove() override {}
    };

    QtDesktop m_desktop;
    QtPrompts m_prompts;
    QtApplication m_application;
    // The bench's own file, never the user's.
    SettingsStore m_settings;
    NoTray m_tray;
    QTimer *m_timer = nullptr;
    const QMetaMethod m_timeout = QMetaMethod::fromSignal(&QTimer::timeout);

public:
    Meter meter;
};
