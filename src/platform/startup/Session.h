#pragma once

#include <QString>

// How the program lives in a Linux desktop session. All but
// reportWaylandLimits() run before the application exists.
namespace Session {

// First of all: SIGTERM, SIGINT and SIGHUP end the program at once with
// status 0, whatever it waits for.
void endOnTerminationSignals();

// On Wayland with XWayland, run on X11, the only place a window can place
// itself and stay on top.
void preferX11();

// After preferX11(): why the gauge cannot show where Qt would abort (no
// display set, or an X11 display that cannot be reached); empty when it can,
// or when a platform that needs no display is asked for.
QString displayProblem();

// So that Qt's standard folders are real ones: a relative XDG_CONFIG_HOME
// is ignored, as the XDG rules ask; an unset HOME is taken from the
// password database, as the shell and GLib do.
void settleBaseFolders();

// A QT_SCALE_FACTOR that is not a positive number, on which Qt would crash,
// is dropped with a line on standard error.
void dropUnusableScaleFactor();

// A session bus that takes connections but does not answer within a second
// (its daemon stopped) is replaced by none, so that Qt never waits for it;
// said once on standard error.
void avoidSilentSessionBus();

// After the application exists: on a Wayland platform, says on standard
// error that the gauge can neither place itself nor stay on top there.
void reportWaylandLimits();

} // namespace Session
