#pragma once

#include "QtDesktop.h"

#include <QPointer>

// This is the desktop of a Wayland compositor that offers layer surfaces (wlr-layer-shell: sway, KDE Plasma,
// Hyprland and others): the gauge is a layer surface above every window and on every workspace, on the
// output the compositor chooses, placed by its margins. Screens are followed as Qt reports them.
class LayerShellDesktop : public QtDesktop
{
public:
    // Says whether the compositor WAYLAND_DISPLAY names offers layer surfaces; it asks the compositor once.
    static bool offered();

    void makeTopmost(QWidget *window) override;
    // Returns the gauge's output, counted from its own corner.
    std::optional<QRect> workArea() const override;
    // Places the gauge by its margins, and other windows as Qt moves them.
    void moveTo(QWidget *window, int left, int top) override;
    QPoint position(const QWidget *window) const override;
    void watchScreens(QObject *context, std::function<void()> changed) override;
    void setOpacity(QWidget *window, quint8 alpha) override;

private:
    QPointer<QWidget> m_gauge;
    // These are the margins last set: the compositor keeps the surface there.
    QPoint m_position;
};
