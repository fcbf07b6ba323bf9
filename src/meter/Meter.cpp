#include "Meter.h"

#include "Gauge.h"
#include "Placement.h"
#include "common/Program.h"
#include "common/ProgramIcon.h"
#include "common/Twips.h"
#include "dialogs/About.h"
#include "dialogs/DialogWindow.h"
#include "dialogs/Settings.h"
#include "platform/Application.h"
#include "platform/BatteryStatus.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"
#include "platform/TrayIcon.h"
#include "settings/SettingsStore.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <utility>

namespace {

constexpr int Width = 3855;
constexpr int Height = 255;
constexpr int TickMs = 100;

QLabel *label(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    // Mouse events over a label are the label's, never the window's.
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

void setBackColour(QLabel *label, Colour colour)
{
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    // A new palette costs a repaint even in the same colour; most readings keep it.
    if (palette.color(QPalette::Window) == toQColor(colour) && label->testAttribute(Qt::WA_SetPalette))
        return;
    palette.setColor(QPalette::Window, toQColor(colour));
    label->setPalette(palette);
}

} // namespace

Meter::Meter(const Platform &platform, SettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_platform(platform)
    , m_settings(settings)
    , Label1(label(this, "Label1", Twips::rect(0, 0, Width, Height)))
    , Label2(label(this, "Label2", Twips::rect(15, 15, 3820, 225)))
    , Label3(label(this, "Label3", Twips::rect(0, 30, Width, Height)))
    , Timer1(new QTimer(this))
    , MnuMenu(new QMenu(tr("Menu"), this))
    , m_placement(new Placement(m_platform.desktop, this))
{
    setObjectName(QStringLiteral("Meter"));
    setAccessibleName(tr("Battery gauge"));
    setWindowTitle(Program::Name);
    setWindowIcon(programIcon());
    setGeometry(Twips::rect(10650, 30, Width, Height));
    setFixedSize(size());
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    setBackColour(Label1, Gauge::White);
    setBackColour(Label2, Gauge::LightGrey);
    QFont designed;
    designed.setPointSizeF(Twips::FontPoints);
    Label3->setFont(designed);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setText(tr("Loading..."));
    Label3->setMouseTracking(true);
    Label3->installEventFilter(this);
    colourText();
    createActions();
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TickMs);
    connect(Timer1, &QTimer::timeout, this, &Meter::Timer1_Timer);
}

Meter::~Meter()
{
    DeleteIconFromTray();
    // The dialog goes before the meter, which it applies settings to.
    delete m_settingsDialog;
}

void Meter::createActions()
{
    MnuMenu->setObjectName(QStringLiteral("MnuMenu"));
    // The shortcuts are shown in the menu, and taken there while it is open (eventFilter).
    MnuMenu->addAction(tr("About"), QKeySequence(), this, &Meter::MnuAbout_Click)
        ->setObjectName(QStringLiteral("MnuAbout"));
    MnuSettings = MnuMenu->addAction(tr("&Settings"), Qt::Key_F11, this, &Meter::MnuSettings_Click);
    MnuSettings->setObjectName(QStringLiteral("MnuSettings"));
    MnuMenu->addSeparator()->setObjectName(QStringLiteral("MnuSeprator"));
    MnuMenu->addAction(tr("E&xit"), Qt::CTRL | Qt::Key_X, this, &Meter::MnuExit_Click)
        ->setObjectName(QStringLiteral("MnuExit"));
    MnuMenu->installEventFilter(this);
}

// The text takes the theme's button-text colour, made darker or lighter where it would not read on the fills.
void Meter::colourText()
{
    const QList<QColor> fills = {toQColor(Gauge::White), toQColor(Gauge::LightBlue), toQColor(Gauge::LightGrey),
                                 toQColor(Gauge::Green), toQColor(Gauge::Orange),    toQColor(Gauge::Red)};
    QPalette palette = Label3->palette();
    palette.setColor(QPalette::WindowText, readableOn(this->palette().color(QPalette::ButtonText), fills));
    Label3->setPalette(palette);
}

void Meter::Form_Load()
{
    m_platform.desktop.makeTopmost(this);
    // When the file cannot be made or read, the values it would start from hold.
    m_settings.ensureExists();
    const SettingsFile::Values values = m_settings.load(SettingsFile::Reader::Meter);
    applySettings(values);
    if (values.enableTray)
        AddIconToTray();
    m_placement->start();
    Timer1->start();
}

void Meter::applySettings(const SettingsFile::Values &values)
{
    m_moveMouseOver = values.moveMouseOver;
    MnuSettings->setEnabled(values.enableSettings);
    m_hideWhenFull = values.hideWhenFull;
    m_warnBelow20 = values.warnBelow20;
    Label3->setVisible(values.showPercentage);
    // Before the first reading, the start shows the window.
    if (m_shownCharge >= 0)
        hideWhenFull();
}

void Meter::AddIconToTray()
{
    m_platform.tray.add(windowIcon(), Program::Name, MnuMenu);
}

void Meter::DeleteIconFromTray()
{
    m_platform.tray.remove();
}

void Meter::MnuAbout_Click()
{
    // The box is made once and only hidden when closed, so it keeps its state.
    if (!m_about)
        m_about = std::make_unique<About>(m_platform);
    m_about->showAgain();
}

QByteArray Meter::carryOut(SingleInstance::Command command)
{
    // An administrator who switched Settings off expects it as unreachable as the greyed menu item.
    if (command == SingleInstance::Command::Settings && !MnuSettings->isEnabled())
        return "Settings is switched off (EnableSettings=0); an edit of the settings file counts from the "
               "gauge's next start";
    if (command == SingleInstance::Command::About)
        MnuAbout_Click();
    else if (command == SingleInstance::Command::Quit)
        MnuExit_Click();
    else
        MnuSettings_Click();
    return {};
}

void Meter::MnuSettings_Click()
{
    // The dialog is made for each showing, one at a time, and deletes itself on close.
    if (!m_settingsDialog)
        m_settingsDialog = new Settings(
            m_settings, [this](const SettingsFile::Values &values) { applySettings(values); }, m_platform);
    m_settingsDialog->showAgain();
}

void Meter::MnuExit_Click()
{
    DeleteIconFromTray();
    m_platform.application.endProgram();
}

void Meter::Timer1_Timer()
{
    // One reading serves every step, so a tick never shows two charges.
    const qint16 charge = Gauge::bounded(m_platform.battery.charge());
    const bool onAc = m_platform.battery.acStatus() == 1;
    // The same reading again would only repaint and resend what is shown.
    if (charge != m_shownCharge || onAc != m_shownOnAc) {
        m_shownCharge = charge;
        m_shownOnAc = onAc;
        showReading(charge, onAc);
        hideWhenFull();
    }
}

// Hiding switched off gives the window back, also at full charge.
void Meter::hideWhenFull()
{
    setVisible(!m_hideWhenFull || m_shownCharge != Gauge::Full);
}

void Meter::showReading(qint16 charge, bool onAc)
{
    Label2->resize(Twips::toPixels(Gauge::barWidth(charge)), Label2->height());
    setBackColour(Label2, Gauge::barColour(charge));
    warnOnce(charge);
    Label3->setText(QString::number(charge) + QLatin1Char('%'));
    setBackColour(Label1, onAc ? Gauge::LightBlue : Gauge::White);
    m_platform.desktop.setOpacity(this, Gauge::opacity(charge));
    // Assistive technology reads this description.
    setAccessibleDescription(Label3->text() + (onAc ? tr(", on AC power") : tr(", on battery")));
}

void Meter::warnOnce(qint16 charge)
{
    // The flag is set even without a box, so a warning switched on during a low episode waits for the next.
    if (charge >= Gauge::Low)
        m_warned = false;
    else if (!std::exchange(m_warned, true) && m_warnBelow20)
        warn();
}

void Meter::warn()
{
    // Never two warnings over each other: one nobody answered comes to the front again.
    if (m_warningBox && m_warningBox->isVisible())
        DialogWindow::showAgain(m_warningBox);
    else
        m_warningBox =
            m_platform.prompts.messageBox(tr("Battery power is below 20%!"), MessageStyle::Critical, tr("Warning!"));
}

void Meter::Label3_MouseMove()
{
    if (m_moveMouseOver)
        m_placement->Dodge();
}

void Meter::Label3_MouseUp(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        m_platform.prompts.popupMenu(MnuMenu);
    if (button == Qt::LeftButton)
        m_placement->Dodge();
}

void Meter::Form_MouseMove(Qt::MouseButtons button)
{
    if (button == Qt::RightButton)
        m_platform.prompts.popupMenu(MnuMenu);
}

void Meter::Form_Unload()
{
    MnuExit_Click();
}

void Meter::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        colourText();
    QWidget::changeEvent(event);
}

// The window manager's close and the session's end both end the program: there is no gauge without its window.
void Meter::closeEvent(QCloseEvent *)
{
    Form_Unload();
}

void Meter::mouseMoveEvent(QMouseEvent *event)
{
    Form_MouseMove(event->buttons());
}

bool Meter::eventFilter(QObject *watched, QEvent *event)
{
    // Qt takes a context menu's shortcuts nowhere, not even in the open menu.
    if (watched == MnuMenu && event->type() == QEvent::KeyPress) {
        const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
        for (QAction *item : MnuMenu->actions()) {
            if (item->isEnabled() && item->shortcut() == key) {
                MnuMenu->hide();
                item->trigger();
                return true;
            }
        }
    }
    if (watched == Label3) {
        if (event->type() == QEvent::MouseMove)
            Label3_MouseMove();
        else if (event->type() == QEvent::MouseButtonRelease)
            Label3_MouseUp(static_cast<QMouseEvent *>(event)->button());
    }
    return QWidget::eventFilter(watched, event);
}
