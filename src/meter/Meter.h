#pragma once

#include "platform/Platform.h"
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

// The gauge: a topmost strip with the charge as a bar and a percentage; owns its menu, tray and dialogs.
class Meter : public QWidget
{
    Q_OBJECT

public:
    // settings: the program's, which outlives the meter.
    Meter(const Platform &platform, SettingsStore &settings, QWidget *parent = nullptr);
    // The final release: the tray icon goes with the window.
    ~Meter() override;

    // Start-up: topmost, settings, tray icon, place at the right; starts the timer.
    void Form_Load();
    // Puts saved settings into effect at once, but EnableTray (the icon waits for a start).
    void applySettings(const SettingsFile::Values &values);
    // Whether the menu offers Settings (EnableSettings).
    bool isSettingsEnabled() const;

public slots:
    // The menu's commands, also reached from outside the gauge.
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
    // The window closed other than by Exit: ends the program as Exit does.
    void Form_Unload();
    void createActions();
    void colourText();
    void showReading(qint16 charge, bool onAc);
    void warnOnce(qint16 charge);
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
    bool HideWhenFull = false;
    bool MoveMouseOver = false;
    bool WarnBelow20 = false;
    // Below 20 % and warned: set until a reading of 20 % or more.
    bool Warned = false;
    // The reading on show: the same one again draws nothing.
    qint16 m_shownCharge = -1;
    bool m_shownOnAc = false;
};
