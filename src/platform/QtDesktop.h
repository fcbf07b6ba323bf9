#pragma once

#include "Desktop.h"

#include <QAbstractNativeEventFilter>

#include <memory>

// This desktop is the one Qt shows (X11, or XWayland): it gives the work area and sets window flags,
// places and opacity.
class QtDesktop : public Desktop
{
public:
    void makeTopmost(QWidget *window) override;
    std::optional<QRect> workArea() const override;
    void moveTo(QWidget *window, int left, int top) override;
    QPoint position(const QWidget *window) const override;
    void watchScreens(QObject *context, std::function<void()> changed) override;
    void setOpacity(QWidget *window, quint8 alpha) override;

private:
    // The primary screen's corner at the last move: places count from it until the next.
    QPoint m_origin;
    bool m_opacityAsked = false;
    // Under a tiling window manager, it raises the unmanaged gauge again over managed windows.
    std::unique_ptr<QAbstractNativeEventFilter> m_aboveKeeper;
};
