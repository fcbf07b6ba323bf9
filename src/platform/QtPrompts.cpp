#include "QtPrompts.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>

void QtPrompts::messageBox(const QString &text, MessageStyle style, const QString &title, BoxClosed closed)
{
    // Never two of the same box over each other: a warning nobody answered
    // is raised again by the next one.
    QMessageBox *box = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *standing = qobject_cast<QMessageBox *>(window);
        if (standing && standing->isVisible() && standing->text() == text && standing->windowTitle() == title)
            box = standing;
    }
    if (box == nullptr) {
        // Not exec(): a box opened from a timer's slot would stop that timer
        // until it closes.
        const auto icon = style == MessageStyle::Critical ? QMessageBox::Critical : QMessageBox::Information;
        box = new QMessageBox(icon, title, text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
    }
    if (closed)
        QObject::connect(box, &QMessageBox::finished, box, std::move(closed));
    box->show();
    box->raise();
    box->activateWindow();
}

void QtPrompts::popupMenu(QMenu *menu)
{
    menu->exec(QCursor::pos());
}

bool QtPrompts::openLink(const QUrl &address)
{
    return QDesktopServices::openUrl(address);
}
