/*
 * Drives an Updater against a simulated update service inside a World, where the test itself moves
 * the queue and the clock forward. Changes in whether a check is possible reach the updater
 * through the main queue, so the assertions about them come after the world has been run or
 * advanced.
 */
#include "ui/Updater.h"

#include <gtest/gtest.h>

#include "sim/SimUpdateService.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

TEST(UpdaterTest, StartsTheServiceAndFollowsItsCanCheckStateOnTheMainQueue)
{
    World world;
    Updater updater(&world.updates(), world.runtime().mainQueue());
    int changes = 0;
    updater.onCanCheckChange = [&] { ++changes; };
    EXPECT_TRUE(world.updates().isStarted());
    EXPECT_TRUE(updater.canCheck());

    updater.checkForUpdates();
    world.runUntilIdle();
    EXPECT_FALSE(updater.canCheck()) << "no second check while one runs";
    world.advance(seconds(2));
    EXPECT_TRUE(updater.canCheck());
    // One change to false while the check runs and one back to true when it ends within the two
    // simulated seconds.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(world.updates().checkCount(), 1);

    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(world.updates().automaticallyChecksForUpdates());
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
}

TEST(UpdaterTest, WithoutAServiceNothingCanBeChecked)
{
    World world;
    Updater updater(nullptr, world.runtime().mainQueue());
    // With a null service the request must simply return, and both getters fall back to false.
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheck());
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
}

TEST(UpdaterTest, AChangeQueuedBeforeTheUpdaterGoesDoesNothing)
{
    World world;
    auto updater = std::make_unique<Updater>(&world.updates(), world.runtime().mainQueue());
    world.updates().setCanCheck(false);
    updater.reset();
    // The change queued above gets its turn here, with the updater already destroyed, so it must
    // not touch that object. Getting past this call is the whole result.
    world.runUntilIdle();
    SUCCEED();
}

} // namespace
} // namespace quarrow::sim
