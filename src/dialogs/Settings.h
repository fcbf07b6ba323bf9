#pragma once

#include "platform/Platform.h"
#include "settings/SettingsFile.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SettingsStore;

// "Dimmerling Settings": shows the six settings, writes them back on Save and
// applies at once those the running meter can take. Deletes itself on close.
class Settings : public QWidget
{
    Q_OBJECT

public:
    // Puts saved settings into effect on the running meter.
    using ApplySettings = std::function<void(const SettingsFile::Values &values)>;

    // settings: the program's, which outlives the dialog.
    Settings(SettingsStore &settings, ApplySettings applySettings, const Platform &platform,
             QWidget *parent = nullptr);

    // Shows the dialog centred, or brings the open one to the front.
    void showAgain();

private slots:
    // Save: writes all six keys, applying each to the meter, then confirms
    // and closes once the confirmation is closed.
    void Command1_Click();
    // Cancel: closes without writing.
    void Command2_Click();

private:
    void Form_Load();
    void arrangeControls();
    void reportFailedWrite(const QString &reason);

    const ApplySettings m_applySettings;
    const Platform m_platform;
    SettingsStore &m_settings;

    QGroupBox *const Frame3;
    QCheckBox *const OptionHideWhenFull;
    QCheckBox *const OptionShowPercentage;
    QCheckBox *const OptionWarnBelow20;
    QGroupBox *const Frame2;
    QRadioButton *const RadioOnClick;
    QRadioButton *const RadioOnMouseOver;
    QGroupBox *const Frame1;
    QCheckBox *const OptionEnableSettings;
    QCheckBox *const OptionEnableTray;
    QLabel *const Label1;
    QLabel *const Label2;
    QPushButton *const Command2;
    QPushButton *const Command1;
};
