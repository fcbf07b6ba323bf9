/*
 * Fake desktop, prompts, application and tray icon keep what each call was given in public fields
 * for tests to read, and append a short event tag to a log the test may share among them. Message
 * boxes are real shown windows that delete themselves on close, tracked by guarded pointers.
 */
#include "FakePlatform.h"

#include <QAction>
#include <QMenu>

namespace {

// A null log means the fake was not wired to one, and the event is dropped.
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
    // Maps the 0–255 alpha onto Qt's 0.0–1.0 range, e.g. 51 gives 0.2.
    window->setWindowOpacity(alpha / 255.0);
}

FakePrompts::~FakePrompts()
{
    // The boxes still standing go with the fake, as they go with the program.
    for (const Box &box : std::as_const(boxes))
        delete box.window;
}

QWidget *FakePrompts::messageBox(const QString &text, MessageStyle style, const QString &title)
{
    auto *window = new QWidget;
    // Closing deletes the window, which nulls the box's guarded pointer, so the destructor and
    // closeBoxes skip it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    window->show();
    boxes.append({text, style, title, window});
    record(log, QStringLiteral("box:") + text);
    return window;
}

void FakePrompts::closeBoxes()
{
    for (const Box &box : std::as_const(boxes)) {
        if (box.window)
            box.window->close();
    }
}

void FakePrompts::popupMenu(QMenu *menu)
{
    ++menusShown;
    record(log, QStringLiteral("menu"));
    // Every enabled action with the chosen name fires, not only the first.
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
