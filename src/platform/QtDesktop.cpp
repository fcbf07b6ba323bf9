#include "QtDesktop.h"
#include "X11.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// Qt asks for static gravity once a shown window's place excludes its frame, and fluxbox places
// a window that asks so itself, wherever it stands. A place counted with its frame (it has none) is
// taken as it is. The filter sets it as the window is about to show: Qt then keeps it for the map.
class PlaceWithFrameAtShow : public QObject
{
public:
    explicit PlaceWithFrameAtShow(QWidget *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show && window->windowHandle())
            window->windowHandle()->setFramePosition(window->geometry().topLeft());
        return false;
    }
};

} // namespace

void Desktop::setGaugeFlags(QWidget *window, Qt::WindowFlags more)
{
    const bool wasVisible = window->isVisible();
    // Qt's X11 input hint says no, so a click moves the gauge and the user's
    // window keeps the keyboard.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | more);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setVisible(wasVisible);
}

void QtDesktop::makeTopmost(QWidget *window)
{
    // i3 frames the gauge, makes it 50 px high, shows it on one workspace and below floating
    // windows, and gives it the focus on a click; sway puts it in the middle. Unmanaged, it
    // stands where it is put, on every workspace, and never has the focus.
    const bool unmanaged = X11::connection() && X11::windowManagerTiles();
    setGaugeFlags(window, unmanaged ? Qt::BypassWindowManagerHint : Qt::WindowFlags());
    if (!X11::connection())
        return;
    // Qt sets the window's protocols once, as it makes the window, here.
    const auto id = xcb_window_t(window->winId());
    X11::takeNoFocus(id);
    if (unmanaged) {
        m_aboveKeeper = X11::keepAbove(id);
        return;
    }
    new PlaceWithFrameAtShow(window);
    // The gauge asks once Qt has mapped the window (queued), and at every show again:
    // managers forget it for a hidden window, and ignore it about one.
    const auto stick = [window] { X11::stickWithoutTaskbar(xcb_window_t(window->winId())); };
    QObject::connect(window->windowHandle(), &QWindow::visibleChanged, window, stick, Qt::QueuedConnection);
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
    m_origin = screen ? screen->geometry().topLeft() : QPoint();
    window->move(m_origin + QPoint(left, top));
}

QPoint QtDesktop::position(const QWidget *window) const
{
    // The place counts from where the window was put: when another monitor has
    // just become the primary one, the window still sits on the old.
    return window->pos() - m_origin;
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
