#include "X11.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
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

} // namespace

void setAside(xcb_window_t window)
{
    xcb_connection_t *x11 = connection();
    ask(x11, window, "_NET_WM_DESKTOP", {0xFFFFFFFF, 1});
    ask(x11, window, "_NET_WM_STATE",
        {1, atom(x11, "_NET_WM_STATE_SKIP_TASKBAR"), atom(x11, "_NET_WM_STATE_SKIP_PAGER"), 1});
    xcb_flush(x11);
}

std::unique_ptr<QAbstractNativeEventFilter> carryOutBlockedCloses()
{
    return std::make_unique<BlockedCloseFilter>();
}

} // namespace X11
