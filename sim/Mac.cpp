/*
 * Builds the simulated world and the application models on it, tears them down, and switches their
 * delays between realistic and quick.
 */
#include "sim/Mac.h"

#include "sim/AppRegistry.h"
#include "sim/Browser.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Maya.h"
#include "sim/RealisticLatencies.h"
#include "sim/ScreenshotTool.h"
#include "sim/SimScripting.h"

namespace quarrow::sim {

Mac::Mac()
    : Mac(World::Config())
{
}

// Members initialise in the order the class declares them, so `made` must stay declared before the
// models, and `finderModel` before `scriptingModel`, which takes both.
Mac::Mac(World::Config config)
    : made(std::make_unique<World>(std::move(config)))
    , finderModel(std::make_unique<Finder>(*made))
    , scriptingModel(std::make_unique<SimScripting>(*made, *finderModel))
    , editorModel(std::make_unique<Editor>(*made))
    , mayaModel(std::make_unique<Maya>(*made))
    , browserModel(std::make_unique<Browser>(*made))
    , screenshotModel(std::make_unique<ScreenshotTool>(*made))
{
}

Mac::~Mac()
{
    // Reverse order of construction: no model outlives the world or the Finder it was given.
    screenshotModel.reset();
    browserModel.reset();
    mayaModel.reset();
    editorModel.reset();
    scriptingModel.reset();
    finderModel.reset();
    made.reset();
}

void Mac::setRealistic(bool isOn)
{
    isRealisticOn = isOn;
    const auto pick = [isOn](const realistic::Range& range) { return isOn ? range.usual : Duration::zero(); };
    finderModel->setScriptLatency(pick(realistic::finderScript));
    made->apps().setActivationLatency(pick(realistic::activation));
    finderModel->setGoToDelay(pick(realistic::goToSheet));
    editorModel->setGoToDelay(pick(realistic::goToSheet));
    // Off means 0.05 s here, not zero, so `pick` does not fit; on gives 0.2 s.
    mayaModel->setRejectDelay(isOn ? realistic::mayaReject.usual : Maya::navigationDelay);
}

} // namespace quarrow::sim
