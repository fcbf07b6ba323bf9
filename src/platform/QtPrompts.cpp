#include "QtPrompts.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>

namespace {

QMessageBox *standingBox(const QString &text, const QString &title)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible() && box->text() == text && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

} // namespace

void QtPrompts::messageBox(const QString &text, MessageStyle style, const QString &title, BoxClosed closed)
{
    // Never two of the same box over each other: a warning nobody answered
    // is raised again by the next one.
    QMessageBox *box = standingBox(text, title);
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
