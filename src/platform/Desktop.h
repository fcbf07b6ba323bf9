#pragma once

#include <QRect>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// The program asks the window system through this interface. Places are pixels from the primary screen's
// top-left corner.
class Desktop
{
public:
    virtual ~Desktop() = default;

    // Makes the gauge, before it is first shown, borderless, above other windows and on every
    // workspace, with no task-bar button; it never takes the keyboard.
    virtual void makeTopmost(QWidget *window) = 0;
    // Returns the desktop minus its panels, or nothing when there is no screen.
    virtual std::optional<QRect> workArea() const = 0;
    // Sets the window's top-left corner; position() measures it from the primary
    // screen's corner as it stood at the last move of any window.
    virtual void moveTo(QWidget *window, int left, int top) = 0;
    virtual QPoint position(const QWidget *window) const = 0;
    // Calls changed whenever the work area or the primary screen may have
    // changed, until context is destroyed.
    virtual void watchScreens(QObject *context, std::function<void()> changed) = 0;
    // Sets the opacity of the whole window, from 0 (invisible) to 255 (opaque).
    virtual void setOpacity(QWidget *window, quint8 alpha) = 0;

protected:
    // Sets the flags in one change, since each change of flags hides a shown window. More holds this
    // desktop's own flags.
    static void setGaugeFlags(QWidget *window, Qt::WindowFlags more = {});
};
