/*
 * Checks, on simulated time, when the update service allows a check, what its observers hear and
 * where its setting is kept. Calls change the service's state at once, but observers are told when
 * `sim` runs, so `heard` is compared after `runUntilIdle` or `advance`. A check ends once `sim`
 * has advanced by its duration.
 */
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "runtime/NotificationHub.h"
#include "runtime/SimRuntime.h"
#include "sim/SimUpdateService.h"
#include "storage/DefaultsStore.h"
#include "storage/MemoryStorage.h"
#include "storage/StoredDefaults.h"

namespace quarrow::sim {
namespace {

class UpdateServiceTest : public ::testing::Test {
protected:
    UpdateServiceTest()
    {
        token = updater.observeCanCheckForUpdates([this](bool value) { heard.push_back(value); });
    }

    // The order matters: the store is built on `hub` and `logs`, the defaults on the store, and
    // the updater on `sim` and the defaults.
    SimRuntime sim;
    NotificationHub hub;
    LogHub logs;
    DefaultsStore store{std::make_unique<MemoryStorage>(), hub, logs};
    StoredDefaults defaults{store};
    SimUpdateService updater{sim, defaults.standard()};
    std::vector<bool> heard;
    std::unique_ptr<ObservationToken> token;
};

TEST_F(UpdateServiceTest, ObserversHearOfChangesOnlyAndNeverOnTheCallersQueue)
{
    EXPECT_FALSE(updater.canCheckForUpdates()) << "nothing can be checked before the start";
    updater.checkForUpdates();
    EXPECT_EQ(updater.checkCount(), 0);

    updater.start();
    updater.start();
    EXPECT_TRUE(updater.isStarted());
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_TRUE(heard.empty()) << "delivered later, on the service's queue";
    sim.runUntilIdle();
    EXPECT_EQ(heard, std::vector<bool>{true}) << "one change, one call";

    updater.setCanCheck(false);
    updater.setCanCheck(false);
    sim.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));

    // The change is still waiting for delivery when the token goes, and dropping the token must
    // hold back even that one.
    updater.setCanCheck(true);
    token.reset();
    sim.runUntilIdle();
    EXPECT_EQ(heard.size(), 2u) << "a removed observer hears nothing more";
}

TEST_F(UpdateServiceTest, ACheckBlocksFurtherChecksUntilItsWindowIsDone)
{
    updater.start();
    updater.setCheckDuration(seconds(2));
    sim.runUntilIdle();

    updater.checkForUpdates();
    // Comes while the first check is running, so it is ignored and the count stays at 1.
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    sim.advance(seconds(2));
    EXPECT_EQ(updater.checkCount(), 1);
    EXPECT_TRUE(updater.canCheckForUpdates()) << "no update ends the session";

    updater.setNextCheckResult({UpdateCheckResult::Kind::updateFound, "1.4.0"});
    updater.checkForUpdates();
    sim.advance(seconds(2));
    EXPECT_TRUE(updater.isUpdateWindowShowing());
    EXPECT_FALSE(updater.canCheckForUpdates()) << "the update window keeps the session open";
    EXPECT_TRUE(updater.dismissUpdateWindow());
    EXPECT_TRUE(updater.canCheckForUpdates());

    updater.setNextCheckResult({UpdateCheckResult::Kind::failed, "The feed could not be read."});
    updater.checkForUpdates();
    sim.advance(seconds(2));
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(updater.shownResults(),
        (std::vector<UpdateCheckResult>{{UpdateCheckResult::Kind::noUpdate, ""},
            {UpdateCheckResult::Kind::updateFound, "1.4.0"},
            {UpdateCheckResult::Kind::failed, "The feed could not be read."}}));
    // The start gives the first true, and each of the three checks adds a false and a true: seven
    // in all.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false, true, false, true}));
}

TEST_F(UpdateServiceTest, TheAutomaticChecksSettingLivesInTheProgramsDefaults)
{
    EXPECT_TRUE(updater.automaticallyChecksForUpdates()) << "on until the user says otherwise";
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(defaults.standard().object(SimUpdateService::automaticChecksKey), PlistValue(false));

    // A second service on the same defaults, as after a relaunch; it can know the setting from the
    // stored value alone.
    SimUpdateService relaunched(sim, defaults.standard());
    EXPECT_FALSE(relaunched.automaticallyChecksForUpdates());
    defaults.standard().set(SimUpdateService::automaticChecksKey, "yes");
    EXPECT_TRUE(relaunched.automaticallyChecksForUpdates()) << "a value of the wrong type reads as absent";
}

} // namespace
} // namespace quarrow::sim
