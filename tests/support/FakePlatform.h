#pragma once

#include "platform/Application.h"
#include "platform/BatteryStatus.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"
#include "platform/TrayIcon.h"

#include <QIcon>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWidget>

// These stand in for the platform, and a test sets and reads them. Every
// call of interest goes to one log, so tests can check the order of events.

// The desktop has a work area the test sets; it moves windows for real and keeps their opacity.
class FakeDesktop : public Desktop
{
public:
    std::optional<QRect> area = QRect(0, 0, 1280, 800);
    QSet<const QWidget *> topmost;
    int opacitySets = 0;
    // The test calls this after changing area, as the screen would.
    std::function<void()> workAreaChanged;

    void makeTopmost(QWidget *window) override;
    std::optional<QRect> workArea() const override { return area; }
    void moveTo(QWidget *window, int left, int top) override { window->move(left, top); }
    QPoint position(const QWidget *window) const override { return window->pos(); }
    void watchScreens(QObject *, std::function<void()> changed) override { workAreaChanged = std::move(changed); }
    void setOpacity(QWidget *window, quint8 alpha) override;
};

// Boxes, menus and links are recorded. A box stands as a plain window until
// the test closes it, as the user would with OK.
class FakePrompts : public Prompts
{
public:
    struct Box
    {
        QString text;
        MessageStyle style;
        QString title;
        // The box's window goes when it is closed.
        QPointer<QWidget> window;
    };

    QList<Box> boxes;
    QList<QUrl> links;
    bool linkResult = true;
    // The menu item of this object name is picked; an empty name leaves the menu unanswered.
    QString menuChoice;
    int menusShown = 0;
    QStringList *log = nullptr;

    ~FakePrompts() override;
    QWidget *messageBox(const QString &text, MessageStyle style, const QString &title) override;
    // Closes every box still standing, as OK does.
    void closeBoxes();
    void popupMenu(QMenu *menu) override;
    bool openLink(const QUrl &address) override;
};

// The application lives in a folder the test owns, and its end is recorded.
class FakeApplication : public Application
{
public:
    QString folderPath;
    QStringList *log = nullptr;

    QString folder() const override { return folderPath; }
    void endProgram() override;
};

class FakeBattery : public BatteryStatus
{
public:
    qint16 level = 57;
    qint16 ac = 0;

    qint16 charge() override { return level; }
    qint16 acStatus() override { return ac; }
};

class FakeTrayIcon : public TrayIcon
{
public:
    bool shown = false;
    QString tip;
    QIcon icon;
    QMenu *menu = nullptr;
    QStringList *log = nullptr;

    void add(const QIcon &newIcon, const QString &newTip, QMenu *newMenu) override;
    void remove() override;
};
