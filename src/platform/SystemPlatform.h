#pragma once

#include "Platform.h"
#include "QtApplication.h"
#include "QtDesktop.h"
#include "QtPrompts.h"
#include "QtTrayIcon.h"
#include "battery/SystemBattery.h"

#include <memory>

// The Linux desktop's implementations of every platform interface, for the life of the program.
class SystemPlatform
{
public:
    Platform platform() const { return {*m_desktop, *m_prompts, *m_application, *m_battery, *m_tray}; }

private:
    const std::unique_ptr<QtDesktop> m_desktop = std::make_unique<QtDesktop>();
    const std::unique_ptr<QtPrompts> m_prompts = std::make_unique<QtPrompts>();
    const std::unique_ptr<QtApplication> m_application = std::make_unique<QtApplication>();
    const std::unique_ptr<SystemBattery> m_battery = std::make_unique<SystemBattery>();
    const std::unique_ptr<QtTrayIcon> m_tray = std::make_unique<QtTrayIcon>();
};
