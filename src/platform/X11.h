#pragma once

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <memory>

// The X server behind Qt's xcb platform, for the few requests Qt has no call for.
namespace X11 {

// Qt's connection; null on any other platform.
xcb_connection_t *connection();

// Asks the window manager to show a mapped window on every workspace and in no task bar or pager.
void stickWithoutTaskbar(xcb_window_t window);

// Takes WM_TAKE_FOCUS, which Qt lists for every window it makes, out of the window's
// WM_PROTOCOLS: before the window is mapped, as window managers read it then.
void takeNoFocus(xcb_window_t window);

// Whether the window manager lays windows out itself and keeps none above the others: i3, and
// sway's XWayland. There the gauge goes unmanaged (override-redirect).
bool windowManagerTiles();

// While the returned filter lives, the unmanaged window is raised again whenever a managed
// window or one of the window manager's own (i3's frames) maps or changes its place or
// stacking: nothing else keeps it above them.
std::unique_ptr<QAbstractNativeEventFilter> keepAbove(xcb_window_t window);

// Qt drops a window manager's close of a window that a modal box blocks, for good. While the
// returned filter lives, that close closes the window as at any other time (closeEvent runs).
std::unique_ptr<QAbstractNativeEventFilter> carryOutBlockedCloses();

} // namespace X11
