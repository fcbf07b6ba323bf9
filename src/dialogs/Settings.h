#pragma once

#include "dialogs/DialogWindow.h"
#include "platform/Platform.h"
#include "settings/SettingsFile.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class SettingsStore;

// "Dimmerling Settings": the six settings, saved on Save and applied where the running gauge can take them;
// deletes itself on close. The design's names are contracts: Command1 is Save, Command2 Cancel, Frame1..3 the
// Security, Move method and General frames, Label1 "WARNING:", Label2 the warning's text, Option*/Radio* the keys.
class Settings : public QWidget
{
    Q_OBJECT

public:
    // Puts saved settings into effect on the running meter.
    using ApplySettings = std::function<void(const SettingsFile::Values &values)>;

    // The settings outlive the dialog.
    Settings(SettingsStore &settings, ApplySettings applySettings, const Platform &platform, QWidget *parent = nullptr);

    // Shows the dialog centred, or brings the open one to the front.
    void showAgain() { DialogWindow::showAgain(this); }

private:
    // Save: writes the six keys, applies them, confirms, then closes.
    void Command1_Click();
    void createControls();
    void createWarning(QWidget *frame);
    void Form_Load();

    const ApplySettings m_applySettings;
    const Platform m_platform;
    SettingsStore &m_settings;
    // Each key's control with the field of SettingsFile::Values it shows.
    std::vector<std::pair<QAbstractButton *, bool SettingsFile::Values::*>> m_options;
};
