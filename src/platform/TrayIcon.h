#pragma once

class QIcon;
class QMenu;
class QString;

// An icon in the desktop's notification area.
class TrayIcon
{
public:
    virtual ~TrayIcon() = default;

    // Shows the icon with its tool tip; a right click on it offers menu,
    // which outlives the icon.
    virtual void add(const QIcon &icon, const QString &tip, QMenu *menu) = 0;
    // Takes the icon away; harmless when none is shown.
    virtual void remove() = 0;
};
