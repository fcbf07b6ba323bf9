#include "Meter.h"

#include "Gauge.h"
#include "LowBatteryWarning.h"
#include "MeterMenu.h"
#include "Placement.h"
#include "common/Program.h"
#include "common/ProgramIcon.h"
#include "common/Twips.h"
#include "platform/Application.h"
#include "platform/BatteryStatus.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"
#include "settings/SettingsStore.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

constexpr int DesignLeft = 10650;
constexpr int DesignTop = 30;
constexpr int Width = 3855;
constexpr int Height = 255;
constexpr int TickMs = 100;

} // namespace

Meter::Meter(const Platform &platform, SettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_platform(platform)
    , Label1(new MeterLabel(this, QStringLiteral("Label1"), Twips::rect(0, 0, Width, Height)))
    , Label2(new MeterLabel(this, QStringLiteral("Label2"), Twips::rect(15, 15, 3820, 225)))
    , Label3(new MeterLabel(this, QStringLiteral("Label3"), Twips::rect(0, 30, Width, Height)))
    , m_settings(settings)
    , Timer1(new QTimer(this))
    , Warning(new LowBatteryWarning(m_platform.prompts, this))
    , MnuMenu(new MeterMenu(m_platform, m_settings,
                            [this](const SettingsFile::Values &values) { applySettings(values); }, this))
    , m_placement(new Placement(m_platform.desktop, this))
{
    setObjectName(QStringLiteral("Meter"));
    setAccessibleName(tr("Battery gauge"));
    setWindowTitle(Program::Name);
    setWindowIcon(programIcon());
    setGeometry(Twips::rect(DesignLeft, DesignTop, Width, Height));
    setFixedSize(size());
    createLabels();
    // The shortcuts also work while the gauge itself has the focus.
    addActions(MnuMenu->shortcutItems());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TickMs);
    connect(Timer1, &QTimer::timeout, this, &Meter::Timer1_Timer);
}

Meter::~Meter()
{
    // The tray icon goes with the window, and the settings dialog before
    // the settings location it reads through.
    delete MnuMenu;
}

void Meter::createLabels()
{
    Label1->setBorder(true);
    Label1->setBackColour(toQColor(Gauge::White));
    Label2->setBackColour(toQColor(Gauge::LightGrey));
    Label3->setText(tr("Loading..."));
    Label3->setTextBackgrounds({toQColor(Gauge::White), toQColor(Gauge::LightBlue), toQColor(Gauge::LightGrey),
                                toQColor(Gauge::Green), toQColor(Gauge::Orange), toQColor(Gauge::Red)});
    Label3->setMouseTracking(true);
    Label3->installEventFilter(this);
}

void Meter::Form_Load()
{
    m_platform.desktop.makeTopmost(this);
    // A missing file is made; failing that, or when the file cannot be
    // read, the values it would have started from hold for this run.
    m_settings.ensureExists();
    readSettings();
    m_placement->start();
    Timer1->start();
}

void Meter::readSettings()
{
    const SettingsFile::Values values = m_settings.load(SettingsFile::Reader::Meter);
    applySettings(values);
    if (values.enableTray)
        MnuMenu->AddIconToTray(windowIcon());
}

void Meter::applySettings(const SettingsFile::Values &values)
{
    MoveMouseOver = values.moveMouseOver;
    MnuMenu->setSettingsEnabled(values.enableSettings);
    HideWhenFull = values.hideWhenFull;
    WarnBelow20 = values.warnBelow20;
    Label3->setVisible(values.showPercentage);
}

void Meter::MnuAbout_Click()
{
    MnuMenu->MnuAbout_Click();
}

void Meter::MnuSettings_Click()
{
    MnuMenu->MnuSettings_Click();
}

void Meter::MnuExit_Click()
{
    MnuMenu->MnuExit_Click();
}

qint16 Meter::charge() const
{
    return Gauge::bounded(m_platform.battery.charge());
}

void Meter::Timer1_Timer()
{
    // One reading serves every step, so a tick never shows two charges.
    const qint16 now = charge();
    setBarWidth(Gauge::barWidth(now));
    bool low = false;
    if (now > Gauge::High) {
        setBarColour(Gauge::Green);
    } else if (now < Gauge::Low) {
        low = true;
        setBarColour(Gauge::Red);
        Warning->warnOnce(WarnBelow20);
    } else {
        setBarColour(Gauge::Orange);
    }
    if (!low)
        Warning->rearm();
    setCaption(now);
    const bool onAc = m_platform.battery.acStatus() == 1;
    Label1->setBackColour(toQColor(onAc ? Gauge::LightBlue : Gauge::White));
    setOpacity(Gauge::opacity(now));
    if (HideWhenFull)
        hideWhenFull(now);
    describe(onAc);
}

void Meter::setOpacity(quint8 alpha)
{
    // Each new opacity is a request to the X server and a recomposite: only
    // a change is sent.
    if (alpha == Opacity)
        return;
    Opacity = alpha;
    m_platform.desktop.setOpacity(this, Opacity);
}

void Meter::setCaption(qint16 charge)
{
    // Building the text costs more than the rest of the tick: only a new
    // charge makes a new one.
    if (charge == m_captionCharge)
        return;
    m_captionCharge = charge;
    Label3->setText(QString::number(charge) + QLatin1Char('%'));
}

void Meter::describe(bool onAc)
{
    // What assistive technology reads; changes with the caption or the AC.
    if (m_describedCharge == m_captionCharge && m_describedOnAc == onAc)
        return;
    m_describedCharge = m_captionCharge;
    m_describedOnAc = onAc;
    setAccessibleDescription(Label3->text() + (onAc ? tr(", on AC power") : tr(", on battery")));
}

void Meter::setBarWidth(float twips)
{
    // Resizing, even to the same width, marks the window's opaque region
    // dirty, so the bar is resized only when its width changes.
    const int pixels = Twips::toPixels(twips);
    if (Label2->width() != pixels)
        Label2->resize(pixels, Label2->height());
}

void Meter::setBarColour(Colour colour)
{
    Label2->setBackColour(toQColor(colour));
}

void Meter::hideWhenFull(qint16 charge)
{
    if (charge == Gauge::Full) {
        if (isVisible())
            hide();
    } else if (isHidden()) {
        show();
    }
}

void Meter::Label3_MouseMove()
{
    if (MoveMouseOver)
        m_placement->Dodge();
}

void Meter::Label3_MouseUp(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        MnuMenu->popupAtPointer();
    if (button == Qt::LeftButton)
        m_placement->Dodge();
}

void Meter::Form_MouseMove(Qt::MouseButtons button)
{
    if (button == Qt::RightButton)
        MnuMenu->popupAtPointer();
}

void Meter::Form_Unload()
{
    MnuMenu->endProgram();
}

void Meter::closeEvent(QCloseEvent *event)
{
    // The window manager's close, or the session ending: the gauge cannot
    // go on without its window.
    event->accept();
    Form_Unload();
}

void Meter::mouseMoveEvent(QMouseEvent *event)
{
    Form_MouseMove(event->buttons());
}

void Meter::keyPressEvent(QKeyEvent *event)
{
    // From the keyboard the menu opens as everywhere else on the desktop.
    const bool menuKey = event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey)
        MnuMenu->popupAtPointer();
    else
        QWidget::keyPressEvent(event);
}

bool Meter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label3) {
        if (event->type() == QEvent::MouseMove)
            Label3_MouseMove();
        else if (event->type() == QEvent::MouseButtonRelease)
            Label3_MouseUp(static_cast<QMouseEvent *>(event)->button());
    }
    return QWidget::eventFilter(watched, event);
}
