#pragma once

#include <QString>

#include <functional>

class QObject;

// One gauge per display for each user: the gauge holds an abstract socket named by user
// and display, and takes the menu's commands on it. No file or variable can defeat it.
namespace SingleInstance {

enum class Command : char { Settings = 's', About = 'a', Quit = 'q' };

// The display as host and number (":0" for ":0.1", "unix:0.0", ":00" or the path of display 0's
// socket), a Wayland name, or "none".
QString displayName();

// Takes the name for the life of the process; false, said, when a gauge of this user
// holds it. Another user's hold, or one that does not answer, is said too, and does
// not stop the start.
bool claim();

// Once the application exists: hands this user's commands to handler, which says why it refused, or nothing.
void answer(QObject *context, const std::function<QByteArray(Command)> &handler);

// Sends command and waits until the gauge took it (Quit: ended). The exit status: 1,
// with a line on standard error, when no gauge took it.
int send(Command command);

} // namespace SingleInstance
