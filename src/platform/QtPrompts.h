#pragma once

#include "Prompts.h"
#include "X11.h"

// Qt's message boxes and menus, and the desktop's browser through xdg-open.
class QtPrompts : public Prompts
{
public:
    void messageBox(const QString &text, MessageStyle style, const QString &title, BoxClosed closed) override;
    void popupMenu(QMenu *menu) override;
    bool openLink(const QUrl &address) override;

private:
    // The boxes are modal, yet the windows they block can still be closed.
    const std::unique_ptr<QAbstractNativeEventFilter> m_closeFilter = X11::carryOutBlockedCloses();
};
