#pragma once

#include <QString>

// How the program lives in a Linux desktop session.
namespace Session {

// Before the application exists: on Wayland with XWayland, run on X11, the
// only place a window can place itself and stay on top.
void preferX11();

// Before the application exists, after preferX11(): why the gauge cannot
// show on a display where Qt would otherwise abort (none set, or an X11
// display that cannot be reached); empty when it can, or when a platform
// that needs no display is asked for.
QString displayProblem();

// Before the application exists: what the XDG base directory rules leave to
// the program, so that Qt's standard folders are real ones. A relative
// XDG_CONFIG_HOME is ignored, as the rules ask; an unset HOME is taken from
// the password database, as the shell and GLib do.
void settleBaseFolders();

// After the application exists: on a Wayland platform (no XWayland, or
// Wayland asked for), says on standard error that the gauge can neither
// place itself nor stay on top there.
void reportWaylandLimits();

// Before the application exists and before anything that may block: a
// scale factor Qt cannot use (not a positive number) is dropped, with one
// line on standard error.
void dropUnusableScaleFactor();

// Before the application exists: when the session bus takes connections
// but does not answer within a second (its daemon stopped), points the
// program at no session bus, and says so once on standard error.
void avoidSilentSessionBus();

// First of all: SIGTERM, SIGINT and SIGHUP end the program with status 0
// at any moment: through the event loop once quitOnTerminationSignals()
// has joined it in, so the windows are released and the tray icon goes
// away; at once where the main thread has not come back to the event loop
// within a second.
void endOnTerminationSignals();

// After the application exists: the event loop's part of the above.
void quitOnTerminationSignals();

} // namespace Session
