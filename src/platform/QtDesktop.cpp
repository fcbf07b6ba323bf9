#include "QtDesktop.h"
#include "X11.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Each window's primary-screen corner at its last move.
const char *const OriginProperty = "dimmerlingOrigin";

} // namespace

void Desktop::setGaugeFlags(QWidget *window)
{
    const bool wasVisible = window->isVisible();
    // Qt's X11 input hint says no; a click moves the gauge, the user's
    // window keeps the keyboard.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setVisible(wasVisible);
}

void QtDesktop::makeTopmost(QWidget *window)
{
    setGaugeFlags(window);
    if (!X11::connection())
        return;
    // Asked once Qt has mapped the window (queued), and at every show again:
    // managers forget it for a hidden window, and ignore it about one.
    const auto setAside = [window] { X11::setAside(xcb_window_t(window->winId())); };
    // Qt sets the window's protocols once, as it makes the window, here.
    X11::takeNoFocus(xcb_window_t(window->winId()));
    m_activationReturner = X11::handBackActivation(xcb_window_t(window->winId()));
    QObject::connect(window->windowHandle(), &QWindow::visibleChanged, window, setAside, Qt::QueuedConnection);
}

std::optional<QRect> QtDesktop::workArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry().translated(-screen->geometry().topLeft());
}

void QtDesktop::moveTo(QWidget *window, int left, int top)
{
    // Places count from the primary screen's corner, which on X11 may lie anywhere in the root window.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    window->setProperty(OriginProperty, origin);
    window->move(origin + QPoint(left, top));
}

QPoint QtDesktop::position(const QWidget *window) const
{
    // Measured from where it was put: when another monitor has just become
    // the primary one, the window still sits on the old.
    return window->pos() - window->property(OriginProperty).toPoint();
}

void QtDesktop::watchScreens(QObject *context, std::function<void()> changed)
{
    // A monitor plugged, unplugged or moved, a new primary one, a panel
    // moved: each may move the primary screen's origin or work area.
    const auto follow = [context, changed](QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, changed);
        QObject::connect(screen, &QScreen::availableGeometryChanged, context, changed);
    };
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context, [follow, changed](QScreen *screen) {
        follow(screen);
        changed();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context, changed);
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, context, changed);
}

void QtDesktop::setOpacity(QWidget *window, quint8 alpha)
{
    // Only X11 draws a window's opacity here; Qt's other platforms (Wayland)
    // say at each change that they cannot: once is enough.
    static const bool onX11 = X11::connection() != nullptr;
    if (std::exchange(m_opacityAsked, true) && !onX11)
        return;
    window->setWindowOpacity(alpha / 255.0);
}
