#pragma once

#include <QString>

// How the program lives in a Linux desktop session: all run before the
// application exists.
namespace Session {

// SIGTERM, SIGINT and SIGHUP end the program at once with status 0,
// whatever it waits for.
void endOnTerminationSignals();

// On Wayland with XWayland, chooses X11, the only place a window can place
// itself and stay on top. Then why the gauge cannot show where Qt would
// abort (no display set, or an X11 display that cannot be reached); empty
// when it can, or when a platform that needs no display is asked for.
QString chooseDisplay();

// So that Qt's standard folders are real ones: a relative XDG_CONFIG_HOME
// is ignored, as the XDG rules ask; an unset HOME is taken from the
// password database, as the shell and GLib do.
void settleBaseFolders();

// A QT_SCALE_FACTOR that is not a positive number, on which Qt would crash
// or abort, is dropped with a line on standard error.
void dropUnusableScaleFactor();

// A session bus that takes connections but does not answer within a second
// (its daemon stopped) is replaced by none, so that Qt never waits for it
// with no window shown; said once on standard error.
void avoidSilentSessionBus();

} // namespace Session
