#pragma once

#include <QRect>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// What the program asks the window system. Places are pixels from the primary screen's top-left corner.
class Desktop
{
public:
    virtual ~Desktop() = default;

    // Before the gauge is first shown: borderless, above other windows, on
    // every workspace, no task-bar button, never taking the keyboard.
    virtual void makeTopmost(QWidget *window) = 0;
    // The desktop minus panels; nothing when there is no screen.
    virtual std::optional<QRect> workArea() const = 0;
    // The window's top-left corner; position() measures it from the primary
    // screen's corner as it stood at the last move.
    virtual void moveTo(QWidget *window, int left, int top) = 0;
    virtual QPoint position(const QWidget *window) const = 0;
    // Calls changed whenever the work area or the primary screen may have
    // changed, until context is destroyed.
    virtual void watchScreens(QObject *context, std::function<void()> changed) = 0;
    // Opacity of the whole window, 0 (invisible) to 255 (opaque).
    virtual void setOpacity(QWidget *window, quint8 alpha) = 0;

protected:
    // All in one change: each change of flags hides a shown window. more: flags of this desktop's own.
    static void setGaugeFlags(QWidget *window, Qt::WindowFlags more = {});
};
