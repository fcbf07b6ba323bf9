#pragma once

#include "platform/Desktop.h"

#include <QObject>
#include <QTimer>

#include <optional>

// The gauge's two places atop the primary screen, at the work area's right and the screen's left;
// it keeps its side as screens change. On a work area too narrow for both, the right place is
// the work area's left edge.
class Placement : public QObject
{
public:
    Placement(Desktop &desktop, QWidget *window);

    // Puts the window at the right place, and follows the screens from now on.
    void start();
    // Jumps to the right place from exactly the left place, else to the left place.
    void Dodge();

private:
    // The left edge in twips: exactly what was set while the window sits on its pixel.
    float left() const;
    void Screen_WorkAreaChange();
    // At the left place, or the right place of the work area as it is now.
    void place(bool atLeftPlace);
    float rightPlace() const;

    Desktop &m_desktop;
    QWidget *const m_window;
    float ScreenRightTwips = 0;
    // The work area's left edge in twips, once a query has given one.
    std::optional<float> m_screenLeftTwips;
    // The left edge last set.
    float m_left = 0;
    // Runs from a change of the screens until they have been quiet a moment.
    QTimer m_settling;
};
