#include "QtPrompts.h"

#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>

QWidget *QtPrompts::messageBox(const QString &text, MessageStyle style, const QString &title)
{
    const auto icon = style == MessageStyle::Critical ? QMessageBox::Critical : QMessageBox::Information;
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // The box is shown, not run with exec(): one opened from a timer's slot would stop that timer until it closed.
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

void QtPrompts::popupMenu(QMenu *menu)
{
    menu->exec(QCursor::pos());
}

bool QtPrompts::openLink(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}
