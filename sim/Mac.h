#pragma once

#include <memory>

#include "sim/World.h"

namespace quarrow::sim {

class Browser;
class Editor;
class Finder;
class Maya;
class ScreenshotTool;
class SimScripting;

/** A simulated Mac with the applications the program works with: the world, Finder (its desktop and keys there from
    the start) with its scripting model registered in the world, an editor with Open/Save dialogs, Maya with its file
    dialog, a browser and the screenshot tool. Tests, scenarios and the simulated desktop run the program on it; it
    never builds the program, which its owner builds after it and drops before it.

    The applications open no windows and launch no processes until asked. Build and drop it on the driver's thread;
    the applications' own calls may come from any queue, as the world's do. */
class Mac final {
public:
    /// A fresh world (see `World`) on a virtual-time runtime of its own.
    Mac();
    explicit Mac(World::Config config);
    /// The applications go first, then the world.
    ~Mac();
    Mac(const Mac&) = delete;
    Mac& operator=(const Mac&) = delete;

    World& world() { return *made; }
    Finder& finder() { return *finderModel; }
    /// Finder's scripting: what the program's scripts run against.
    SimScripting& scripting() { return *scriptingModel; }
    Editor& editor() { return *editorModel; }
    Maya& maya() { return *mayaModel; }
    Browser& browser() { return *browserModel; }
    ScreenshotTool& screenshotTool() { return *screenshotModel; }

    /** Gives Finder's scripts, activation, the Go-to sheets and Maya's refusals the usual latencies of a real Mac
        (`realistic`), or takes them away again (Maya then refuses after its `navigationDelay`). */
    void setRealistic(bool isOn);
    bool isRealistic() const { return isRealisticOn; }

private:
    std::unique_ptr<World> made;
    std::unique_ptr<Finder> finderModel;
    std::unique_ptr<SimScripting> scriptingModel;
    std::unique_ptr<Editor> editorModel;
    std::unique_ptr<Maya> mayaModel;
    std::unique_ptr<Browser> browserModel;
    std::unique_ptr<ScreenshotTool> screenshotModel;
    bool isRealisticOn = false;
};

} // namespace quarrow::sim
