#pragma once

#include "TrayIcon.h"

#include <QSystemTrayIcon>

#include <memory>

// The notification-area icon through Qt: StatusNotifierItem where offered, XEmbed otherwise.
class QtTrayIcon : public TrayIcon
{
public:
    void add(const QIcon &icon, const QString &tip, QMenu *menu) override
    {
        m_icon = std::make_unique<QSystemTrayIcon>(icon);
        m_icon->setToolTip(tip);
        // Qt answers the right click with it on either kind of tray.
        m_icon->setContextMenu(menu);
        // Without a notification area Qt shows the icon once one appears.
        m_icon->show();
    }

    // Gone now, not deferred: Exit quits the event loop first. Safe from the
    // icon's own menu, which Qt shows and triggers without waiting.
    void remove() override { m_icon.reset(); }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
