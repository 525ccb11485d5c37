// Quarrow on this machine: the program running on a simulated Mac in real time, shown in a window where a person can
// use it as on a Mac. Without a display the bundled demo plays offscreen and leaves a picture of each step. Given a
// scenario file, it plays that file and prints each step with the log lines the program wrote.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <string>

#include "OffscreenDemo.h"
#include "gui/desktop/DesktopWindow.h"
#include "gui/desktop/SimulatedMac.h"
#include "platform/BuildSettings.h"
#include "sim/scenario/Runner.h"

namespace {

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || (!platform.isEmpty() && platform != "xcb" && platform != "wayland");
}

int usage(std::ostream& out, int status)
{
    out << "usage: quarrow [--offscreen [FOLDER]] [SCENARIO.scn]\n";
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace quarrow;
    std::string scenario;
    bool offscreen = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
            return usage(std::cout, 0);
        if (argument == "--offscreen") {
            offscreen = true;
            if (i + 1 < argc && !std::string(argv[i + 1]).ends_with(".scn") && argv[i + 1][0] != '-')
                folder = argv[++i];
        } else if (argument.starts_with("-") || !scenario.empty())
            return usage(std::cerr, 2);
        else
            scenario = argument;
    }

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
            = playWithScreenshots(scenario.empty() ? QUARROW_DEMO_SCENARIO : scenario, folder, std::cout, std::cerr);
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
