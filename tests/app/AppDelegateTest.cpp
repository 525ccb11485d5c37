/*
 * Runs the whole program on a simulated machine and checks when its event taps start and stop, and
 * when the setup window, the settings window and the failed-save alert appear. A test puts `world`
 * into a state (grants, refused taps, a protected folder), calls `launch()`, then moves the
 * simulated clock with `world.advance`. Results are read back from the program, from `world` and
 * from the log. Whatever launch itself must see has to be set before `launch()`; later changes to
 * the grants take effect only at the two-second refresh, so the clock must reach it first.
 */
#include "app/AppDelegate.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "favorites/ConfigStore.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "sim/Finder.h"
#include "sim/SimDialogs.h"
#include "sim/SimEvents.h"
#include "sim/SimPermissions.h"
#include "sim/SimScripting.h"
#include "sim/SimUpdateService.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimProgram.h"
#include "storage/StoredDefaults.h"
#include "support/SimulatedProgram.h"
#include "ui/SetupState.h"

namespace quarrow::sim {
namespace {

// With both grants present, setup still opens at launch while the starter choice is open. A test
// that expects no setup window therefore calls `chooseFavorites` before `launch`.
class AppDelegateTest : public ::testing::Test, protected test::SimulatedProgram {
protected:
    // Counts the messages logged under "App" that equal `text` in full; a longer message
    // containing it does not count. The count covers the log so far, so taps that start, stop and
    // start again give 2.
    std::size_t linesSaying(const std::string& text)
    {
        auto lines = log->messages("App");
        return std::size_t(std::count(lines.begin(), lines.end(), text));
    }
    /// An account whose favorites were chosen: no starter choice to offer.
    void chooseFavorites() { world.defaults().standard().set(AppSettings::starterChoiceMade, PlistValue(true)); }
    bool setupShown() { return program().shell().isSetupWindowShown(); }
};

TEST_F(AppDelegateTest, LaunchRegistersToolTipDefaultsAndStartsTheTapsWithBothGrants)
{
    chooseFavorites();
    auto& program = launch();

    auto& defaults = world.defaults().standard();
    EXPECT_EQ(defaults.object("NSInitialToolTipDelay"), PlistValue(400));
    EXPECT_EQ(defaults.object("NSToolTipsFontSize"), PlistValue(13));
    EXPECT_TRUE(program.app().hasTap());
    // The system holds two taps, yet the start is logged once for the pair.
    EXPECT_EQ(world.events().taps().size(), 2u);
    EXPECT_EQ(linesSaying("Middle-click event tap started"), 1u);
    EXPECT_FALSE(program.favorites().tree().empty()) << "a fresh account gets its starter favorites";
    EXPECT_FALSE(setupShown());
    EXPECT_EQ(linesSaying("Showing setup"), 0u);
    EXPECT_TRUE(world.updates().isStarted()) << "the update service starts with the program";
}

// `chooseFavorites` is left out on purpose: both grants are there and the taps run, so the open
// starter choice alone brings up setup.
TEST_F(AppDelegateTest, AFreshAccountSeesTheSetupWindowAtLaunchWithTheTapsRunning)
{
    auto& program = launch();
    world.advance(seconds(0.1));

    EXPECT_TRUE(program.app().hasTap());
    EXPECT_TRUE(setupShown());
    EXPECT_EQ(linesSaying("Showing setup"), 1u);
    EXPECT_EQ(world.apps().frontmostPid(), world.apps().ownPid()) << "showing the setup window activates the program";
}

TEST_F(AppDelegateTest, GrantingAccessibilityAfterLaunchStartsTheTapsWithinTheRefreshInterval)
{
    chooseFavorites();
    world.permissions().setAccessibilityGranted(false);
    auto& program = launch();
    EXPECT_TRUE(setupShown());
    EXPECT_EQ(linesSaying("Showing setup"), 1u);

    world.permissions().setAccessibilityGranted(true);
    // Stops just short of the refresh at 2 seconds; the further 0.1 below reaches it. Together the
    // two steps pin the interval from both sides.
    world.advance(seconds(1.9));
    EXPECT_FALSE(program.app().hasTap()) << "nothing happens before the next refresh";
    world.advance(seconds(0.1));
    EXPECT_TRUE(program.app().hasTap());
    EXPECT_EQ(linesSaying("Middle-click event tap started"), 1u);

    world.advance(seconds(10));
    EXPECT_EQ(linesSaying("Middle-click event tap started"), 1u) << "later refreshes change nothing";
}

TEST_F(AppDelegateTest, WithdrawingAGrantRemovesTheTapsAndShowsSetupUntilItComesBack)
{
    chooseFavorites();
    auto& program = launch();
    ASSERT_TRUE(program.app().hasTap());
    ASSERT_FALSE(setupShown());

    // Accessibility stays granted here, so losing the Finder consent alone must be enough to take
    // the taps down.
    world.permissions().setAutomationConsent("com.apple.finder", AutomationConsent::denied);
    world.advance(seconds(2));
    EXPECT_FALSE(program.app().hasTap());
    EXPECT_TRUE(world.events().taps().empty()) << "the taps are gone from the system too";
    EXPECT_TRUE(setupShown());
    EXPECT_EQ(linesSaying("Permissions missing; click tap stopped"), 1u);

    world.permissions().setAutomationConsent("com.apple.finder", AutomationConsent::granted);
    world.advance(seconds(2));
    EXPECT_TRUE(program.app().hasTap());
    // One start at launch and one after the consent came back.
    EXPECT_EQ(linesSaying("Middle-click event tap started"), 2u);
}

TEST_F(AppDelegateTest, ARefusedTapIsRetriedEveryTwoSecondsWhileTheProgramIsReady)
{
    chooseFavorites();
    world.events().setTapCreationRefused(true);
    auto& program = launch();
    // Half a second past the attempt at 4 keeps the count clear of a boundary. The clock then goes
    // on to 6.5, which takes in the attempt at 6, the first one the system accepts.
    world.advance(seconds(4.5));
    EXPECT_EQ(linesSaying("Failed to create event tap; retrying"), 3u) << "at 0, 2 and 4 seconds";
    EXPECT_FALSE(program.app().hasTap());

    world.events().setTapCreationRefused(false);
    world.advance(seconds(2));
    EXPECT_TRUE(program.app().hasTap());
    EXPECT_EQ(linesSaying("Middle-click event tap started"), 1u);
    world.advance(seconds(10));
    EXPECT_EQ(linesSaying("Failed to create event tap; retrying"), 3u) << "no retry once the taps run";
}

TEST_F(AppDelegateTest, RetriesStopWhenTheProgramIsNoLongerReady)
{
    chooseFavorites();
    world.events().setTapCreationRefused(true);
    launch();
    world.advance(seconds(1));
    world.permissions().setAccessibilityGranted(false);
    world.advance(seconds(1.5));
    // Taken at 2.5 seconds, after the refresh at 2 has noticed the grant withdrawn at 1. The 20
    // seconds that follow would hold about ten more attempts if the retries went on.
    const auto attempts = world.events().tapCreationCount();
    world.advance(seconds(20));
    EXPECT_EQ(world.events().tapCreationCount(), attempts);
}

TEST_F(AppDelegateTest, ReopeningShowsTheSettingsWindowWhenReadyAndTheSetupWindowOtherwise)
{
    chooseFavorites();
    auto& program = launch();
    EXPECT_FALSE(program.app().applicationShouldHandleReopen(false));
    EXPECT_TRUE(program.shell().isWindowShown("Quarrow Settings"));
    EXPECT_FALSE(setupShown());

    world.permissions().setAccessibilityGranted(false);
    world.advance(seconds(2));
    // Withdrawing the grant has already opened setup. It is closed first so that the last check
    // can only pass if reopening shows it again.
    program.shell().closeSetupWindow();
    EXPECT_FALSE(program.app().applicationShouldHandleReopen(true));
    EXPECT_TRUE(setupShown());
}

TEST_F(AppDelegateTest, AFailedSaveIsToldOncePerSpellAndNotedInTheSettingsUntilASaveSucceeds)
{
    chooseFavorites();
    auto& program = launch();
    program.app().showSettingsWindow();
    const std::string folder = world.homeFolder() + "/Library/Application Support/Quarrow";
    const std::string kept
        = "They’re kept on this Mac and will be written to “config.json” as soon as it can be saved.";
    // Reads the settings content afresh at each call and gives the first matching note in the left
    // column, or nothing when no save failure is noted.
    auto note = [&]() -> std::optional<std::string> {
        for (const auto& section : program.app().settingsView()->content().left)
            for (const auto& row : section.rows)
                if (row.kind == SettingsView::RowKind::note && row.text.starts_with("Couldn’t save"))
                    return row.text;
        return std::nullopt;
    };
    // Moves the first favorite to the end and saves, then lets the queued work finish so that an
    // alert is up before the caller looks. `begin() + 1` needs a tree that is not empty; the
    // starter favorites provide it.
    auto edit = [&] {
        auto tree = program.favorites().tree();
        std::rotate(tree.begin(), tree.begin() + 1, tree.end());
        program.favorites().save(std::move(tree));
        world.runUntilIdle();
    };
    auto alerts = [&] { return world.dialogs().shownAlerts(); };

    world.setWriteProtected(folder, true);
    // The second round shows that a successful save ends the spell: the next failure is told
    // again.
    for (int spell = 1; spell <= 2; ++spell) {
        SCOPED_TRACE(spell);
        edit();
        const auto shown = alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.message, "Couldn’t save your favorites");
        const auto& informative = shown[0].request.informativeText;
        EXPECT_TRUE(informative.starts_with(kept + "\n\n")) << informative;
        EXPECT_NE(informative.find("Permission denied"), std::string::npos) << "the system's reason follows";
        EXPECT_EQ(note(), "Couldn’t save your favorites. " + kept);
        // The alert must be gone before the next edit, or the check for no alerts would find this
        // one instead of a new one.
        ASSERT_TRUE(world.dialogs().pressAlertButton("OK"));
        world.runUntilIdle();

        edit();
        EXPECT_TRUE(alerts().empty()) << "told once while the saves keep failing";
        EXPECT_EQ(note(), "Couldn’t save your favorites. " + kept);

        world.setWriteProtected(folder, false);
        edit();
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(note(), std::nullopt) << "the file was saved";
        world.setWriteProtected(folder, true);
    }
}

TEST_F(AppDelegateTest, WithoutEitherGrantNoTapIsInstalled)
{
    struct Case {
        const char* name;
        bool accessibility;
        AutomationConsent finder;
    };
    // Each row lacks exactly one grant, so each shows that the other is not enough by itself. A
    // Finder that was not asked yet counts like one that refused.
    const Case cases[] = {
        {"no accessibility", false, AutomationConsent::granted},
        {"Finder refused", true, AutomationConsent::denied},
        {"Finder not asked yet", true, AutomationConsent::notAsked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.accessibility().setAccessibilityGranted(c.accessibility);
        world.permissions().setAutomationConsent("com.apple.finder", c.finder);
        auto& program = launch();
        EXPECT_FALSE(program.app().isReady());
        EXPECT_FALSE(program.app().hasTap());
        EXPECT_TRUE(world.events().taps().empty());
        EXPECT_EQ(linesSaying("Middle-click event tap started"), 0u);
    }
}

} // namespace
} // namespace quarrow::sim
