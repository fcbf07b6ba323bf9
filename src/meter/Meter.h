#pragma once

#include "platform/Platform.h"
#include "platform/startup/SingleInstance.h"
#include "settings/SettingsFile.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class About;
class QAction;
class QLabel;
class QMenu;
class Placement;
class QTimer;
class Settings;
class SettingsStore;

// The gauge is a topmost strip that shows the charge as a bar and a percentage; it owns its menu,
// tray icon, dialogs and warning box. The design's names stand for these: Label1 is the background
// and frame, Label2 the bar, Label3 the percentage, Timer1 the tick, MnuMenu the context menu with its Mnu* items.
class Meter : public QWidget
{
    Q_OBJECT

public:
    // The settings are the program's, which outlive the meter.
    Meter(const Platform &platform, SettingsStore &settings, QWidget *parent = nullptr);
    // The tray icon goes away with the window.
    ~Meter() override;

    // Start-up makes the window topmost, applies the settings, adds the tray icon, places the
    // window at the right and starts the timer.
    void Form_Load();
    // Puts saved settings into effect at once, except EnableTray: the icon waits for the next start.
    void applySettings(const SettingsFile::Values &values);
    // Carries out a command from outside the gauge as its menu would; returns why it refused, or nothing.
    QByteArray carryOut(SingleInstance::Command command);
    // The menu's items run these commands.
    void MnuAbout_Click();
    void MnuSettings_Click();
    void MnuExit_Click();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Timer1_Timer();
    void Label3_MouseMove();
    void Label3_MouseUp(Qt::MouseButton button);
    void Form_MouseMove(Qt::MouseButtons button);
    // Ends the program as Exit does when the window closed some other way.
    void Form_Unload();
    void createActions();
    void colourText();
    void showReading(qint16 charge, bool onAc);
    void warnOnce(qint16 charge);
    void warn();
    void hideWhenFull();
    void AddIconToTray();
    void DeleteIconFromTray();

    const Platform m_platform;
    SettingsStore &m_settings;
    // Front to back is the reverse of creation order: Label3 lies in front.
    QLabel *const Label1;
    QLabel *const Label2;
    QLabel *const Label3;
    QTimer *const Timer1;
    QMenu *const MnuMenu;
    Placement *const m_placement;
    QAction *MnuSettings = nullptr;
    std::unique_ptr<About> m_about;
    QPointer<Settings> m_settingsDialog;
    // The meter keeps its warning box while it stands, as it keeps its dialogs.
    QPointer<QWidget> m_warningBox;
    bool m_hideWhenFull = false;
    bool m_moveMouseOver = false;
    bool m_warnBelow20 = false;
    // This is set by a reading below 20 % and cleared by one of 20 % or more.
    bool m_warned = false;
    // These hold the reading on show, so that the same one again draws nothing.
    qint16 m_shownCharge = -1;
    bool m_shownOnAc = false;
};
