/*
 * Pins down the order in which the program's parts start and end, and what a front end may decide
 * about them. The FrontEnd goes in at construction, launch runs a build callback before the taps
 * and the update service start, and endApplication takes the taps down while the panel stays
 * usable. After launching or ending, the tests let the simulated world run idle so that pending
 * work is done.
 */
#include "app/ProgramParts.h"

#include <memory>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "mac/MacStrategy.h"
#include "panel/HeadlessPanel.h"
#include "platform/UserDefaults.h"
#include "sim/Mac.h"
#include "sim/SimEvents.h"
#include "sim/SimUpdateService.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"
#include "storage/StoredDefaults.h"

namespace quarrow {
namespace {

/// The parts built on a simulated Mac's ports, with the simulated menus and no windows.
class ProgramPartsTest : public ::testing::Test {
protected:
    // Returns a new value on each call, so a test can add its own choices before moving it into
    // the parts.
    ProgramParts::FrontEnd frontEnd() { return {.measurer = HeadlessPanel::fixedWidthMeasurer(), .menus = menus}; }

    sim::Mac mac;
    // Members are initialised in declaration order: this reference points into mac, and strategy
    // and menus are built from it, so mac has to stay first.
    sim::World& world = mac.world();
    MacStrategy strategy{MacStrategy::portsOf(world.platform())};
    sim::SimContextMenus menus{world};
};

TEST_F(ProgramPartsTest, TheFrontEndBuildsBetweenTheToolTipDefaultsAndTheServices)
{
    ProgramParts parts(world.platform(), strategy, frontEnd());
    std::optional<PlistValue> delayWhenBuilding;
    // Both flags start as true, so the EXPECT_FALSE checks below also fail if launch never runs
    // the callback.
    bool tappedWhenBuilding = true;
    bool updatesWhenBuilding = true;

    parts.launch([&] {
        delayWhenBuilding = world.defaults().standard().object("NSInitialToolTipDelay");
        tappedWhenBuilding = parts.delegate().hasTap();
        updatesWhenBuilding = world.updates().isStarted();
    });
    world.runUntilIdle();

    EXPECT_EQ(delayWhenBuilding, PlistValue(AppDelegate::initialToolTipDelay));
    EXPECT_FALSE(tappedWhenBuilding) << "the taps start after the front end is built";
    EXPECT_FALSE(updatesWhenBuilding) << "the update service starts after the front end is built";
    EXPECT_TRUE(parts.delegate().hasTap());
    EXPECT_TRUE(world.updates().isStarted());
}

TEST_F(ProgramPartsTest, TheFrontEndChoosesThePanelModelAndTheSymbolsItDraws)
{
    HeadlessPanel* made = nullptr;
    auto withChoices = frontEnd();
    withChoices.makePanel = [&](PanelModel::Dependencies dependencies) {
        auto panel = std::make_unique<HeadlessPanel>(dependencies);
        // Ownership goes to the parts with the return; the raw pointer is kept to compare identity
        // with parts.panel().
        made = panel.get();
        return panel;
    };
    withChoices.drawsSymbol = [](std::string_view name) { return name == "folder"; };
    ProgramParts parts(world.platform(), strategy, std::move(withChoices));

    EXPECT_EQ(&parts.panel(), made);
    EXPECT_TRUE(parts.symbols().hasSymbol("folder"));
    EXPECT_FALSE(parts.symbols().hasSymbol("star")) << "a symbol the front end cannot draw is not offered";
}

TEST_F(ProgramPartsTest, EndingTheApplicationKeepsTheModelsForTheWindowsDrawingThem)
{
    ProgramParts parts(world.platform(), strategy, frontEnd());
    parts.launch();
    world.runUntilIdle();
    ASSERT_TRUE(parts.delegate().hasTap());

    parts.endApplication();
    world.runUntilIdle();

    EXPECT_FALSE(parts.isRunning());
    EXPECT_TRUE(world.events().taps().empty()) << "the taps end with the application";
    PanelFolder documents;
    documents.id = "f-documents";
    documents.title = "Documents";
    documents.url = "file:///Users/alex/Documents/";
    parts.panel().show({PanelItem::folder(documents)}, {100, 100});
    EXPECT_TRUE(parts.panel().isShowingAny()) << "the panel's model still works for the window drawing it";
}

} // namespace
} // namespace quarrow
