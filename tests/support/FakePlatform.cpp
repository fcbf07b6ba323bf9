#include "FakePlatform.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

void FakeDesktop::makeTopmost(QWidget *window)
{
    setGaugeFlags(window);
    topmost.insert(window);
}

void FakeDesktop::moveTo(QWidget *window, int left, int top)
{
    window->move(left, top);
}

QPoint FakeDesktop::position(const QWidget *window) const
{
    return window->pos();
}

void FakeDesktop::setOpacity(QWidget *window, quint8 alpha)
{
    ++opacitySets;
    window->setWindowOpacity(alpha / 255.0);
}

void FakePrompts::messageBox(const QString &text, MessageStyle style, const QString &title, BoxClosed closed)
{
    boxes.append({text, style, title});
    record(QStringLiteral("box:") + text);
    if (closed)
        closed(QMessageBox::Ok);
}

void FakePrompts::popupMenu(QMenu *menu)
{
    ++menusShown;
    record(QStringLiteral("menu"));
    if (menuChoice.isEmpty())
        return;
    for (QAction *action : menu->actions()) {
        if (action->objectName() == menuChoice && action->isEnabled())
            action->trigger();
    }
}

bool FakePrompts::openLink(const QUrl &address)
{
    links.append(address);
    record(QStringLiteral("link:") + address.toString());
    return linkResult;
}

void FakePrompts::record(const QString &event) const
{
    if (log)
        log->append(event);
}

void FakeApplication::endProgram()
{
    ++programEnds;
    if (log)
        log->append(QStringLiteral("end"));
}

void FakeTrayIcon::add(const QIcon &newIcon, const QString &newTip, QMenu *newMenu)
{
    shown = true;
    menu = newMenu;
    icon = newIcon;
    tip = newTip;
    if (log)
        log->append(QStringLiteral("tray:add"));
}

void FakeTrayIcon::remove()
{
    shown = false;
    ++removals;
    if (log)
        log->append(QStringLiteral("tray:remove"));
}
