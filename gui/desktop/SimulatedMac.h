#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Duration.h"

namespace quarrow {
class RealRuntime;
class RingBufferLogSink;
class TextMeasurer;
} // namespace quarrow

namespace quarrow::sim {
class Browser;
class Editor;
class Finder;
class Mac;
class Maya;
class ScreenshotTool;
class SimProgram;
class World;
} // namespace quarrow::sim

namespace quarrow::gui {

class QtMainQueue;

/** A simulated Mac running the program in real time, with the Qt event loop as its main queue: the simulated Mac
    with its applications (`sim::Mac`: Finder, an editor with Open/Save dialogs, Maya, a browser, the screenshot tool)
    and the program on them, its panel measured with the fonts it is drawn in. The console's log lines are kept in a
   ring buffer.

    The machine starts furnished for a first look: a few folders and files in the home folder, favorites, two file
    servers (one asking for a password) and a Finder window on Documents. Main thread only; build it after the
    application object. */
class SimulatedMac final {
public:
    /// The file servers the machine knows.
    static constexpr const char* openServer = "nas.lan";
    static constexpr const char* lockedServer = "studio.lan";
    /// The window the machine starts with.
    static constexpr const char* firstWindow = "docs";

    SimulatedMac();
    /// Ends the program first, then the applications, the world and the runtime.
    ~SimulatedMac();
    SimulatedMac(const SimulatedMac&) = delete;
    SimulatedMac& operator=(const SimulatedMac&) = delete;

    /// Runs the program's launch sequence.
    void launch();

    sim::World& world();
    sim::Finder& finder();
    sim::Editor& editor();
    sim::Maya& maya();
    sim::Browser& browser();
    sim::ScreenshotTool& screenshotTool();
    sim::SimProgram& program() { return *programMade; }
    RingBufferLogSink& console() { return *consoleSink; }

    /// Gives the machine the latencies a busy real Mac shows, or takes them away again.
    void setRealistic(bool isOn);
    bool isRealistic() const;
    /// Every accessibility call of the other applications takes this long.
    void setAccessibilityLatency(Duration latency);
    /// Opens an Open dialog of an application, showing the home folder: "TextEdit" (a sheet), "Preview" (a dialog
    /// window), "Maya"; or a browser window for "Safari". Each opens once; later calls bring it forward.
    void openDialogIn(const std::string& application);
    static std::vector<std::string> dialogApplications();

private:
    void furnish();

    QObject context;
    std::shared_ptr<QtMainQueue> mainQueue;
    std::unique_ptr<RealRuntime> runtime;
    std::unique_ptr<sim::Mac> mac;
    std::shared_ptr<RingBufferLogSink> consoleSink;
    std::unique_ptr<TextMeasurer> measurer;
    std::unique_ptr<sim::SimProgram> programMade;
};

} // namespace quarrow::gui
