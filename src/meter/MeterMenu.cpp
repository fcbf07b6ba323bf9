/*
 * Builds the gauge's context menu of About, Settings and Exit, with each item's triggered signal
 * wired to a slot of the same menu. The About and Settings windows are made on their first click
 * and only shown again on later ones. The tray icon carries this menu, and endProgram takes the
 * icon away before it asks the application to end.
 */
#include "MeterMenu.h"

#include "common/Program.h"
#include "dialogs/About.h"
#include "platform/Application.h"
#include "platform/Prompts.h"
#include "platform/TrayIcon.h"

#include <QAction>

MeterMenu::MeterMenu(const Platform &platform, SettingsStore &settings, Settings::ApplySettings applySettings,
                     QWidget *meter)
    : QMenu(meter)
    , m_platform(platform)
    , m_settingsStore(settings)
    , m_applySettings(std::move(applySettings))
    , MnuAbout(new QAction(tr("About"), this))
    , MnuSettings(new QAction(tr("&Settings"), this))
    , MnuExit(new QAction(tr("E&xit"), this))
{
    setObjectName(QStringLiteral("MnuMenu"));
    setTitle(tr("Menu"));
    MnuAbout->setObjectName(QStringLiteral("MnuAbout"));
    MnuSettings->setObjectName(QStringLiteral("MnuSettings"));
    // These two shortcuts belong to the items that shortcutItems hands out; About has none.
    MnuSettings->setShortcut(QKeySequence(Qt::Key_F11));
    MnuExit->setObjectName(QStringLiteral("MnuExit"));
    MnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(MnuAbout);
    addAction(MnuSettings);
    addSeparator()->setObjectName(QStringLiteral("MnuSeprator"));
    addAction(MnuExit);
    connect(MnuAbout, &QAction::triggered, this, &MeterMenu::MnuAbout_Click);
    connect(MnuSettings, &QAction::triggered, this, &MeterMenu::MnuSettings_Click);
    connect(MnuExit, &QAction::triggered, this, &MeterMenu::MnuExit_Click);
}

MeterMenu::~MeterMenu()
{
    // The final release of the window: the icon must not outlive it.
    DeleteIconFromTray();
    // Deleting through the QPointer deletes the dialog if it still exists; if it was destroyed
    // elsewhere the pointer is null and nothing happens.
    delete m_settings;
}

void MeterMenu::setSettingsEnabled(bool on)
{
    MnuSettings->setEnabled(on);
}

QList<QAction *> MeterMenu::shortcutItems() const
{
    return {MnuSettings, MnuExit};
}

void MeterMenu::popupAtPointer()
{
    m_platform.prompts.popupMenu(this);
}

void MeterMenu::AddIconToTray(const QIcon &icon)
{
    // The icon's menu is this menu, so the tray offers the same three items.
    m_platform.tray.add(icon, Program::Name, this);
}

void MeterMenu::DeleteIconFromTray()
{
    m_platform.tray.remove();
}

void MeterMenu::MnuAbout_Click()
{
    // The About window lives as long as the menu, through the unique_ptr.
    if (!m_about)
        m_about = std::make_unique<About>(m_platform);
    m_about->showAgain();
}

void MeterMenu::MnuSettings_Click()
{
    // A dialog destroyed elsewhere leaves the QPointer null, so the next click makes a fresh one
    // with the same store and apply callback.
    if (!m_settings)
        m_settings = new Settings(m_settingsStore, m_applySettings, m_platform);
    m_settings->showAgain();
}

void MeterMenu::MnuExit_Click()
{
    endProgram();
}

void MeterMenu::endProgram()
{
    // The icon goes first, while the menu still exists, and only then is the application told to
    // end.
    DeleteIconFromTray();
    m_platform.application.endProgram();
}
