/*
 * Watches raw X11 events while a modal widget is active and picks out a WM_DELETE_WINDOW request
 * for some other top-level window. That window's close is queued, and returning true keeps Qt from
 * dropping the message. The two atoms are looked up once and kept in members.
 */
#include "BlockedCloseFilter.h"
#include "X11.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

bool BlockedCloseFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    const auto *event = static_cast<const xcb_client_message_event_t *>(message);
    // The top bit of response_type marks an event sent by a client, which is how a close request
    // arrives; masking it lets such events match.
    if (eventType != "xcb_generic_event_t" || (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE
        || QApplication::activeModalWidget() == nullptr)
        return false;
    // With no connection the atoms stay unset and are looked up again on a later event.
    if (m_protocols == XCB_ATOM_NONE) {
        xcb_connection_t *connection = X11::connection();
        if (connection == nullptr)
            return false;
        m_protocols = X11::atom(connection, "WM_PROTOCOLS");
        m_deleteWindow = X11::atom(connection, "WM_DELETE_WINDOW");
    }
    if (event->format != 32 || event->type != m_protocols || event->data.data32[0] != m_deleteWindow)
        return false;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // A close of the modal window itself is left to Qt, since nothing blocks it.
        if (window->internalWinId() == WId(event->window) && window != QApplication::activeModalWidget()) {
            // Later, from the event loop: closing may end the program.
            QMetaObject::invokeMethod(window, [window] { window->close(); }, Qt::QueuedConnection);
            return true;
        }
    }
    return false;
}
