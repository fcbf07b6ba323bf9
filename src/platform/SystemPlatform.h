#pragma once

#include "Platform.h"
#include "QtApplication.h"
#include "QtDesktop.h"
#include "QtPrompts.h"
#include "QtTrayIcon.h"
#include "battery/SystemBattery.h"

// The Linux desktop's implementations of every platform interface, for the life of the program.
class SystemPlatform
{
public:
    Platform platform() { return {m_desktop, m_prompts, m_application, m_battery, m_tray}; }

private:
    QtDesktop m_desktop;
    QtPrompts m_prompts;
    QtApplication m_application;
    SystemBattery m_battery;
    QtTrayIcon m_tray;
};
