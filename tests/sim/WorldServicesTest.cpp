/*
 * Checks that the services of one simulated world agree with each other instead of each keeping a
 * state of its own. The platform bundle must point at the world's own objects, a process must look
 * the same through the app registry and the workspace, and the accessibility grant must read the
 * same whichever service changed it.
 */
#include <gtest/gtest.h>

#include "platform/KnownFolders.h"
#include "sim/SimAccessibility.h"
#include "sim/SimEvents.h"
#include "sim/SimFinderSidebar.h"
#include "sim/SimKnownFolders.h"
#include "sim/SimLoginItems.h"
#include "sim/SimNetwork.h"
#include "sim/SimNetworkMounts.h"
#include "sim/SimPermissions.h"
#include "sim/SimProcessRunner.h"
#include "sim/SimUpdateService.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

TEST(WorldServicesTest, ThePlatformBundleHandsOutTheWorldsOwnServices)
{
    World world;
    auto platform = world.platform();
    // Addresses are compared, not contents: a test that changes a service through the world relies
    // on the program seeing that same object.
    EXPECT_EQ(platform.permissions, &world.permissions());
    EXPECT_EQ(platform.processes, &world.processes());
    EXPECT_EQ(platform.networkMounts, &world.networkMounts());
    EXPECT_EQ(platform.nameResolution, &world.network());
    EXPECT_EQ(platform.loginItems, &world.loginItems());
    EXPECT_EQ(platform.updates, &world.updates());
    EXPECT_EQ(platform.finderSidebar, &world.finderSidebar());
    EXPECT_EQ(platform.knownFolders, &world.knownFolders());

    // A fresh machine: both permissions granted, the standard folders under the user's home.
    EXPECT_TRUE(platform.permissions->isProcessTrusted(false));
    EXPECT_EQ(world.permissions().automationConsent("com.apple.finder"), AutomationConsent::granted);
    EXPECT_EQ(world.knownFolders().userFolder(KnownFolder::documents), "/Users/alex/Documents");
}

TEST(WorldServicesTest, AProcessWithoutABundleIsAlwaysANewOneAndHasNoBundleId)
{
    World world;
    // An empty identifier means no bundle. Such processes can't be matched to a running one, so
    // each launch gets a new pid, and looking up the empty identifier finds neither.
    auto first = world.apps().launchApp({"", "tool", std::nullopt});
    auto second = world.apps().launchApp({"", "tool", std::nullopt});
    EXPECT_NE(first, second);
    EXPECT_EQ(world.apps().pidOf(""), std::nullopt);
    auto described = world.workspace().application(first);
    ASSERT_TRUE(described);
    // The empty string given at launch comes back as no value, not as an empty identifier.
    EXPECT_EQ(described->bundleIdentifier, std::nullopt);
    EXPECT_EQ(described->name, "tool");
    EXPECT_EQ(world.apps().app(world.apps().finderPid())->bundleIdentifier, "com.apple.finder");
}

TEST(WorldServicesTest, TheAccessibilityGrantFollowsThePrivacyDatabase)
{
    World world;
    // Probes the grant by its effect: the result is null without it, even for a tap that only
    // listens.
    auto makeTap = [&] {
        return world.events().createTap(EventTapLocation::session, EventTapPlacement::headInsert,
            EventTapOptions::listenOnly, eventMaskBit(EventType::leftMouseDown),
            [](EventType, const InputEvent& event) { return std::optional<InputEvent>(event); });
    };
    world.permissions().setAccessibilityGranted(false);
    EXPECT_FALSE(world.accessibility().isAccessibilityGranted());
    EXPECT_FALSE(world.accessibility().isProcessTrusted(false));
    EXPECT_FALSE(makeTap());

    // The privacy reset tool reaches the same database through the process runner.
    world.permissions().setAccessibilityGranted(true);
    EXPECT_TRUE(makeTap());
    // Names the world's own client, so the grant cleared is the one checked below.
    auto result = world.processes().run(
        SimProcessRunner::tccutilPath, {"reset", "Accessibility", world.permissions().clientBundleIdentifier()});
    EXPECT_TRUE(result.didLaunch());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(world.accessibility().isAccessibilityGranted());

    // The other direction: a change made through the accessibility service shows up in the
    // permissions.
    world.accessibility().setAccessibilityGranted(true);
    EXPECT_TRUE(world.permissions().isAccessibilityGranted());
}

} // namespace
} // namespace quarrow::sim
