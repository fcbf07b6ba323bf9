#pragma once

#include "platform/Desktop.h"

#include <QObject>
#include <QTimer>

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

    Desktop &m_desktop;
    QWidget *const m_window;
    // It holds the right place in twips, of the last work area a query gave: with none ever given,
    // that of a work area whose right edge is at 0.
    float m_rightPlace;
    // It holds the left edge last set.
    float m_left = 0;
    // The timer runs from a change of the screens until they have been quiet a moment.
    QTimer m_settling;
};
