#include "common/Logging.h"
#include "common/Program.h"
#include "meter/Meter.h"
#include "platform/Application.h"
#include "platform/SystemPlatform.h"
#include "platform/startup/Session.h"
#include "platform/startup/SingleInstance.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// --help, --version and the commands to the running gauge need no display: they answer before
// there is an application. It returns the exit status when the program ends here.
std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A battery gauge: a small always-on-top bar at the top of the screen.\n"
                       "See dimmerling(1) for the settings file and the diagnostics."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    // Each option names its command to the running gauge.
    using SingleInstance::Command;
    const std::array<std::pair<QString, Command>, 3> commands = {{{QStringLiteral("settings"), Command::Settings},
                                                                   {QStringLiteral("about"), Command::About},
                                                                   {QStringLiteral("quit"), Command::Quit}}};
    parser.addOptions({help, version,
                       {commands[0].first, QStringLiteral("Opens the settings of your gauge running on this display.")},
                       {commands[1].first, QStringLiteral("Opens its about box.")},
                       {commands[2].first, QStringLiteral("Ends it, as its menu's Exit does.")}});
    // Without an application Qt cannot name the program in the usage line.
    const QString usage = parser.helpText().replace(QLatin1String("<executable_name>"), QStringLiteral("dimmerling"));
    const bool parsed = parser.parse(arguments);
    const auto given = std::count_if(commands.begin(), commands.end(), [&parser](const auto &command) {
        return parser.isSet(command.first);
    });
    if (!parsed || !parser.positionalArguments().isEmpty() || given > 1) {
        const QString error = !parsed ? parser.errorText()
            : given > 1 ? QStringLiteral("--settings, --about and --quit go one at a time")
                        : QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
        tellUser(error);
        std::fputs(qPrintable(usage), stderr);
        return 2; // Other Linux tools end with 2 on a command line they do not understand.
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        const QString text = parser.isSet(help) ? usage : QStringLiteral("dimmerling %1\n").arg(Program::Version);
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    for (const auto &[name, command] : commands) {
        if (parser.isSet(name))
            return SingleInstance::send(command);
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const auto status = answerCommandLine(argc, argv))
        return *status;
    Session::endOnTerminationSignals();
    if (const QString problem = Session::chooseDisplay(); !problem.isEmpty()) {
        tellUser(problem);
        return 1;
    }
    Session::repairFolderVariables();
    Session::dropUnusableScaleFactor();
    if (!SingleInstance::claim())
        return 1;
    Session::avoidSilentSessionBus();
    QApplication app(argc, argv);
    QApplication::setApplicationName(Program::Name);
    // Wayland and the task managers find the menu entry and its icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Dimmerling"));
    // The gauge hides itself when full; closing a dialog then must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    SystemPlatform system;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && !system.onLayerShell())
        tellUser(QStringLiteral("running on Wayland without X11 (XWayland) or layer surfaces: placement and "
                                "staying on top are not available here"));
    SettingsStore settings(system.platform().application.folder());
    Meter meter(system.platform(), settings);
    meter.Form_Load();
    meter.show();
    SingleInstance::answer(&meter, [&meter](SingleInstance::Command command) { return meter.carryOut(command); });
    return QApplication::exec();
}
