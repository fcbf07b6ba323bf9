#pragma once

#include "Prompts.h"
#include "X11.h"

// These prompts are Qt's message boxes and menus, and the desktop's browser reached through xdg-open.
class QtPrompts : public Prompts
{
public:
    QWidget *messageBox(const QString &text, MessageStyle style, const QString &title) override;
    void popupMenu(QMenu *menu) override;
    bool openLink(const QUrl &address) override;

private:
    // The boxes are modal, yet the windows they block can still be closed.
    const std::unique_ptr<QAbstractNativeEventFilter> m_closeFilter = X11::carryOutBlockedCloses();
};
