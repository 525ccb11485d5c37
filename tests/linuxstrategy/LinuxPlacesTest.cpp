/*
 * Checks how a place becomes a location URI, why a place may be unavailable, and when a server
 * counts as reached. The first test needs no mounting and compares a table of places. The others
 * call reach() on a queue of its own while scripted mounts answer on a second queue, so success,
 * failure, silence and a refused start all run on the simulated clock. The URLs requested and the
 * captured log show what was attempted.
 */
#include "linux/LinuxPlaces.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/BuildSettings.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NetworkMounts.h"
#include "runtime/SimRuntime.h"

namespace quarrow {
namespace {

TEST(LinuxPlacesTest, EachPlaceHasItsLocationOrAReasonItCannotBeShown)
{
    // In the table below a row has either a location or a reason, with the other left as nullopt.
    struct Row {
        const char* shows;
        Place place;
        std::optional<std::string> location;
        std::optional<std::string> reason;
    };
    const std::vector<Row> rows{
        {"recents", Place::recents(), "recent:///", std::nullopt},
        {"network", Place::network(), "network:///", std::nullopt},
        {"computer", Place::computer(), "computer:///", std::nullopt},
        {"a server by its name", Place::server("nas"), "smb://nas/", std::nullopt},
        {"a server's name that no host name can hold, encoded", Place::server("My NAS/x"), "smb://My%20NAS%2Fx/",
            std::nullopt},
        {"AirDrop", Place::airDrop(), std::nullopt, "AirDrop isn’t available on Linux"},
        {"shared", Place::shared(), std::nullopt, "Shared isn’t available on Linux"},
        {"a tag", Place::tag("Red"), std::nullopt, "Tags aren’t available on Linux"},
    };
    // It accepts a request and never completes it, which is enough here because no place is
    // reached. Having mounts at all is what leaves the server rows without a reason; the
    // default-constructed LinuxPlaces further down has none.
    class NoMounts final : public NetworkMounts {
        int mountURLAsync(const std::string&, const PlistDict&, Queue&, MountCompletion) override { return 0; }
    } mounts;
    SimRuntime runtime;
    const LinuxPlaces places(mounts, runtime.mainQueue());
    const BaseLocalizer localizer;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shows);
        EXPECT_EQ(LinuxPlaces::locationURI(row.place), row.location);
        EXPECT_EQ(places.unavailableReason(row.place, localizer), row.reason);
    }
    EXPECT_EQ(LinuxPlaces().unavailableReason(Place::server("nas"), localizer),
        "Servers can’t be connected to on this desktop")
        << "without mounts a server cannot be reached";
    // An empty server name gives no location at all, rather than a URI without a host.
    EXPECT_EQ(LinuxPlaces::locationURI(Place::server("")), std::nullopt);
}

/// Mounts that record each request and answer as a test says: at once, late, or never.
class ScriptedMounts final : public NetworkMounts {
public:
    int mountURLAsync(
        const std::string& url, const PlistDict& options, Queue& queue, MountCompletion completion) override
    {
        urls.push_back(url);
        // A missing ui option counts as not asking, just as noUI does.
        asksUser = options.contains(mountOption::ui) && options.at(mountOption::ui) != PlistValue(mountOption::noUI);
        // A refusal is returned at once and the completion is never called, whatever `status`
        // holds. The URL has been recorded by then.
        if (refusal)
            return *refusal;
        // The status is copied into the task, so a test that changes `status` later does not alter
        // an answer already under way.
        if (status)
            queue.asyncAfter(delay, [completion, status = *status] { completion(status, {}); });
        return mountStatus::success;
    }

    std::optional<int> refusal;
    /// Nothing: the request never completes.
    std::optional<int> status = mountStatus::success;
    Duration delay = seconds(1);
    std::vector<std::string> urls;
    // Starts as true so that a test expecting false also proves that a request was made.
    bool asksUser = true;
};

// `places` is built from references to `mounts` and `completions`, so it must stay declared after
// them.
class LinuxPlacesReachTest : public ::testing::Test {
protected:
    LinuxPlacesReachTest() { logs.addSink(sink); }

    /// Reaches the place on a queue of its own, as the navigator does.
    std::optional<std::string> reach(const Place& place)
    {
        std::optional<std::string> reached;
        bool isDone = false;
        auto queue = runtime.makeQueue("navigation", QueuePriority::userInitiated);
        // The task writes to locals of this function by reference, so the function has to wait for
        // `isDone` before it returns. The 60 seconds are a ceiling for the wait, well beyond what
        // the tests expect.
        queue->async([&] {
            reached = places.reach(place, runtime.clock(), Log(logs, build::bundleIdentifier, "Navigate"));
            isDone = true;
        });
        EXPECT_TRUE(runtime.runUntil([&] { return isDone; }, seconds(60)));
        return reached;
    }

    SimRuntime runtime;
    LogHub logs;
    std::shared_ptr<CaptureLogSink> sink = std::make_shared<CaptureLogSink>();
    ScriptedMounts mounts;
    std::shared_ptr<Queue> completions = runtime.makeQueue("completions", QueuePriority::utility);
    LinuxPlaces places{mounts, *completions};
};

TEST_F(LinuxPlacesReachTest, AServerIsMountedWithoutAskingTheUserBeforeItsLocationIsGiven)
{
    // A server that is already mounted counts as connected, so both statuses lead to the same
    // location.
    for (int status : {mountStatus::success, mountStatus::alreadyMounted}) {
        mounts.status = status;
        EXPECT_EQ(reach(Place::server("nas")), "smb://nas/");
    }
    // One request per call: the second is made even though the first succeeded.
    EXPECT_EQ(mounts.urls, (std::vector<std::string>{"smb://nas/", "smb://nas/"}));
    EXPECT_FALSE(mounts.asksUser);

    EXPECT_EQ(reach(Place::network()), "network:///");
    EXPECT_EQ(mounts.urls.size(), 2u) << "only servers are mounted";
}

TEST_F(LinuxPlacesReachTest, AServerThatCannotBeMountedInTimeIsNotReached)
{
    mounts.status = mountStatus::authenticationFailed;
    EXPECT_EQ(reach(Place::server("vault")), std::nullopt);
    EXPECT_TRUE(sink->contains("The server could not be connected to (80); left alone", "Navigate"));

    // Without a status the completion never comes, so reach() has to give up by itself, less than
    // a second after mountLimit.
    mounts.status = std::nullopt;
    const auto start = runtime.now();
    EXPECT_EQ(reach(Place::server("silent")), std::nullopt);
    EXPECT_TRUE(sink->contains("The server did not connect in time; left alone", "Navigate"));
    EXPECT_LT(runtime.now() - start, LinuxPlaces::mountLimit + seconds(1));

    // `status` is still empty here, but the refusal is looked at first, so this ends with the
    // start error and not the timeout.
    mounts.refusal = mountStatus::notSupported;
    EXPECT_EQ(reach(Place::server("nas")), std::nullopt);
    EXPECT_TRUE(sink->contains("Connecting to the server could not start (45); left alone", "Navigate"));

    // Neither call gets as far as a mount: AirDrop has no location, and a default LinuxPlaces has
    // no mounts to ask.
    EXPECT_EQ(reach(Place::airDrop()), std::nullopt);
    EXPECT_EQ(LinuxPlaces().reach(Place::server("nas"), runtime.clock(), Log(logs, "x", "Navigate")), std::nullopt);
}

} // namespace
} // namespace quarrow
