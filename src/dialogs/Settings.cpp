#include "Settings.h"

#include "common/Program.h"
#include "common/Twips.h"
#include "platform/Prompts.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The design puts each frame's title on its border and the first control just below: styles
// that draw the title above the border would cut that control.
const QString Style = QStringLiteral(
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.5em; }"
    "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"
    "QLabel#Label1 { font-weight: bold; }");

// The settings file as the warning names it: the home folder as "~", a path too long for one
// line shortened in the middle of its folders, the file's own name always whole.
QString notePath(const QString &path, const QLabel *label)
{
    QString shown = QDir::toNativeSeparators(path);
    if (shown.startsWith(QDir::homePath() + QLatin1Char('/')))
        shown = QLatin1Char('~') + shown.mid(QDir::homePath().size());
    const QString name = shown.mid(shown.lastIndexOf(QLatin1Char('/')));
    const QFontMetrics metrics(label->font());
    const int room = label->width() - metrics.horizontalAdvance(name + QLatin1Char('.'));
    return metrics.elidedText(shown.chopped(name.size()), Qt::ElideMiddle, room) + name;
}

// The design's text size in the desktop's family. Each control is given it by name: under the
// dialog's style sheet Qt resolves a control's font against the application's, not the dialog's.
QFont designFont()
{
    QFont font;
    font.setPointSizeF(Twips::FontPoints);
    return font;
}

// At its design place (twips); a frame's rows are 4215 wide, 255 high.
template <typename Control>
Control *make(QWidget *parent, const char *name, const QString &text, int left, int top, int width = 4215,
              int height = 255)
{
    auto *control = DialogWindow::placed(new Control(text, parent), QLatin1String(name),
                                         Twips::rect(left, top, width, height));
    control->setFont(designFont());
    return control;
}

} // namespace

Settings::Settings(SettingsStore &settings, ApplySettings applySettings, const Platform &platform, QWidget *parent)
    : QWidget(parent)
    , m_applySettings(std::move(applySettings))
    , m_platform(platform)
    , m_settings(settings)
{
    createControls();
    DialogWindow::setUp(this, m_platform.desktop, QStringLiteral("Settings"), tr("Dimmerling Settings"), 4680, 5085);
    setAttribute(Qt::WA_DeleteOnClose);
    Form_Load();
}

void Settings::createControls()
{
    using Values = SettingsFile::Values;
    setStyleSheet(Style);
    // The controls are made in the design's tab order, which Qt follows: Save, Cancel, then the frames
    // from the bottom up.
    auto *Command1 = make<QPushButton>(this, "Command1", tr("Save"), 3360, 4560, 1215, 375);
    QAbstractButton *Command2 = make<QPushButton>(this, "Command2", tr("Cancel"), 2040, 4560, 1215, 375);
    auto *Frame1 = make<QGroupBox>(this, "Frame1", tr("Security"), 120, 2520, 4455, 1935);
    m_options.emplace_back(
        make<QCheckBox>(Frame1, "OptionEnableSettings", tr("Enable settings option in context menu"), 120, 240),
        &Values::enableSettings);
    m_options.emplace_back(make<QCheckBox>(Frame1, "OptionEnableTray", tr("Enable tray icon"), 120, 600),
                           &Values::enableTray);
    createWarning(Frame1);
    auto *Frame2 = make<QGroupBox>(this, "Frame2", tr("Move method"), 120, 1560, 4455, 855);
    make<QRadioButton>(Frame2, "RadioOnClick", tr("On click"), 120, 240)->setChecked(true); // until the file says "1"
    m_options.emplace_back(make<QRadioButton>(Frame2, "RadioOnMouseOver", tr("On mouseover"), 120, 480),
                           &Values::moveMouseOver);
    auto *Frame3 = make<QGroupBox>(this, "Frame3", tr("General"), 120, 120, 4455, 1335);
    m_options.emplace_back(make<QCheckBox>(Frame3, "OptionHideWhenFull", tr("Hide when battery is full"), 120, 240),
                           &Values::hideWhenFull);
    m_options.emplace_back(
        make<QCheckBox>(Frame3, "OptionShowPercentage", tr("Show percentage of battery power left"), 120, 600),
        &Values::showPercentage);
    m_options.emplace_back(
        make<QCheckBox>(Frame3, "OptionWarnBelow20", tr("Warn me when power drops below 20%"), 120, 960),
        &Values::warnBelow20);
    // Outside a QDialog neither Enter nor Escape saves or cancels.
    connect(Command1, &QPushButton::clicked, this, &Settings::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    Command1->setFocus();
}

void Settings::createWarning(QWidget *frame)
{
    QLabel *Label1 = DialogWindow::label(frame, QStringLiteral("Label1"), tr("WARNING:"), 120, 960, 1095, 255);
    Label1->setFont(designFont());
    DialogWindow::setTextColour(Label1, 0x0000C0); // dark red
    QLabel *Label2 = DialogWindow::label(frame, QStringLiteral("Label2"), QString(), 120, 1200, 4215, 615);
    Label2->setFont(designFont());
    Label2->setText(tr("You remove some of Dimmerling's functionality if you disable these functions. "
                       "Those settings can be re-enabled by editing %1.")
                        .arg(notePath(m_settings.path(), Label2)));
    Label2->setToolTip(QDir::toNativeSeparators(m_settings.path()));
    Label2->setWordWrap(true);
    DialogWindow::fitText(Label2);
}

void Settings::Form_Load()
{
    // Without a readable file the meter runs on the values it started from: show those.
    const SettingsFile::Values values = m_settings.load(SettingsFile::Reader::Dialog);
    for (const auto &[button, field] : m_options)
        button->setChecked(values.*field);
}

void Settings::Command1_Click()
{
    // A greyed box counts as checked.
    SettingsFile::Values values;
    for (const auto &[button, field] : m_options)
        values.*field = button->isChecked();
    QString reason;
    if (!m_settings.save(values, &reason)) {
        // The dialog stays open, so the user can free the file and save again.
        m_platform.prompts.messageBox(tr("Could not write the settings file %1 (%2). Nothing was saved.")
                                          .arg(QDir::toNativeSeparators(m_settings.path()), reason),
                                      MessageStyle::Critical, Program::Name);
        return;
    }
    // The settings reach the meter only once they are in the file.
    m_applySettings(values);
    // The dialog closes once the confirmation is closed, as after a box that waited.
    const QString saved = tr("Settings are saved, some of them may need a restart to take effect");
    QWidget *box = m_platform.prompts.messageBox(saved, MessageStyle::Information, Program::Name);
    connect(box, &QObject::destroyed, this, &Settings::close);
}
