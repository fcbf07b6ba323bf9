#include "QtDesktop.h"
#include "X11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// _NET_WM_DESKTOP's value for "every workspace".
constexpr quint32 AllWorkspaces = 0xFFFFFFFF;
// In a request to the window manager: add a state; asked by an application.
constexpr quint32 AddState = 1;
constexpr quint32 FromApplication = 1;

// Places are measured from the primary screen's top-left corner, which on
// X11 may lie anywhere in the root window; none when there is no screen.
QPoint primaryOrigin()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

// Asks an X11 window manager to show the window on every workspace and in
// no task bar or pager, as panels are: Qt has no call for either. Asked each
// time the window is shown, as managers forget both when it is hidden;
// before mapping as properties, after it as requests, the only form xfwm4
// heeds.
class SetAside : public QObject
{
public:
    SetAside(QWidget *window, xcb_connection_t *connection)
        : QObject(window)
        , m_window(window)
        , m_connection(connection)
        , m_workspace(X11::atom(connection, "_NET_WM_DESKTOP"))
        , m_state(X11::atom(connection, "_NET_WM_STATE"))
        , m_skip{X11::atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"), X11::atom(connection, "_NET_WM_STATE_SKIP_PAGER")}
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            beforeMapping();
            // Qt maps the window once the show event is handled; the manager
            // then meets these requests after the mapping.
            QMetaObject::invokeMethod(this, &SetAside::afterMapping, Qt::QueuedConnection);
        }
        return false;
    }

private:
    xcb_window_t window() const { return xcb_window_t(m_window->winId()); }

    void beforeMapping()
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window(), m_workspace, XCB_ATOM_CARDINAL, 32, 1,
                            &AllWorkspaces);
        // Qt adds its own states to these as it maps the window.
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, window(), m_state, XCB_ATOM_ATOM, 32,
                            uint32_t(m_skip.size()), m_skip.data());
    }

    void afterMapping()
    {
        X11::askWindowManager(m_connection, window(), m_workspace, {AllWorkspaces, FromApplication});
        X11::askWindowManager(m_connection, window(), m_state, {AddState, m_skip[0], m_skip[1], FromApplication});
    }

    QWidget *const m_window;
    xcb_connection_t *const m_connection;
    const xcb_atom_t m_workspace;
    const xcb_atom_t m_state;
    const std::array<xcb_atom_t, 2> m_skip;
};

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
    if (xcb_connection_t *connection = X11::connection())
        new SetAside(window, connection);
}

std::optional<PixelRect> QtDesktop::workArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QRect area = screen->availableGeometry().translated(-screen->geometry().topLeft());
    return PixelRect{area.x(), area.y(), area.x() + area.width(), area.y() + area.height()};
}

void QtDesktop::moveTo(QWidget *window, int left, int top)
{
    window->move(primaryOrigin() + QPoint(left, top));
}

QPoint QtDesktop::position(const QWidget *window) const
{
    return window->pos() - primaryOrigin();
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
    if (m_opacityAsked && !X11::connection())
        return;
    m_opacityAsked = true;
    window->setWindowOpacity(alpha / 255.0);
}
