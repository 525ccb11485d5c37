/*
 * Drives a simulated mount service through its asynchronous request call and compares the reported
 * status with the mount table and the announcements. The fixture builds the service over a shared
 * runtime, notification hub, volume table and network, so a test sets up servers, sends a request,
 * moves virtual time and then reads the results from those shared objects. Completions go to the
 * runtime's main queue and arrive only once a test lets time or queued work run. The two tests at
 * the end leave mounting aside and check how the network turns names into addresses and back.
 */
#include <optional>

#include <gtest/gtest.h>

#include "runtime/NotificationHub.h"
#include "runtime/SimRuntime.h"
#include "sim/SimNetwork.h"
#include "sim/SimNetworkMounts.h"
#include "sim/SimVolumes.h"

namespace quarrow::sim {
namespace {

/// What a mount request ended with, once it has.
struct Outcome {
    // Stays empty until the completion runs, so a pending request can be told from a finished one
    // whatever its code, and a second completion can be noticed.
    std::optional<int> status;
    std::vector<std::string> mountPoints;
};

class NetworkMountsTest : public ::testing::Test {
protected:
    NetworkMountsTest()
    {
        network.addServer({"nas.lan", "192.168.1.20", {"Media", "Backups"}, std::nullopt, false});
        network.addServer({"vault.lan", "192.168.1.30", {"Secret"}, "hunter2", false});
        network.addServer({"old.lan", "192.168.1.40", {"Archive"}, std::nullopt, true});
        // The observer must be in place before a test's first mount. Passing nullptr as the second
        // argument names no particular sender.
        mountedToken = hub.observe(didMountNotification, nullptr, [this](const Notification& n) {
            // A notification without a usable path is recorded as an empty string rather than
            // dropped, so it still upsets the comparisons with the expected list.
            const auto path = n.userInfo.find(mountedPathKey);
            announced.push_back(path != n.userInfo.end() && path->second.asString() ? *path->second.asString() : "");
        });
    }

    /// Starts a request whose completion lands in the returned outcome.
    std::shared_ptr<Outcome> request(const std::string& url, const char* ui = mountOption::noUI)
    {
        // The completion holds its own share of the outcome. It can therefore still write its
        // result if the caller has already let go of the pointer, as mount() does when its wait
        // runs out.
        auto outcome = std::make_shared<Outcome>();
        const int started = mounts.mountURLAsync(url, PlistDict{{mountOption::ui, ui}}, sim.mainQueue(),
            [outcome](int status, std::vector<std::string> points) {
                EXPECT_FALSE(outcome->status) << "completes once";
                outcome->status = status;
                outcome->mountPoints = std::move(points);
            });
        // Zero here only says that the request was accepted. Whether the mount worked is known
        // from the completion's status.
        EXPECT_EQ(started, 0) << url;
        return outcome;
    }

    /// Requests and lets virtual time run until the request completes.
    Outcome mount(const std::string& url, const char* ui = mountOption::noUI)
    {
        auto outcome = request(url, ui);
        // The 60 seconds are virtual and bound the wait. If they run out, the returned copy has an
        // empty status, which compares unequal to any expected code, so the calling test fails
        // instead of hanging.
        sim.runUntil([&] { return outcome->status.has_value(); }, seconds(60));
        // Work queued behind the completion is finished too, so callers can check the table and
        // the announcements straight away.
        sim.runUntilIdle();
        return *outcome;
    }

    // Keeps the order of the mount table, so comparing the result with a list also checks the
    // order in which shares were mounted.
    std::vector<std::string> mountPoints() const
    {
        std::vector<std::string> points;
        for (const auto& m : volumes.mountTable())
            points.push_back(m.mountPoint);
        return points;
    }

    // Members are built in this order and destroyed in reverse. The service takes references to
    // the four before it and has to come after them.
    SimRuntime sim;
    NotificationHub hub;
    SimVolumes volumes;
    SimNetwork network;
    SimNetworkMounts mounts{sim, hub, volumes, network};
    std::vector<std::string> announced;
    // Being last, the token is destroyed first, while the hub and the list its callback writes to
    // still exist.
    std::unique_ptr<ObservationToken> mountedToken;
};

TEST_F(NetworkMountsTest, AMountTakesTimeThenJoinsTheMountTableAndIsAnnounced)
{
    // The two steps bracket the mount time: nothing has happened after 0.2 s, and the request is
    // complete 0.1 s later.
    auto outcome = request("smb://alex@nas.lan/Media");
    sim.advance(seconds(0.2));
    EXPECT_FALSE(outcome->status) << "never completes inline or at once";
    EXPECT_TRUE(volumes.mountTable().empty());

    sim.advance(seconds(0.1));
    EXPECT_EQ(outcome->status, mountStatus::success);
    EXPECT_EQ(outcome->mountPoints, std::vector<std::string>{"/Volumes/Media"});
    // The source keeps the user name from the URL but drops the scheme, which shows up as the file
    // system type instead.
    EXPECT_EQ(volumes.mountTable(), (std::vector<Mount>{{"/Volumes/Media", "//alex@nas.lan/Media", false, "smbfs"}}));
    EXPECT_EQ(announced, std::vector<std::string>{"/Volumes/Media"});
    EXPECT_EQ(mounts.requests(), (std::vector<SimNetworkMounts::Request>{{"smb://alex@nas.lan/Media", false}}));
}

TEST_F(NetworkMountsTest, EachSchemeMountsWithTheSourceTheMountTableShows)
{
    // This server has no address and can still be mounted by name. Its share names contain
    // slashes, and only the last part becomes the mount point, so exports/films lands on
    // /Volumes/films.
    network.addServer({"files.lan", std::nullopt, {"exports/films", "dav/Team Files"}, std::nullopt, false});
    struct Case {
        const char* url;
        Mount expected;
    };
    // Only the share counts: Backups/2024 mounts Backups as a whole. For https the escaped %20 has
    // to match the share's plain space, the mount point shows the space, and the source keeps the
    // escape but loses the trailing slash.
    const Case cases[] = {
        {"smb://nas.lan/Backups/2024", {"/Volumes/Backups", "//nas.lan/Backups", false, "smbfs"}},
        {"afp://192.168.1.20/Media", {"/Volumes/Media", "//192.168.1.20/Media", false, "afpfs"}},
        {"nfs://files.lan/exports/films", {"/Volumes/films", "files.lan:/exports/films", false, "nfs"}},
        {"https://files.lan/dav/Team%20Files/",
            {"/Volumes/Team Files", "https://files.lan/dav/Team%20Files", false, "webdav"}},
    };
    for (const auto& c : cases) {
        const auto outcome = mount(c.url);
        EXPECT_EQ(outcome.status, mountStatus::success) << c.url;
        EXPECT_EQ(outcome.mountPoints, std::vector<std::string>{c.expected.mountPoint}) << c.url;
        // The cases pile up in one table with the newest mount last. Their mount points must
        // differ, since a repeated name would get a numbered one.
        EXPECT_EQ(volumes.mountTable().back(), c.expected) << c.url;
    }
}

TEST_F(NetworkMountsTest, FailedMountsReportTheirStatusAndChangeNothing)
{
    // An empty name entry makes the lookup fail even though the server added next has this name
    // and an address.
    network.setNameEntry("gone.lan", std::nullopt);
    network.addServer({"gone.lan", "192.168.1.50", {"Stuff"}, std::nullopt, false});
    struct Case {
        const char* url;
        int status;
    };
    // The hostUnreachable cases differ in cause: old.lan by name and by address, a host nobody
    // added, and one whose name does not resolve. The vault cases show that a missing and a wrong
    // password end in the same status.
    const Case cases[] = {
        {"smb://old.lan/Archive", mountStatus::hostUnreachable},
        {"smb://192.168.1.40/Archive", mountStatus::hostUnreachable},
        {"smb://nowhere.lan/Media", mountStatus::hostUnreachable},
        {"smb://gone.lan/Stuff", mountStatus::hostUnreachable},
        {"smb://nas.lan/Movies", mountStatus::noSuchShare},
        {"ftp://nas.lan/Media", mountStatus::notSupported},
        {"smb://vault.lan/Secret", mountStatus::authenticationFailed},
        {"smb://:wrong@vault.lan/Secret", mountStatus::authenticationFailed},
    };
    for (const auto& c : cases) {
        const auto outcome = mount(c.url);
        EXPECT_EQ(outcome.status, c.status) << c.url;
        EXPECT_TRUE(outcome.mountPoints.empty()) << c.url;
    }
    // Checked once after the loop, because a mount left behind by any of the cases would still be
    // in the table.
    EXPECT_TRUE(volumes.mountTable().empty());
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(mounts.authenticationPromptCount(), 0) << "never asks without leave";
}

TEST_F(NetworkMountsTest, AServerWhoseNameNoLongerResolvesIsStillReachedByItsAddress)
{
    // Only the name is cut off. The server keeps its address, and the source then shows the host
    // as the URL wrote it.
    network.setNameEntry("nas.lan", std::nullopt);
    EXPECT_EQ(mount("smb://nas.lan/Media").status, mountStatus::hostUnreachable);
    const auto byAddress = mount("smb://192.168.1.20/Media");
    EXPECT_EQ(byAddress.status, mountStatus::success);
    EXPECT_EQ(volumes.mountTable().at(0).device, "//192.168.1.20/Media");
}

TEST_F(NetworkMountsTest, ASecondMountOfAShareIsRefusedAndAnotherShareOfTheSameNameGetsAFreshPoint)
{
    // Same share name as on nas.lan apart from case, but on another server, so it is a different
    // share.
    network.addServer({"mirror.lan", "192.168.1.21", {"media"}, std::nullopt, false});
    ASSERT_EQ(mount("smb://nas.lan/Media").status, mountStatus::success);

    // Host and share are compared without regard to case: NAS.lan/media is the nas.lan/Media that
    // is already mounted.
    const auto again = mount("smb://NAS.lan/media");
    EXPECT_EQ(again.status, mountStatus::alreadyMounted);
    EXPECT_TRUE(again.mountPoints.empty());

    // /Volumes/media would clash with /Volumes/Media, as case does not tell mount points apart
    // either, so the new one gets the suffix -1 and keeps its own spelling.
    EXPECT_EQ(mount("smb://mirror.lan/media").mountPoints, std::vector<std::string>{"/Volumes/media-1"});
    EXPECT_EQ(mountPoints(), (std::vector<std::string>{"/Volumes/Media", "/Volumes/media-1"}));
    EXPECT_EQ(announced, (std::vector<std::string>{"/Volumes/Media", "/Volumes/media-1"}));
}

TEST_F(NetworkMountsTest, APasswordShareAsksTheUserOnlyWhenAllowedTo)
{
    struct Case {
        const char* shows;
        AuthenticationAnswer answer;
        const char* ui;
        int status;
    };
    // An answer is a kind, a typed text and a delay. enterServerPassword leaves the text empty and
    // still succeeds, while enterPassword submits the text given, here a wrong guess.
    const Case cases[] = {
        {"no dialog allowed", {AuthenticationAnswer::Kind::enterServerPassword, {}, seconds(1)}, mountOption::noUI,
            mountStatus::authenticationFailed},
        {"the user types the password", {AuthenticationAnswer::Kind::enterServerPassword, {}, seconds(1)},
            mountOption::allowUI, mountStatus::success},
        {"the user types a wrong one", {AuthenticationAnswer::Kind::enterPassword, "guess", seconds(1)},
            mountOption::allowUI, mountStatus::authenticationFailed},
        {"the user cancels", {AuthenticationAnswer::Kind::cancel, {}, seconds(1)}, mountOption::allowUI,
            mountStatus::userCancelled},
    };
    for (const auto& c : cases) {
        // Clears what an earlier case mounted. Without this, the share mounted by the second case
        // would still be counted in the third and fourth, which expect an empty table.
        volumes.removeMount("/Volumes/Secret");
        mounts.setAuthenticationAnswer(c.answer);
        EXPECT_EQ(mount("smb://vault.lan/Secret", c.ui).status, c.status) << c.shows;
        EXPECT_EQ(mountPoints().size(), c.status == mountStatus::success ? 1u : 0u) << c.shows;
    }
    // Four cases but three dialogs, because the noUI case fails without showing one.
    EXPECT_EQ(mounts.authenticationPromptCount(), 3);
    EXPECT_EQ(mount("smb://:hunter2@vault.lan/Secret").status, mountStatus::success);
    EXPECT_EQ(mounts.authenticationPromptCount(), 3) << "a password in the URL needs no dialog";
    EXPECT_EQ(volumes.mountTable().at(0).device, "//vault.lan/Secret") << "the source never shows the password";
}

TEST_F(NetworkMountsTest, AnOpenPasswordDialogWaitsForTheUsersAnswer)
{
    mounts.setAuthenticationAnswer({AuthenticationAnswer::Kind::waitForUser, {}, {}});
    // Both requests go through request(), since mount() would stop waiting after 60 s with the
    // dialog still open.
    auto cancelled = request("smb://vault.lan/Secret", mountOption::allowUI);
    auto entered = request("smb://vault.lan/Secret", mountOption::allowUI);
    sim.advance(seconds(120));
    EXPECT_TRUE(mounts.isAuthenticationShowing());
    EXPECT_FALSE(cancelled->status);

    // Each call answers one dialog, the oldest first: the empty answer cancels the first request
    // and the password completes the second.
    EXPECT_TRUE(mounts.answerAuthentication(std::nullopt));
    EXPECT_TRUE(mounts.answerAuthentication("hunter2"));
    EXPECT_FALSE(mounts.answerAuthentication("hunter2")) << "no dialog left";
    sim.runUntilIdle();
    EXPECT_EQ(cancelled->status, mountStatus::userCancelled);
    EXPECT_EQ(entered->status, mountStatus::success);
    EXPECT_EQ(announced, std::vector<std::string>{"/Volumes/Secret"});
}

TEST_F(NetworkMountsTest, ARequestWithoutAHostDoesNotStart)
{
    bool called = false;
    // A refusal comes back as the return value at once. The completion is not used for it, and the
    // request is not recorded either.
    for (const char* url : {"", "not a url", "smb:///Media"}) {
        EXPECT_EQ(mounts.mountURLAsync(url, {}, sim.mainQueue(), [&](int, std::vector<std::string>) { called = true; }),
            mountStatus::invalidRequest)
            << url;
    }
    sim.advance(seconds(5));
    EXPECT_FALSE(called);
    EXPECT_TRUE(mounts.requests().empty());
}

TEST_F(NetworkMountsTest, PendingRequestsOfADestroyedServiceNeverComplete)
{
    // A service of its own, so that it can be destroyed in mid-request while the runtime and the
    // volume table live on to be checked.
    auto owned = std::make_unique<SimNetworkMounts>(sim, hub, volumes, network);
    bool called = false;
    owned->mountURLAsync(
        "smb://nas.lan/Media", {}, sim.mainQueue(), [&](int, std::vector<std::string>) { called = true; });
    owned.reset();
    sim.advance(seconds(5));
    EXPECT_FALSE(called);
    EXPECT_TRUE(volumes.mountTable().empty());
}

TEST(SimNetwork, ResolvesThroughTheNameTableBeforeTheServersAndBothWays)
{
    SimRuntime sim;
    SimNetwork network;
    network.addServer({"NAS.lan", "192.168.1.20", {"Media"}, std::nullopt, false});
    network.addServer({"printer.lan", std::nullopt, {}, std::nullopt, false});
    network.setNameEntry("moved.lan", "10.0.0.7");
    network.setNameEntry("v6.lan", "fd00::7");

    struct Case {
        const char* host;
        AddressFamily family;
        std::vector<std::string> expected;
    };
    // Names match without regard to case, and the family filters the result: v6.lan has an address
    // but none for ipv4. A numeric host answers with itself, though only for its own family.
    const Case cases[] = {
        {"nas.LAN", AddressFamily::ipv4, {"192.168.1.20"}},
        {"moved.lan", AddressFamily::any, {"10.0.0.7"}},
        {"v6.lan", AddressFamily::ipv4, {}},
        {"v6.lan", AddressFamily::ipv6, {"fd00::7"}},
        {"printer.lan", AddressFamily::any, {}},
        {"unknown.lan", AddressFamily::any, {}},
        {"10.1.2.3", AddressFamily::ipv4, {"10.1.2.3"}},
        {"10.1.2.3", AddressFamily::ipv6, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(network.numericAddresses(c.host, c.family), c.expected) << c.host;

    // Reverse lookups consult the name entries as well as the servers and return the name as it
    // was registered. A name passed in place of an address finds nothing.
    EXPECT_EQ(network.hostName("10.0.0.7"), "moved.lan");
    EXPECT_EQ(network.hostName("192.168.1.20"), "NAS.lan");
    EXPECT_EQ(network.hostName("192.168.1.99"), std::nullopt);
    EXPECT_EQ(network.hostName("nas.lan"), std::nullopt);

    // An empty entry hides the server's address, and removing the entry brings it back.
    network.setNameEntry("nas.lan", std::nullopt);
    EXPECT_TRUE(network.numericAddresses("nas.lan", AddressFamily::any).empty()) << "dns none";
    network.removeNameEntry("nas.lan");
    EXPECT_EQ(network.numericAddresses("nas.lan", AddressFamily::any), std::vector<std::string>{"192.168.1.20"});
}

TEST(SimNetwork, LookUpsTakeTheirLatencyButNumericAddressesAnswerAtOnce)
{
    SimRuntime sim;
    SimNetwork network;
    network.setNameEntry("slow.lan", "10.0.0.9");
    // The latency is spent on the simulated clock, so the lookup runs on a queue of its own while
    // the test moves time: no answer at 1.9 s, one at 2.0 s.
    network.setLookupLatency(sim.clock(), seconds(2));
    std::vector<std::string> answer;
    auto queue = sim.makeQueue("lookups", QueuePriority::utility);
    queue->async([&] { answer = network.numericAddresses("slow.lan", AddressFamily::ipv4); });
    sim.advance(seconds(1.9));
    EXPECT_TRUE(answer.empty());
    sim.advance(seconds(0.1));
    EXPECT_EQ(answer, std::vector<std::string>{"10.0.0.9"});

    // A numeric host costs no virtual time and is not counted, so the count stays at the one
    // lookup of slow.lan.
    const auto before = sim.now();
    EXPECT_EQ(network.numericAddresses("10.0.0.9", AddressFamily::ipv4), std::vector<std::string>{"10.0.0.9"});
    EXPECT_EQ(sim.now(), before);
    EXPECT_EQ(network.lookupCount(), 1u);
    EXPECT_TRUE(network.isNumericAddress("fe80::1"));
    EXPECT_FALSE(network.isNumericAddress("slow.lan"));
}

} // namespace
} // namespace quarrow::sim
