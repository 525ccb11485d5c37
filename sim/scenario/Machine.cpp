#include "sim/scenario/Machine.h"

#include "app/AppDelegate.h"
#include "mac/MacStrategy.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Maya.h"
#include "sim/ScreenshotTool.h"
#include "sim/SimAccessibility.h"
#include "sim/SimScripting.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {

Machine::Machine()
    : rt(std::make_unique<TrackingRuntime>())
    , capture(std::make_shared<CaptureLogSink>())
{
}

Machine::~Machine()
{
    if (made)
        made->logs().setClock(nullptr);
    rt.reset();
    programMade.reset();
    detectionQueueMade.reset();
    strategy.reset();
    scriptingModel.reset();
    screenshotModel.reset();
    mayaModel.reset();
    editorModel.reset();
    finderModel.reset();
    made.reset();
}

Finder& Machine::finder()
{
    world();
    return *finderModel;
}

Editor& Machine::editor()
{
    if (!editorModel)
        editorModel = std::make_unique<Editor>(world());
    return *editorModel;
}

Maya& Machine::maya()
{
    if (!mayaModel)
        mayaModel = std::make_unique<Maya>(world());
    return *mayaModel;
}

ScreenshotTool& Machine::screenshotTool()
{
    if (!screenshotModel)
        screenshotModel = std::make_unique<ScreenshotTool>(world());
    return *screenshotModel;
}

SimScripting& Machine::scripting()
{
    if (!scriptingModel)
        scriptingModel = std::make_unique<SimScripting>(world(), finder());
    return *scriptingModel;
}

Detector& Machine::detector()
{
    // Once the program runs, detection asks through its ports, as its own clicks do.
    if (programMade)
        return programMade->app().detector();
    if (!strategy) {
        scripting();
        strategy = std::make_unique<MacStrategy>(MacStrategy::portsOf(world().platform()));
    }
    return strategy->detector();
}

void Machine::launch()
{
    scripting();
    programMade = std::make_unique<SimProgram>(world(), SimProgram::Options{panelMeasurer});
    programMade->launch();
    runUntilIdle();
}

Queue& Machine::detectionQueue()
{
    if (!detectionQueueMade)
        detectionQueueMade = rt->makeQueue("scenario.detect", QueuePriority::userInitiated);
    return *detectionQueueMade;
}

World& Machine::world()
{
    if (!made) {
        World::Config config;
        config.runtime = rt.get();
        config.userName = userName;
        made = std::make_unique<World>(std::move(config));
        made->logs().addSink(capture);
        made->logs().setShowsPrivate(true);
        finderModel = std::make_unique<Finder>(*made);
        if (startsRealistic)
            applyRealisticProfile(*this);
    }
    return *made;
}

bool Machine::setUserName(std::string name)
{
    if (made)
        return false;
    userName = std::move(name);
    return true;
}

std::string Machine::homeFolder() const
{
    return "/Users/" + userName;
}

std::string Machine::path(const ScenarioPath& path) const
{
    return expandPath(path, homeFolder());
}

void Machine::addScreen(Rect frame, std::optional<Rect> visibleFrame)
{
    auto& machine = world();
    if (!hasOwnScreens) {
        hasOwnScreens = true;
        machine.windows().setScreens({});
    }
    machine.windows().addScreen(frame, visibleFrame);
}

void Machine::clearLogLines()
{
    capture->clear();
    logCursor = 0;
}

void Machine::runUntilIdle()
{
    if (made)
        rt->runUntilIdle();
}

} // namespace quarrow::sim::scenario
