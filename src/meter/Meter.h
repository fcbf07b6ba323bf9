#pragma once

#include "MeterLabel.h"
#include "common/Colour.h"
#include "platform/Platform.h"
#include "settings/SettingsFile.h"

#include <QWidget>

class LowBatteryWarning;
class MeterMenu;
class Placement;
class QTimer;
class SettingsStore;

// The gauge: a borderless topmost strip showing the battery's charge as a
// bar and a percentage on an AC-coloured background, more opaque as it drains.
class Meter : public QWidget
{
    Q_OBJECT

    // Declared first: members are built in this order, and the controls
    // below may use the platform as they are built.
    const Platform m_platform;
    // Front to back is the reverse of creation order: Label3 lies in front.
    MeterLabel *const Label1;
    MeterLabel *const Label2;
    MeterLabel *const Label3;

public:
    // settings: the program's, which outlives the meter.
    Meter(const Platform &platform, SettingsStore &settings, QWidget *parent = nullptr);
    ~Meter() override;

    // Start-up: topmost, settings, tray icon, place at the right; starts the timer.
    void Form_Load();
    // Puts saved settings into effect at once; the settings dialog calls it
    // after a save. EnableTray waits for the next start, as the icon is added
    // at start-up only.
    void applySettings(const SettingsFile::Values &values);

public slots:
    // The menu's commands, also reached from outside the gauge.
    void MnuAbout_Click();
    void MnuSettings_Click();
    void MnuExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // One update: bar, warning latch, caption, AC colour, opacity, hide when full.
    void Timer1_Timer();

    // Pointer over the percentage: dodges in mouse-over mode.
    void Label3_MouseMove();
    // Button released over the percentage: menu on the right, dodge on the left.
    void Label3_MouseUp(Qt::MouseButton button);
    // Moved with the right button held: the menu.
    void Form_MouseMove(Qt::MouseButtons button);

    // The window closed other than by Exit: ends the program as Exit does.
    void Form_Unload();

private:
    qint16 charge() const;
    void createLabels();
    void readSettings();
    void setBarWidth(float twips);
    void setBarColour(Colour colour);
    void setOpacity(quint8 alpha);
    void setCaption(qint16 charge);
    void describe(bool onAc);
    void hideWhenFull(qint16 charge);

    // Three switches set from the settings.
    bool HideWhenFull = false;
    bool MoveMouseOver = false;
    bool WarnBelow20 = false;

    SettingsStore &m_settings;
    QTimer *const Timer1;
    LowBatteryWarning *const Warning;
    MeterMenu *const MnuMenu;
    Placement *const m_placement;

    // A window starts opaque.
    quint8 Opacity = 255;
    // What the caption and the accessible description show now.
    qint16 m_captionCharge = -1;
    qint16 m_describedCharge = -1;
    bool m_describedOnAc = false;
};
