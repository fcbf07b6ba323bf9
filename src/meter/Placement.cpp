#include "Placement.h"

#include "common/Twips.h"

#include <QWidget>

#include <algorithm>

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
    , m_rightPlace(-RightPlaceOffset)
    , m_settling(this)
{
    // Window managers move windows off a monitor that went away, at times
    // after the gauge was placed anew: once quiet, it is placed again.
    m_settling.setObjectName(QStringLiteral("Settling"));
    m_settling.setSingleShot(true);
    m_settling.setInterval(SettleMs);
    connect(&m_settling, &QTimer::timeout, this, [this] { place(m_left == LeftPlace); });
}

void Placement::start()
{
    place(false);
    m_desktop.watchScreens(this, [this] { Screen_WorkAreaChange(); });
}

void Placement::Dodge()
{
    place(left() != LeftPlace);
}

float Placement::left() const
{
    // Until the screens settle, a move was the window manager's.
    if (m_settling.isActive())
        return m_left;
    const int x = m_desktop.position(m_window).x();
    return x == Twips::toPixels(m_left) ? m_left : Twips::fromPixels(x);
}

void Placement::Screen_WorkAreaChange()
{
    // The rule is the same as the dodge's: a window exactly at the left place stays there, one
    // anywhere else goes to the right place of the new work area. It applies at once, while the
    // window still sits where it was put, and again once the screens have settled.
    place(left() == LeftPlace);
    m_settling.start();
}

void Placement::place(bool atLeftPlace)
{
    // A failed query of the work area keeps the last right place. A work area narrower than
    // 5000 twips (333 px) would put the gauge off its left edge, so the place stops there.
    if (const auto area = m_desktop.workArea())
        m_rightPlace = std::max(Twips::fromPixels(area->x() + area->width()) - RightPlaceOffset,
                                Twips::fromPixels(area->x()));
    m_left = atLeftPlace ? LeftPlace : m_rightPlace;
    m_desktop.moveTo(m_window, Twips::toPixels(m_left), Twips::toPixels(Top));
}
