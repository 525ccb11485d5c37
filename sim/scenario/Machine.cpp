/*
 * Ties a runtime, a simulated Mac and at most one program together and builds them on demand. The
 * accessors for the world and its applications go through mac(), whose first call reads userName
 * and startsRealistic, so later changes to these have no effect on the world. launch() puts a
 * program on that world, and from then on detector() answers from the program instead of from the
 * machine's own strategy.
 */
#include "sim/scenario/Machine.h"

#include "app/AppDelegate.h"
#include "mac/MacStrategy.h"
#include "sim/Mac.h"
#include "sim/SimAccessibility.h"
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
    // The logs drop their clock while the runtime still exists. The resets are spelled out because
    // members would otherwise go in reverse order of declaration, with the program destroyed
    // before the runtime.
    if (made)
        made->world().logs().setClock(nullptr);
    rt.reset();
    programMade.reset();
    detectionQueueMade.reset();
    strategy.reset();
    made.reset();
}

Finder& Machine::finder()
{
    return mac().finder();
}

Editor& Machine::editor()
{
    return mac().editor();
}

Maya& Machine::maya()
{
    return mac().maya();
}

ScreenshotTool& Machine::screenshotTool()
{
    return mac().screenshotTool();
}

SimScripting& Machine::scripting()
{
    return mac().scripting();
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
    // The launch statement first checks that no program runs, since a second call here would
    // replace the running one.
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

Mac& Machine::mac()
{
    if (!made) {
        World::Config config;
        config.runtime = rt.get();
        config.userName = userName;
        made = std::make_unique<Mac>(std::move(config));
        made->world().logs().addSink(capture);
        made->world().logs().setShowsPrivate(true);
        if (startsRealistic)
            made->setRealistic(true);
    }
    return *made;
}

World& Machine::world()
{
    return mac().world();
}

bool Machine::setUserName(std::string name)
{
    // Refusing a late change keeps homeFolder() in step with the account the world was built with.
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
    // Without the flag, adding a second screen would wipe out the first.
    if (!hasOwnScreens) {
        hasOwnScreens = true;
        machine.windows().setScreens({});
    }
    machine.windows().addScreen(frame, visibleFrame);
}

void Machine::clearLogLines()
{
    capture->clear();
    // The cursor counts captured lines, so it must not stay beyond the end of the emptied capture.
    logCursor = 0;
}

void Machine::runUntilIdle()
{
    if (made)
        rt->runUntilIdle();
}

} // namespace quarrow::sim::scenario
