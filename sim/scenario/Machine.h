#pragma once

#include <memory>
#include <optional>
#include <string>

#include "context/Detection.h"
#include "context/Detector.h"
#include "platform/Geometry.h"
#include "platform/Log.h"
#include "sim/scenario/Arguments.h"
#include "sim/scenario/TrackingRuntime.h"

namespace quarrow {
class MacStrategy;
class Queue;
class TextMeasurer;
} // namespace quarrow

namespace quarrow::sim {
class Editor;
class Finder;
class Mac;
class Maya;
class ScreenshotTool;
class SimProgram;
class SimScripting;
class World;
} // namespace quarrow::sim

namespace quarrow::sim::scenario {

/** The simulated Mac one scenario file runs against, in virtual time: a `sim::Mac` (the world and its applications)
    on a runtime that knows what is pending, the log lines captured since the start, and the state statements keep
    between them.

    The Mac is made when a statement first needs it, so `user` can still choose the account before; private log
    values are shown unless a statement says otherwise. */
class Machine final {
public:
    Machine();
    /// Stops the runtime first, so no simulated thread outlives the world it works on; then the program goes, then
    /// the Mac.
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    TrackingRuntime& runtime() { return *rt; }
    /// The simulated Mac, made now when it does not exist yet.
    Mac& mac();
    /// The Mac's world, made now when it does not exist yet.
    World& world();
    bool hasWorld() const { return made != nullptr; }

    // The Mac's applications, made with its world: Finder's desktop and keys are there from the start.
    Finder& finder();
    Editor& editor();
    Maya& maya();
    ScreenshotTool& screenshotTool();
    /// Scripts run against this world's Finder.
    SimScripting& scripting();

    /** The detector clicks are read through here: the running program's, or before `launch` one on the world's
        ports, with scripts going to `scripting()`. */
    Detector& detector();
    /// The serial queue detection runs on, off the main queue.
    Queue& detectionQueue();
    /// Starts the program on this machine and runs its launch sequence.
    void launch();
    /// The running program; null before `launch`.
    SimProgram* program() { return programMade.get(); }

    /// Whether the world starts with the latencies of the `realistic` profile; set before the world is made.
    bool startsRealistic = false;
    /// What the program's panel measures its labels with, set before `launch` where the panel is drawn; null: the
    /// simulated program's fixed width a character.
    const TextMeasurer* panelMeasurer = nullptr;

    /// The answer of the last `detect`.
    std::optional<Detection::Result> detected;

    /// Chooses the account of the world to be made; false once the world exists.
    bool setUserName(std::string name);
    std::string homeFolder() const;
    /// A path made absolute.
    std::string path(const ScenarioPath& path) const;

    /// Adds a screen; the first one a scenario adds replaces the world's default screen.
    void addScreen(Rect frame, std::optional<Rect> visibleFrame);

    /// Every log line since the world was made.
    const CaptureLogSink& logLines() const { return *capture; }
    /// How many log lines lie before the log cursor.
    std::size_t logCursor = 0;
    /// Forgets the log lines so far (the cursor goes back to the start).
    void clearLogLines();

    /// Runs what is runnable now, without moving time.
    void runUntilIdle();

private:
    std::unique_ptr<Mac> made;
    std::unique_ptr<TrackingRuntime> rt;
    std::unique_ptr<MacStrategy> strategy;
    std::shared_ptr<Queue> detectionQueueMade;
    std::unique_ptr<SimProgram> programMade;
    std::shared_ptr<CaptureLogSink> capture;
    std::string userName = "alex";
    bool hasOwnScreens = false;
};

} // namespace quarrow::sim::scenario
