#include "X11.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace X11 {

xcb_connection_t *connection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

namespace {

// The atom of that name, or XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A request to the window manager as the EWMH asks, the only form xfwm4 heeds: a client message to
// the root. data[0] 0xFFFFFFFF is "every workspace", or 1 "add these states"; the last 1: an application's.
void ask(xcb_connection_t *connection, xcb_window_t window, const char *type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, type);
    std::copy(data.begin(), data.end(), message.data.data32);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

// The value of a window's property of that type, empty when it has none.
QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->type != type)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The running window manager's EWMH check window, or XCB_WINDOW_NONE.
xcb_window_t windowManagerWindow(xcb_connection_t *connection)
{
    // The atom is asked for once: the keeper of an unmanaged window asks for the check window again.
    static const xcb_atom_t checkName = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QByteArray check = property(connection, root, checkName, XCB_ATOM_WINDOW);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (check.size() == sizeof window)
        std::memcpy(&window, check.constData(), sizeof window);
    return window;
}

// The running window manager's name, as it gives it on its EWMH check window.
QByteArray windowManagerName(xcb_connection_t *connection)
{
    const xcb_window_t window = windowManagerWindow(connection);
    if (window == XCB_WINDOW_NONE)
        return {};
    return property(connection, window, atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING"));
}

// Whether two windows were made by the same client: the server hands each its own range of ids.
bool sameClient(xcb_connection_t *connection, xcb_window_t one, xcb_window_t other)
{
    const uint32_t range = ~xcb_get_setup(connection)->resource_id_mask;
    return (one & range) == (other & range);
}

class BlockedCloseFilter : public QAbstractNativeEventFilter
{
public:
    BlockedCloseFilter() { qApp->installNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_client_message_event_t *>(message);
        if (eventType != "xcb_generic_event_t" || (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE
            || QApplication::activeModalWidget() == nullptr)
            return false;
        // The atom is asked for once, and only at the first client message while a box is up.
        static const xcb_atom_t protocols = atom(connection(), "WM_PROTOCOLS");
        static const xcb_atom_t deleteWindow = atom(connection(), "WM_DELETE_WINDOW");
        if (event->format != 32 || event->type != protocols || event->data.data32[0] != deleteWindow)
            return false;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->internalWinId() == WId(event->window) && window != QApplication::activeModalWidget()) {
                // The close runs later, from the event loop, because it may end the program.
                QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    }
};

// Raises an unmanaged window again whenever another window comes up or moves in the stacking
// order: nothing else keeps it above them.
class AboveKeeper : public QAbstractNativeEventFilter
{
public:
    explicit AboveKeeper(xcb_window_t window)
        : m_window(window)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root)
        , m_windowManager(windowManagerWindow(connection()))
    {
        // These events are added to what Qt already selects on the root: each client has its own selection there.
        xcb_connection_t *x11 = connection();
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(x11, xcb_get_window_attributes(x11, m_root), nullptr), &std::free);
        const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x11, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(x11);
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t type = event->response_type & 0x7F;
        // Both events start alike: the root, then the window mapped or configured on it.
        if (type != XCB_MAP_NOTIFY && type != XCB_CONFIGURE_NOTIFY)
            return false;
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        const bool unmanaged = type == XCB_MAP_NOTIFY
            ? map->override_redirect
            : reinterpret_cast<const xcb_configure_notify_event_t *>(event)->override_redirect;
        if (map->event == m_root && raisesAbove(map->window, unmanaged)) {
            xcb_connection_t *x11 = connection();
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(x11, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_flush(x11);
        }
        return false;
    }

private:
    // Whether the window, newly mapped or configured, may now lie above the gauge and is to be
    // under it: a managed window, or a frame of the window manager's own (i3's frames are
    // unmanaged windows too, and made anew when it restarts). Not this program's windows, nor
    // another program's menus and tool tips.
    bool raisesAbove(xcb_window_t window, bool unmanaged)
    {
        xcb_connection_t *x11 = connection();
        if (sameClient(x11, window, m_window))
            return false;
        if (!unmanaged || sameClient(x11, window, m_windowManager))
            return true;
        // The window manager is asked again only for another client's window: one that replaced it is a new
        // client. A restarted i3 keeps its connection, and so its range of ids.
        m_windowManager = windowManagerWindow(x11);
        return sameClient(x11, window, m_windowManager);
    }

    const xcb_window_t m_window;
    const xcb_window_t m_root;
    // This is the window manager's check window as last asked for.
    xcb_window_t m_windowManager;
};

} // namespace

void stickWithoutTaskbar(xcb_window_t window)
{
    xcb_connection_t *x11 = connection();
    ask(x11, window, "_NET_WM_DESKTOP", {0xFFFFFFFF, 1});
    ask(x11, window, "_NET_WM_STATE",
        {1, atom(x11, "_NET_WM_STATE_SKIP_TASKBAR"), atom(x11, "_NET_WM_STATE_SKIP_PAGER"), 1});
    xcb_flush(x11);
}

void takeNoFocus(xcb_window_t window)
{
    // With the input hint off, a listed WM_TAKE_FOCUS still tells the window manager that the
    // window takes the focus itself: jwm then shows it as the active window after a click.
    xcb_connection_t *x11 = connection();
    const xcb_atom_t protocols = atom(x11, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = atom(x11, "WM_TAKE_FOCUS");
    const QByteArray listed = property(x11, window, protocols, XCB_ATOM_ATOM);
    QList<xcb_atom_t> kept(listed.size() / qsizetype(sizeof(xcb_atom_t)));
    std::memcpy(kept.data(), listed.constData(), kept.size() * sizeof(xcb_atom_t));
    if (kept.removeAll(takeFocus) == 0)
        return;
    xcb_change_property(x11, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, uint32_t(kept.size()),
                        kept.constData());
    xcb_flush(x11);
}

bool windowManagerTiles()
{
    // sway (and the other compositors built on wlroots) name their XWayland window manager so.
    const QByteArray name = windowManagerName(connection());
    return name == "i3" || name == "wlroots wm";
}

std::unique_ptr<QAbstractNativeEventFilter> keepAbove(xcb_window_t window)
{
    return std::make_unique<AboveKeeper>(window);
}

std::unique_ptr<QAbstractNativeEventFilter> carryOutBlockedCloses()
{
    return std::make_unique<BlockedCloseFilter>();
}

} // namespace X11
