#include "X11.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace X11 {

xcb_connection_t *connection()
{
    const auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

namespace {

// _NET_WM_DESKTOP's value for "every workspace"; a request's "add" action;
// its mark of a request from an application.
constexpr uint32_t AllWorkspaces = 0xFFFFFFFF;
constexpr uint32_t Add = 1;
constexpr uint32_t FromApplication = 1;

// A request to the window manager, as the EWMH asks: a client message to the
// root window; the only form xfwm4 heeds.
void ask(xcb_connection_t *connection, xcb_window_t window, const char *type, const std::array<uint32_t, 5> &data)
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

} // namespace

void setAside(WId window)
{
    xcb_connection_t *x11 = connection();
    const auto id = xcb_window_t(window);
    ask(x11, id, "_NET_WM_DESKTOP", {AllWorkspaces, FromApplication});
    ask(x11, id, "_NET_WM_STATE",
        {Add, atom(x11, "_NET_WM_STATE_SKIP_TASKBAR"), atom(x11, "_NET_WM_STATE_SKIP_PAGER"), FromApplication});
    xcb_flush(x11);
}

} // namespace X11
