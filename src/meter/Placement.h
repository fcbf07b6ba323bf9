#pragma once

#include "platform/Desktop.h"

#include <QObject>
#include <QTimer>

#include <optional>

// Placement puts the gauge at one of its two places atop the primary screen, at the work area's right
// or the screen's left, and keeps it at its side as screens change. On a work area too narrow for
// both, the right place is the work area's left edge.
class Placement : public QObject
{
public:
    Placement(Desktop &desktop, QWidget *window);

    // Puts the window at the right place, and follows the screens from now on.
    void start();
    // Jumps to the right place from exactly the left place, else to the left place.
    void Dodge();

private:
    // Returns the left edge in twips: exactly what was set while the window sits on its pixel.
    float left() const;
    void Screen_WorkAreaChange();
    // Puts the window at the left place, or at the right place of the work area as it is now.
    void place(bool atLeftPlace);
    float rightPlace() const;

    Desktop &m_desktop;
    QWidget *const m_window;
    // These are the work area's edges in twips; the left one is known once a query has given one.
    float m_screenRightTwips = 0;
    std::optional<float> m_screenLeftTwips;
    // It holds the left edge last set.
    float m_left = 0;
    // The timer runs from a change of the screens until they have been quiet a moment.
    QTimer m_settling;
};
