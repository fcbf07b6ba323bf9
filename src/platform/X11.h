#pragma once

#include <xcb/xcb.h>

#include <array>

// The X server behind Qt's xcb platform, for the few requests Qt has no call
// for.
namespace X11 {

// Qt's connection; null on any other platform.
xcb_connection_t *connection();

// The atom of that name, or XCB_ATOM_NONE when the server does not answer.
xcb_atom_t atom(xcb_connection_t *connection, const char *name);

// A request about a mapped window to the window manager: a client message
// of this type to the root window, as the EWMH asks.
void askWindowManager(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t type,
                      const std::array<uint32_t, 5> &data);

} // namespace X11
