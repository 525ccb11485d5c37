// Quarrow on this machine. On an X11 session it runs on the desktop itself, once a session: started again (or with
// --settings), it hands that over to the program already running and ends. With --simulated-mac it runs on a simulated
// Mac in real time instead, shown in a window where a person can use it as on a Mac; without a display the bundled
// demo plays offscreen and leaves a picture of each step. Given a scenario file, it plays that file on the simulated
// Mac and prints each step with the log lines the program wrote.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "OffscreenDemo.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/SimulatedMac.h"
#include "platform/BuildSettings.h"
#include "sim/scenario/Runner.h"
#ifdef QUARROW_HAS_LINUX_DESKTOP
#include "LinuxProgram.h"
#include "host/linux/SessionInstance.h"
#include "host/linux/WaylandSession.h"
#endif

namespace {

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || (!platform.isEmpty() && platform != "xcb" && platform != "wayland");
}

/// The bundled demo: the copy installed in the program's data folder, else the source tree's. Call once Qt's
/// application object is made.
std::string demoScenario()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral(QUARROW_DATA_FROM_EXECUTABLE "/demo.scn"));
    if (QFileInfo::exists(installed))
        return QDir::cleanPath(installed).toStdString();
    return QUARROW_DEMO_SCENARIO;
}

#ifdef QUARROW_HAS_LINUX_DESKTOP
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// Why this session is not one Quarrow can run on for real; empty when it is an X11 session, or a Wayland one with
/// XWayland and the accessibility bus.
std::string unsupportedSession()
{
    const std::string supported
        = "Quarrow runs on X11 and Wayland sessions (or on a simulated Mac with --simulated-mac)";
    if (quarrow::WaylandSession::isWaylandSession()) {
        const auto missing = quarrow::WaylandSession::shortfall();
        return missing.empty() ? "" : "quarrow: " + missing;
    }
    if (environment("DISPLAY").empty())
        return "quarrow: no X11 display (DISPLAY is not set); " + supported;
    return {};
}
#endif

/** The program on this X11 desktop, until it quits; with `showsSettings` it shows its settings once launched. When
    the session runs it already, that program is asked to do what starting it again means (or to show its settings)
    and this one ends at once. */
int runOnDesktop(int argc, char** argv, bool showsSettings)
{
#ifdef QUARROW_HAS_LINUX_DESKTOP
    using namespace quarrow;
    if (const auto reason = unsupportedSession(); !reason.empty()) {
        std::cerr << reason << "\n";
        return 1;
    }
    // Before anything of the display is touched: a second program would put up a second icon and find the buttons
    // it listens to taken.
    auto claim = SessionInstance::claim(build::bundleIdentifier,
        showsSettings ? SessionInstance::Request::showSettings : SessionInstance::Request::reopen);
    using Outcome = SessionInstance::Claim::Outcome;
    if (claim.outcome == Outcome::handedOver)
        return 0;
    if (claim.outcome == Outcome::failed) {
        std::cerr << "quarrow: Quarrow runs already but did not answer: " << claim.reason << "\n";
        return 1;
    }
    // The taps, the window list and the panel all speak X11: Qt draws there too, whatever the environment says (on a
    // Wayland session, through XWayland).
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The accessibility library joins GLib's default main context. With Qt's GLib event loop the main thread would
    // read that bus connection while the accessibility queue waits on it for its answers, and every click's check
    // would run out of time; Qt's own event loop leaves the connection to the calls that use it.
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(build::productName));
    // The program lives in the notification area: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    std::string error;
    auto program = LinuxProgram::open(error);
    if (!program) {
        std::cerr << "quarrow: " << error << "\n";
        return 1;
    }
    program->launch(std::move(claim), showsSettings);
    return app.exec();
#else
    (void)argc;
    (void)argv;
    (void)showsSettings;
    std::cerr << "quarrow: this build cannot run on a Linux desktop (the X11 and AT-SPI development files were missing "
                 "when it was built); run quarrow --simulated-mac for the simulated Mac\n";
    return 1;
#endif
}

/// Asks the program running in this session to open its panel, as its keyboard shortcut does; never starts one.
int showPanelOfRunning()
{
#ifdef QUARROW_HAS_LINUX_DESKTOP
    using quarrow::SessionInstance;
    std::string reason;
    const auto asked
        = SessionInstance::ask(quarrow::build::bundleIdentifier, SessionInstance::Request::showPanel, reason);
    if (asked == SessionInstance::Asked::answered)
        return 0;
    if (asked == SessionInstance::Asked::notRunning)
        std::cerr << "quarrow: Quarrow is not running in this session\n";
    else
        std::cerr << "quarrow: Quarrow did not answer: " << reason << "\n";
#else
    std::cerr << "quarrow: this build cannot run on a Linux desktop\n";
#endif
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quarrow;
    // Help, the version and a misused command line are answered before Qt or the display is touched.
    const auto line = CommandLine::parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    switch (line.action) {
    case CommandLine::Action::help:
        std::cout << CommandLine::help();
        return 0;
    case CommandLine::Action::version:
        std::cout << CommandLine::versionLine() << "\n";
        return 0;
    case CommandLine::Action::misuse:
        std::cerr << line.problem << "\n" << CommandLine::usageLine() << "\n";
        return 2;
    case CommandLine::Action::run:
        break;
    }
    if (!line.runsOnSimulatedMac) {
        if (line.showsPanel)
            return showPanelOfRunning();
        return runOnDesktop(argc, argv, line.showsSettings);
    }

    const std::string& scenario = line.scenario;
    const bool offscreen = line.isOffscreen;
    std::string folder = line.screenshotFolder;
    if (!scenario.empty() && !offscreen) {
        std::cout << build::productName << ' ' << build::version << " (" << build::bundleIdentifier << ")\n";
        std::cout << "Running " << scenario << " on a simulated Mac.\n\n";
        sim::scenario::Runner runner(std::cout, std::cerr, true);
        runner.runFile(scenario);
        runner.printSummary();
        return runner.exitStatus();
    }

    if (offscreen || !hasDisplay()) {
        if (!offscreen)
            std::cout << "No display: playing the demo offscreen instead, with a screenshot of each step.\n";
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        if (folder.empty()) {
            QTemporaryDir made(QDir::temp().filePath(QStringLiteral("quarrow-demo-XXXXXX")));
            made.setAutoRemove(false);
            folder = made.path().toStdString();
        }
        const int status
            = playWithScreenshots(scenario.empty() ? demoScenario() : scenario, folder, std::cout, std::cerr);
        std::cout << "Screenshots: " << folder << "\n";
        return status;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(build::productName));
    QApplication::setQuitOnLastWindowClosed(true);
    gui::SimulatedMac mac;
    mac.launch();
    gui::DesktopWindow window(mac);
    window.show();
    return app.exec();
}
