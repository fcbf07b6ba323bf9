#pragma once

#include "Platform.h"
#include "QtApplication.h"
#include "QtDesktop.h"
#include "QtPrompts.h"
#include "QtTrayIcon.h"
#include "battery/SystemBattery.h"
#include "startup/Session.h"
#ifdef DIMMERLING_LAYER_SHELL
#include "LayerShellDesktop.h"
#endif

#include <QGuiApplication>

#include <memory>

// The Linux desktop's implementations of every platform interface, for the life of the program.
class SystemPlatform
{
public:
    Platform platform() { return {*m_desktop, m_prompts, m_application, m_battery, m_tray}; }
    // Whether the gauge is a Wayland layer surface, which places itself and stays on top.
    bool onLayerShell() const { return m_onLayerShell; }

private:
    static bool layerShellRuns()
    {
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && Session::layerShellOffered();
    }

    std::unique_ptr<Desktop> chosenDesktop() const
    {
#ifdef DIMMERLING_LAYER_SHELL
        if (m_onLayerShell)
            return std::make_unique<LayerShellDesktop>();
#endif
        return std::make_unique<QtDesktop>();
    }

    const bool m_onLayerShell = layerShellRuns();
    const std::unique_ptr<Desktop> m_desktop = chosenDesktop();
    QtPrompts m_prompts;
    QtApplication m_application;
    SystemBattery m_battery;
    QtTrayIcon m_tray;
};
