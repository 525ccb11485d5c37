/*
 * Compares the Mac and the Linux strategy on two questions they answer differently: whether a
 * place is unavailable, and how unsaved favorites are described. In each test both take their
 * ports from the platform of one simulated world, so a differing answer comes from the strategy.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linux/LinuxStrategy.h"
#include "mac/MacStrategy.h"
#include "sim/World.h"
#include "values/Place.h"

namespace quarrow {
namespace {

TEST(PlatformStrategyTest, OnlyTheLinuxStrategyTurnsDownThePlacesWithoutACounterpart)
{
    sim::World world;
    const MacStrategy mac(MacStrategy::portsOf(world.platform()));
    const LinuxStrategy onLinux(LinuxStrategy::portsOf(world.platform()));
    const std::vector<Place> places{Place::server("nas"), Place::tag("Red"), Place::network(), Place::recents(),
        Place::shared(), Place::airDrop(), Place::computer()};
    for (const auto& place : places) {
        SCOPED_TRACE(place.url());
        EXPECT_EQ(mac.placeUnavailableReason(place), std::nullopt);
        // These three kinds are the exceptions: the tag Red must yield a reason on Linux, while
        // server, network, recents and computer must yield nullopt, as all seven places do on the
        // Mac.
        const bool hasCounterpart
            = place.kind != Place::Kind::tag && place.kind != Place::Kind::shared && place.kind != Place::Kind::airDrop;
        EXPECT_EQ(onLinux.placeUnavailableReason(place).has_value(), !hasCounterpart);
    }
    EXPECT_EQ(onLinux.placeUnavailableReason(Place::airDrop()), "AirDrop isn’t available on Linux");
}

TEST(PlatformStrategyTest, UnsavedFavoritesAreKeptOnThisMacOnlyOnTheMac)
{
    sim::World world;
    const MacStrategy mac(MacStrategy::portsOf(world.platform()));
    const LinuxStrategy onLinux(LinuxStrategy::portsOf(world.platform()));
    EXPECT_EQ(mac.unsavedFavoritesText("config.json"),
        "They’re kept on this Mac and will be written to “config.json” as soon as it can be saved.");
    EXPECT_EQ(onLinux.unsavedFavoritesText("config.json"),
        "They’re kept on this computer and will be written to “config.json” as soon as it can be saved.");
}

} // namespace
} // namespace quarrow
