#include "QtTrayIcon.h"

void QtTrayIcon::add(const QIcon &icon, const QString &tip, QMenu *menu)
{
    m_icon = std::make_unique<QSystemTrayIcon>(icon);
    m_icon->setToolTip(tip);
    // Qt answers the right click with this menu on either kind of tray; the
    // other clicks have nothing to do.
    m_icon->setContextMenu(menu);
    // Without a notification area Qt shows the icon once one appears.
    m_icon->show();
}

void QtTrayIcon::remove()
{
    // Gone from the tray and from the bus now: Exit quits the event loop
    // before a deferred delete would run. Safe from the icon's own menu, as
    // Qt pops it up, and triggers its items from D-Bus, without waiting.
    m_icon.reset();
}
