#pragma once

#include "Desktop.h"

#include <QAbstractNativeEventFilter>

#include <memory>

// The desktop as Qt shows it (X11, or XWayland): work area, window flags, moves and opacity.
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
    bool m_opacityAsked = false;
    // Under a tiling window manager: the unmanaged gauge raised again over managed windows.
    std::unique_ptr<QAbstractNativeEventFilter> m_aboveKeeper;
};
