#pragma once

#include <QString>

#include <functional>

class QObject;

// One gauge per display for each user: the running gauge holds a name of
// its own in the kernel's abstract socket namespace, made of the user id and
// the display, and answers the menu's commands on it. No file is involved,
// so the environment, a removed file or one planted by someone else cannot
// defeat it, and the kernel drops the name however the gauge ends.
namespace SingleInstance {

// What a second start may ask of the running gauge.
enum class Command : char { Settings = 's', About = 'a', Quit = 'q' };

// The display the gauge is about to show on, as a short name: an X11
// display as host and number (":0" for ":0.1", "unix:0" or ":00"),
// "wayland-0", or "none" off any display.
QString displayName();

// Takes this user's name on the display for the life of the process. False
// when a gauge of this user holds it; a name held by another user's process
// does not stop a start, and is said on standard error.
bool claim();

// After the application exists: hands each command of this user's to
// handler, in the event loop. The connection of Quit stays open until the
// program ends, so the command returns only then.
void answer(QObject *context, std::function<void(Command)> handler);

// Run as the command line: sends command to this user's gauge on this
// display and waits until it is done. The exit status; on failure one line
// on standard error says why.
int send(Command command);

} // namespace SingleInstance
