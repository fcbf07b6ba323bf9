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

// The running window manager's name, as it gives it on its EWMH check window.
QByteArray windowManagerName(xcb_connection_t *connection)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QByteArray check = property(connection, root, atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t window = XCB_WINDOW_NONE;
    std::memcpy(&window, check.constData(), sizeof window);
    return property(connection, window, atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING"));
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
        // Asked once, and only on the first client message while a box is up.
        static const xcb_atom_t protocols = atom(connection(), "WM_PROTOCOLS");
        static const xcb_atom_t deleteWindow = atom(connection(), "WM_DELETE_WINDOW");
        if (event->format != 32 || event->type != protocols || event->data.data32[0] != deleteWindow)
            return false;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->internalWinId() == WId(event->window) && window != QApplication::activeModalWidget()) {
                // Later, from the event loop: closing may end the program.
                QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    }
};

class ActivationReturner : public QAbstractNativeEventFilter
{
public:
    explicit ActivationReturner(xcb_window_t window)
        : m_window(window)
        , m_protocols(atom(connection(), "WM_PROTOCOLS"))
        , m_takeFocus(atom(connection(), "WM_TAKE_FOCUS"))
    {
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_client_message_event_t *>(message);
        if (eventType != "xcb_generic_event_t" || (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE
            || event->window != m_window || event->format != 32 || event->type != m_protocols
            || event->data.data32[0] != m_takeFocus)
            return false;
        xcb_connection_t *x11 = connection();
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(x11, xcb_get_input_focus(x11), nullptr), &std::free);
        // None and PointerRoot (0 and 1) are no window to give back to.
        if (focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT && focus->focus != m_window) {
            // Source 2, as a pager asks for the user: i3 heeds it at once.
            ask(x11, focus->focus, "_NET_ACTIVE_WINDOW", {2, event->data.data32[1], 0});
            xcb_flush(x11);
        }
        // Qt sees it too, for the time it carries.
        return false;
    }

private:
    const xcb_window_t m_window;
    const xcb_atom_t m_protocols;
    const xcb_atom_t m_takeFocus;
};

} // namespace

void setAside(xcb_window_t window)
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
    // window takes the focus itself: jwm then shows it as the active window after a click. i3
    // alone gives the keyboard on a click to a window that takes no input unless it lists
    // WM_TAKE_FOCUS: there it stays, and the message is answered (handBackActivation).
    xcb_connection_t *x11 = connection();
    if (windowManagerName(x11) == "i3")
        return;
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

std::unique_ptr<QAbstractNativeEventFilter> handBackActivation(xcb_window_t window)
{
    return std::make_unique<ActivationReturner>(window);
}

std::unique_ptr<QAbstractNativeEventFilter> carryOutBlockedCloses()
{
    return std::make_unique<BlockedCloseFilter>();
}

} // namespace X11
