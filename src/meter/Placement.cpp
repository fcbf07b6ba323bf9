#include "Placement.h"

#include "common/Twips.h"

#include <QWidget>

namespace {

constexpr float RightPlaceOffset = 5000.0F;
constexpr float LeftPlace = 255.0F;
constexpr int Top = 30;
constexpr int SettleMs = 300;

} // namespace

Placement::Placement(Desktop &desktop, QWidget *window)
    : QObject(window)
    , m_desktop(desktop)
    , m_window(window)
    , m_settling(this)
{
    // Window managers move windows off a monitor that went away, at times
    // after the gauge was placed anew: once quiet, it is placed again.
    m_settling.setObjectName(QStringLiteral("Settling"));
    m_settling.setSingleShot(true);
    m_settling.setInterval(SettleMs);
    connect(&m_settling, &QTimer::timeout, this, [this] { placeAtSide(m_left == LeftPlace); });
}

void Placement::start()
{
    queryWorkArea();
    setLeft(ScreenRightTwips - RightPlaceOffset);
    m_desktop.watchScreens(this, [this] { Screen_WorkAreaChange(); });
}

void Placement::Dodge()
{
    queryWorkArea();
    setLeft(left() == LeftPlace ? ScreenRightTwips - RightPlaceOffset : LeftPlace);
}

float Placement::left() const
{
    // Until the screens settle, a move was the window manager's.
    if (m_settling.isActive())
        return m_left;
    const int x = m_desktop.position(m_window).x();
    return x == m_leftPixel ? m_left : Twips::fromPixels(x);
}

void Placement::Screen_WorkAreaChange()
{
    // The same rule as the dodge's: exactly at the left place stays there,
    // anywhere else goes to the right place of the new work area. At once,
    // while the window still sits where it was put, and again once settled.
    placeAtSide(left() == LeftPlace);
    m_settling.start();
}

void Placement::placeAtSide(bool atLeftPlace)
{
    queryWorkArea();
    setLeft(atLeftPlace ? LeftPlace : ScreenRightTwips - RightPlaceOffset);
}

void Placement::queryWorkArea()
{
    // A failed query keeps the last right edge.
    if (const auto area = m_desktop.workArea())
        ScreenRightTwips = Twips::fromPixels(area->right);
}

void Placement::setLeft(float twips)
{
    m_left = twips;
    m_leftPixel = Twips::toPixels(twips);
    m_desktop.moveTo(m_window, m_leftPixel, Twips::toPixels(Top));
}
