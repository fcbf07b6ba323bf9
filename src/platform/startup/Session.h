#pragma once

#include <QString>

// How the program lives in a Linux desktop session, before the application exists.
namespace Session {

// SIGTERM, SIGINT and SIGHUP end the program at once with status 0, whatever it waits for;
// SIGINT and SIGHUP only where they were not ignored at the start.
void endOnTerminationSignals();

// Chooses Wayland where the compositor offers layer surfaces and the build can make them, else X11
// where XWayland runs (only there may an ordinary window place itself and stay on top); then why the
// gauge cannot show where Qt would abort, or empty.
QString chooseDisplay();

// Whether this build can make layer surfaces and the session's compositor offers them.
bool layerShellOffered();

// Edits the environment so the standard folders are real: a relative XDG_CONFIG_HOME is unset,
// as the XDG rules ask, and an unset HOME is taken from the password database.
void repairFolderVariables();

// Drops, saying so, a QT_SCALE_FACTOR that is not positive: Qt would crash.
void dropUnusableScaleFactor();

// A session bus that has not answered the whole handshake within half a second (its daemon
// stopped or hung), or that only a program would start (autolaunch:), is replaced by none,
// saying so: Qt never waits. Qt 6.4 and 6.8 alike call the session bus before the first window
// shows; without this, a silent one kept the window away on both.
void avoidSilentSessionBus();

} // namespace Session
