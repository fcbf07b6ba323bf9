#pragma once

#include <QString>

class QMenu;
class QUrl;
class QWidget;

enum class MessageStyle { Critical, Information };

// Prompts put message boxes, menus and web pages in the browser before the user.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // Shows a box with one OK button, modal to the program's windows, and
    // returns it at once: every timer goes on while it stands open. The box
    // deletes itself when the user closes it.
    virtual QWidget *messageBox(const QString &text, MessageStyle style, const QString &title) = 0;
    // Shows the menu at the pointer and runs the chosen action.
    virtual void popupMenu(QMenu *menu) = 0;
    // Hands the address to the desktop's browser; returns false when none started.
    virtual bool openLink(const QUrl &address) = 0;
};
