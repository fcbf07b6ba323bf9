#pragma once

#include "TrayIcon.h"

#include <QCursor>
#include <QMenu>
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
        // A StatusNotifier host that draws no menu itself (swaybar) asks the item to show one
        // (ContextMenu), which Qt only passes on as this signal. An XEmbed tray's right click
        // has shown the menu already.
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, menu,
                         [menu](QSystemTrayIcon::ActivationReason why) {
                             if (why == QSystemTrayIcon::Context && !menu->isVisible())
                                 menu->popup(QCursor::pos());
                         });
        // Without a notification area Qt shows the icon once one appears.
        m_icon->show();
    }

    // The icon goes now, not deferred: Exit quits the event loop first. Safe from the
    // icon's own menu, which Qt shows and triggers without waiting.
    void remove() override { m_icon.reset(); }

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
