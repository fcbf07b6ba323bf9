#include "FakePlatform.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace {

void record(QStringList *log, const QString &event)
{
    if (log)
        log->append(event);
}

} // namespace

void FakeDesktop::makeTopmost(QWidget *window)
{
    setGaugeFlags(window);
    topmost.insert(window);
}

void FakeDesktop::setOpacity(QWidget *window, quint8 alpha)
{
    ++opacitySets;
    window->setWindowOpacity(alpha / 255.0);
}

void FakePrompts::messageBox(const QString &text, MessageStyle style, const QString &title, BoxClosed closed)
{
    boxes.append({text, style, title});
    record(log, QStringLiteral("box:") + text);
    if (closed)
        closed(QMessageBox::Ok);
}

void FakePrompts::popupMenu(QMenu *menu)
{
    ++menusShown;
    record(log, QStringLiteral("menu"));
    for (QAction *action : menu->actions()) {
        if (!menuChoice.isEmpty() && action->objectName() == menuChoice && action->isEnabled())
            action->trigger();
    }
}

bool FakePrompts::openLink(const QUrl &address)
{
    links.append(address);
    record(log, QStringLiteral("link:") + address.toString());
    return linkResult;
}

void FakeApplication::endProgram()
{
    record(log, QStringLiteral("end"));
}

void FakeTrayIcon::add(const QIcon &newIcon, const QString &newTip, QMenu *newMenu)
{
    shown = true;
    menu = newMenu;
    icon = newIcon;
    tip = newTip;
    record(log, QStringLiteral("tray:add"));
}

void FakeTrayIcon::remove()
{
    shown = false;
    record(log, QStringLiteral("tray:remove"));
}
