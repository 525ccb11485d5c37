/*
 * Checks how ServerShares remembers network volumes mounted under /Volumes and connects them
 * again, against a simulated network, mount table and defaults. Two tests call static helpers and
 * need no world; the others seed the stored dictionaries, mounts or servers of a Mac, call the
 * registry, and compare the defaults, mount requests, log lines or the URL handed to the
 * completion. Look-ups and mounts finish in virtual time, so a test has to advance the world or
 * run it idle before it looks at their results. Fixture tests get a new Mac apiece, and so does
 * each case of the connection table.
 */
#include "navigation/ServerShares.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/NetworkMounts.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "sim/SimNetwork.h"
#include "sim/SimNetworkMounts.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"
#include "storage/StoredDefaults.h"

namespace quarrow {
namespace {

using sim::AuthenticationAnswer;
using sim::World;
using Share = NetworkShares::Share;
using Request = sim::SimNetworkMounts::Request;

/// What a connection handed its completion, once it did.
struct Outcome {
    // Kept apart from the URL because a failed connection also completes, with no URL; the URL
    // alone couldn't tell that from a completion that never ran.
    bool isCompleted = false;
    std::optional<std::string> url;
};

/** A simulated Mac with two servers: "nas.lan" (192.168.1.20, shares Media and Backups, no password) and
    "vault.lan" (192.168.1.30, share Secret, password "hunter2"), and the registry on it. Private log values are
    shown. */
struct Mac {
    // All members exist before this body runs, the registry included, so the servers join a world
    // it already points at. Anything logged while the members were built isn't captured.
    Mac()
    {
        world.logs().addSink(logSink);
        world.logs().setShowsPrivate(true);
        world.network().addServer({"nas.lan", "192.168.1.20", {"Media", "Backups"}, std::nullopt, false});
        world.network().addServer({"vault.lan", "192.168.1.30", {"Secret"}, "hunter2", false});
    }

    UserDefaults& defaults() { return world.defaults().standard(); }

    // Replaces both dictionaries; leaving out `ips` stores an empty one, so addresses from an
    // earlier call are gone. The registry is built before this runs, so the tests rely on it
    // reading the defaults when it is called, not when it is constructed.
    void remember(PlistDict shares, PlistDict ips = {})
    {
        defaults().set(AppSettings::serverShares, std::move(shares));
        defaults().set(AppSettings::serverIPs, std::move(ips));
    }

    // A missing key turns into a text, so comparing it with an expected dictionary fails with a
    // readable message instead of reading an empty optional.
    PlistValue stored(const char* key) { return defaults().object(key).value_or(PlistValue("<missing>")); }

    // The `false` marks the mount as not local. Tests that need a local volume call `addMount`
    // themselves with `true`.
    void mountNetwork(const std::string& point, const std::string& device, const std::string& type)
    {
        world.volumes().addMount({point, device, false, type});
    }

    /// Connects the share of `path` and lets virtual time run out.
    std::shared_ptr<Outcome> connect(const std::string& path)
    {
        // The share comes from the remembered dictionaries, fallback address included, so `path`
        // must lie below a remembered volume that isn't mounted. Use `start` for a share made by
        // hand.
        auto share = shares->shareForPath(path);
        EXPECT_TRUE(share) << path;
        // Remains the answer if no share was found, so the caller can still dereference the result
        // after the failed expectation.
        auto outcome = std::make_shared<Outcome>();
        if (share)
            outcome = start(*share, path);
        // Far longer than the slowest dialog answer used here, 3 seconds, so a connection that
        // hasn't completed by now isn't merely late.
        world.advance(seconds(30));
        return outcome;
    }

    /// Connects without letting time run.
    std::shared_ptr<Outcome> start(const Share& share, const std::string& path)
    {
        auto outcome = std::make_shared<Outcome>();
        // The completion owns a copy of the pointer, so it may run at any later time, even after
        // the caller has let go of the outcome.
        shares->connectShare(share, fileURL(path), path, [outcome](std::optional<std::string> url) {
            EXPECT_FALSE(outcome->isCompleted) << "completes once";
            outcome->isCompleted = true;
            outcome->url = std::move(url);
        });
        return outcome;
    }

    // Does no percent-encoding. "My Films" goes in with its space while the expected completion
    // URL has %20, so that URL can't be a plain copy of this text.
    static std::string fileURL(const std::string& path) { return "file://" + path + "/"; }

    // Limited to one category so that lines logged by other parts of the world don't upset the
    // exact comparisons.
    std::vector<std::string> logLines() const { return logSink->messages("Servers"); }

    World world;
    std::shared_ptr<CaptureLogSink> logSink = std::make_shared<CaptureLogSink>();
    // Declared last, so it is built on a finished world and destroyed before it. Being a pointer,
    // it can be replaced by a registry on other ports or dropped in the middle of a connection.
    std::unique_ptr<ServerShares> shares = std::make_unique<ServerShares>(ServerShares::portsOf(world.platform()));
};

// The test framework makes a new fixture object for each test, so no defaults, mounts or request
// counts carry over from one to the next.
class ServerSharesTest : public ::testing::Test {
protected:
    Mac mac;
};

// The file system type picks the scheme and the shape the device text must have. For nfs the text
// is split at the colon and a missing slash is added: "files.lan:films" gives host "files.lan" and
// path "/films". A webdav device already is a URL and is taken as it stands if it is an http one.
// A device of the wrong shape, or a local disk, gives nothing.
TEST(ServerSharesValues, SourceURLOfEachKindOfNetworkMount)
{
    struct Case {
        const char* name;
        Mount mount;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"smb", {"/Volumes/Media", "//alex@nas.lan/Media", false, "smbfs"}, "smb://alex@nas.lan/Media"},
        {"afp", {"/Volumes/Media", "//nas.lan/Media", false, "afpfs"}, "afp://nas.lan/Media"},
        {"nfs", {"/Volumes/films", "files.lan:/exports/films", false, "nfs"}, "nfs://files.lan/exports/films"},
        {"nfs export without its slash", {"/Volumes/films", "files.lan:films", false, "nfs"}, "nfs://files.lan/films"},
        {"webdav", {"/Volumes/Team", "https://files.lan/dav/Team", false, "webdav"}, "https://files.lan/dav/Team"},
        {"smb without //", {"/Volumes/Media", "nas.lan/Media", false, "smbfs"}, std::nullopt},
        {"nfs without a colon", {"/Volumes/films", "files.lan/films", false, "nfs"}, std::nullopt},
        {"webdav not http", {"/Volumes/Team", "ftp://files.lan/Team", false, "webdav"}, std::nullopt},
        {"local disk", {"/Volumes/Stick", "/dev/disk4s1", true, "msdos"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerShares::sourceURL(c.mount), c.expected) << c.name;
}

TEST(ServerSharesValues, AddressLiteralsAndHosts)
{
    for (const char* literal : {"192.168.1.20", "::1", "fe80::1", "::ffff:10.0.0.1"})
        EXPECT_TRUE(ServerShares::isIPLiteral(literal)) << literal;
    // The whole text must be a bare address: three parts, a part above 255, URL brackets or a
    // trailing space each rule it out.
    for (const char* other : {"", "nas.lan", "192.168.1", "192.168.1.256", "[::1]", "10.0.0.1 "})
        EXPECT_FALSE(ServerShares::isIPLiteral(other)) << other;

    // Brackets belong to the URL, not to the host: `hostOf` strips them and `replacingHost` puts
    // them around an IPv6 address, whose colons would otherwise read as the start of a port. User,
    // port and path survive the replacement.
    EXPECT_EQ(ServerShares::hostOf("smb://alex@nas.lan/Media"), "nas.lan");
    EXPECT_EQ(ServerShares::hostOf("afp://[fe80::1]/Media"), "fe80::1");
    EXPECT_EQ(ServerShares::hostOf("smb:/Media"), std::nullopt);
    EXPECT_EQ(ServerShares::replacingHost("smb://alex@nas.lan:445/Media", "192.168.1.20"),
        "smb://alex@192.168.1.20:445/Media");
    EXPECT_EQ(ServerShares::replacingHost("smb://nas.lan/Media", "fe80::1"), "smb://[fe80::1]/Media");
    // A slash or an @ in the new host would change how the URL splits into user, host and path, so
    // text that isn't an address literal gives no URL at all.
    EXPECT_EQ(ServerShares::replacingHost("smb://nas.lan/Media", "evil.lan/x@"), std::nullopt)
        << "only an address replaces a host";
}

TEST_F(ServerSharesTest, ShareForPathOnlyBelowAnUnmountedRememberedVolume)
{
    // The entries differ in what may go wrong: free to connect, mounted from the network, name
    // taken by a local volume, a scheme that is no network one, and a value that is no text. Only
    // the first may yield a share.
    mac.remember(
        {{"/Volumes/Media", "smb://nas.lan/Media"}, {"/Volumes/Mounted", "smb://nas.lan/Mounted"},
            {"/Volumes/Local", "smb://nas.lan/Local"}, {"/Volumes/Files", "file:///etc"}, {"/Volumes/Odd", 42}},
        {{"nas.lan", "192.168.1.20"}});
    mac.mountNetwork("/Volumes/Mounted", "//nas.lan/Mounted", "smbfs");
    mac.world.volumes().addMount({"/Volumes/Local", "/dev/disk4s1", true, "apfs"});

    const Share media{"/Volumes/Media", "smb://nas.lan/Media", "smb://192.168.1.20/Media"};
    struct Case {
        const char* path;
        std::optional<Share> expected;
    };
    // Paths count in their resolved form. "/Volumes/Other/../Media/Film" becomes
    // "/Volumes/Media/Film" and finds Media, while "/Volumes/Media/../../etc" becomes "/etc" and
    // finds nothing, although its raw text begins with a remembered volume.
    const Case cases[] = {
        {"/Volumes/Media/Film/2024", media}, {"/Volumes/Media", media}, {"/Volumes//Media/./Film", media},
        {"/Volumes/Other/../Media/Film", media}, {"/Volumes/Mounted/Docs", std::nullopt}, // mounted now
        {"/Volumes/Local/Docs", std::nullopt}, // a local volume is mounted there
        {"/Volumes/Unknown/Docs", std::nullopt}, // never remembered
        {"/Volumes/Media/../../etc", std::nullopt}, // leaves /Volumes
        {"/Volumes/..", std::nullopt}, {"/Volumes", std::nullopt}, {"/Users/alex/Media", std::nullopt},
        {"Volumes/Media/Film", std::nullopt}, // relative
        {"/Volumes/Files/passwd", std::nullopt}, // remembered address names no network file system
        {"/Volumes/Odd/x", std::nullopt}, // remembered value is no text
    };
    for (const auto& c : cases) {
        auto share = mac.shares->shareForPath(c.path);
        // Has to stop the test on a mismatch, because the block below dereferences the expected
        // share whenever one was found.
        ASSERT_EQ(share.has_value(), c.expected.has_value()) << c.path;
        if (share) {
            EXPECT_EQ(share->mountPoint, c.expected->mountPoint) << c.path;
            EXPECT_EQ(share->address, c.expected->address) << c.path;
            EXPECT_EQ(share->fallbackAddress, c.expected->fallbackAddress) << c.path;
        }
    }
}

TEST_F(ServerSharesTest, FallbackAddressOnlyFromARememberedNumericAddressThatDiffers)
{
    struct Case {
        const char* name;
        const char* address;
        PlistDict ips;
        std::optional<std::string> fallback;
    };
    // A fallback needs an entry for the host of the address, a value that is an address literal,
    // and a result that differs from the address itself; an identical one would only repeat the
    // attempt that had just failed.
    const Case cases[] = {
        {"by name", "smb://alex@nas.lan/Media", {{"nas.lan", "192.168.1.20"}}, "smb://alex@192.168.1.20/Media"},
        {"IPv6", "afp://nas.lan/Media", {{"nas.lan", "fe80::20"}}, "afp://[fe80::20]/Media"},
        {"no address remembered", "smb://nas.lan/Media", {{"other.lan", "192.168.1.99"}}, std::nullopt},
        {"address is another name", "smb://nas.lan/Media", {{"nas.lan", "evil.lan"}}, std::nullopt},
        {"address is no text", "smb://nas.lan/Media", {{"nas.lan", 7}}, std::nullopt},
        {"same as the address", "smb://192.168.1.20/Media", {{"192.168.1.20", "192.168.1.20"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        mac.remember({{"/Volumes/Media", c.address}}, c.ips);
        auto share = mac.shares->shareForPath("/Volumes/Media/Film");
        ASSERT_TRUE(share) << c.name;
        EXPECT_EQ(share->fallbackAddress, c.fallback) << c.name;
    }
    // A dictionary of the wrong type costs the fallback but not the share: the one remembered in
    // the last round must still be found, or the dereference below has nothing to read.
    mac.defaults().set(AppSettings::serverIPs, "not a dictionary");
    EXPECT_EQ(mac.shares->shareForPath("/Volumes/Media/Film")->fallbackAddress, std::nullopt);
}

TEST_F(ServerSharesTest, RememberSharesRecordsNetworkMountsAndKeepsSharesRememberedByName)
{
    // The stored server address ties a name to a number. Media is mounted from the very address
    // stored for its server, so it counts as the same share and keeps its name; the address
    // Backups is mounted from differs, so its entry is replaced. Kept isn't mounted and must stay,
    // since an absent volume is the kind that gets connected later.
    mac.remember({{"/Volumes/Media", "smb://alex@nas.lan/Media"}, {"/Volumes/Backups", "smb://nas.lan/Backups"},
                     {"/Volumes/Kept", "afp://nas.lan/Kept"}},
        {{"nas.lan", "192.168.1.20"}});
    // Mounted by the server's address, remembered by its name: stays.
    mac.mountNetwork("/Volumes/Media", "//alex@192.168.1.20/Media", "smbfs");
    // Mounted from another server now: replaced.
    mac.mountNetwork("/Volumes/Backups", "//192.168.1.99/Backups", "smbfs");
    mac.mountNetwork("/Volumes/films", "files.lan:/exports/films", "nfs");
    // Neither this mount of an unlisted type nor the local stick below may enter the dictionary.
    mac.mountNetwork("/Volumes/Odd", "somewhere", "cifs");
    mac.world.volumes().addMount({"/Volumes/Stick", "/dev/disk4s1", true, "msdos"});

    mac.shares->rememberShares();
    EXPECT_EQ(mac.stored(AppSettings::serverShares),
        PlistValue(PlistDict{{"/Volumes/Media", "smb://alex@nas.lan/Media"},
            {"/Volumes/Backups", "smb://192.168.1.99/Backups"}, {"/Volumes/Kept", "afp://nas.lan/Kept"},
            {"/Volumes/films", "nfs://files.lan/exports/films"}}));

    // Counting starts after the first call, whose own write would otherwise be included.
    int writes = 0;
    auto token
        = mac.world.notifications().observe(userDefaultsDidChange, nullptr, [&](const Notification&) { ++writes; });
    mac.shares->rememberShares();
    EXPECT_EQ(writes, 0) << "nothing changed, nothing written";
}

TEST_F(ServerSharesTest, UnreadableDefaultsCountAsEmpty)
{
    // An array and a text stand where dictionaries belong. The registry starts from nothing and
    // overwrites the shares with a proper dictionary; with no readable addresses, the mount is
    // stored under its number.
    mac.defaults().set(AppSettings::serverShares, PlistArray{"smb://nas.lan/Media"});
    mac.defaults().set(AppSettings::serverIPs, "192.168.1.20");
    mac.mountNetwork("/Volumes/Media", "//192.168.1.20/Media", "smbfs");

    mac.shares->rememberShares();
    EXPECT_EQ(
        mac.stored(AppSettings::serverShares), PlistValue(PlistDict{{"/Volumes/Media", "smb://192.168.1.20/Media"}}));
    // The volume has to go first: a mounted one yields no share whatever the defaults hold, and
    // the check below would pass for the wrong reason.
    mac.world.volumes().removeMount("/Volumes/Media");
    mac.defaults().set(AppSettings::serverShares, "smb://nas.lan/Media");
    EXPECT_FALSE(mac.shares->shareForPath("/Volumes/Media/Film"));
}

TEST_F(ServerSharesTest, RefreshStoresChangedAddressesOfNamedServersOnly)
{
    // This server exists but its name no longer resolves, so its look-up fails. A failed look-up
    // must leave the stored address alone, as that is the only way left to reach the server.
    mac.world.network().addServer({"gone.lan", "192.168.1.50", {"Stuff"}, std::nullopt, false});
    mac.world.network().setNameEntry("gone.lan", std::nullopt);
    // One address is out of date, one belongs to the name that won't resolve, and one to a server
    // with nothing mounted, which isn't looked up and must not be dropped.
    mac.remember({}, {{"nas.lan", "192.168.1.2"}, {"gone.lan", "192.168.1.50"}, {"elsewhere.lan", "10.0.0.1"}});
    // The user name is no part of the host, so this mount and the next share a single look-up.
    mac.mountNetwork("/Volumes/Media", "//nas.lan/Media", "smbfs");
    mac.mountNetwork("/Volumes/Backups", "//alex@nas.lan/Backups", "smbfs");
    mac.mountNetwork("/Volumes/Secret", "//192.168.1.30/Secret", "smbfs");
    mac.mountNetwork("/Volumes/Stuff", "//gone.lan/Stuff", "smbfs");

    mac.shares->refreshServerIPs();
    EXPECT_EQ(mac.stored(AppSettings::serverIPs),
        PlistValue(PlistDict{{"nas.lan", "192.168.1.2"}, {"gone.lan", "192.168.1.50"}, {"elsewhere.lan", "10.0.0.1"}}))
        << "look-ups run on their own queue, not inline";
    mac.world.runUntilIdle();
    EXPECT_EQ(mac.stored(AppSettings::serverIPs),
        PlistValue(
            PlistDict{{"nas.lan", "192.168.1.20"}, {"gone.lan", "192.168.1.50"}, {"elsewhere.lan", "10.0.0.1"}}));
    EXPECT_EQ(mac.world.network().lookupCount(), 2u) << "nas.lan once, gone.lan once, the address not at all";
}

TEST_F(ServerSharesTest, StartRemembersNowAndAfterEveryMount)
{
    // Mounted before `start`, so no later mount event can report it: the registry has to read the
    // mount table once by itself.
    mac.mountNetwork("/Volumes/Backups", "//nas.lan/Backups", "smbfs");
    mac.shares->start();
    mac.world.runUntilIdle();
    EXPECT_EQ(
        mac.stored(AppSettings::serverShares), PlistValue(PlistDict{{"/Volumes/Backups", "smb://nas.lan/Backups"}}));
    EXPECT_EQ(mac.stored(AppSettings::serverIPs), PlistValue(PlistDict{{"nas.lan", "192.168.1.20"}}));

    mac.world.network().addServer({"files.lan", "192.168.1.40", {"exports/films"}, std::nullopt, false});
    // Goes to the mount service directly, without the registry, which can therefore learn of the
    // share only from the new volume appearing. The share "exports/films" mounts on its last
    // component, "/Volumes/films".
    EXPECT_EQ(mac.world.networkMounts().mountURLAsync(
                  "nfs://files.lan/exports/films", {}, mac.world.runtime().mainQueue(), nullptr),
        0);
    mac.world.advance(seconds(5));
    EXPECT_EQ(mac.stored(AppSettings::serverShares),
        PlistValue(PlistDict{
            {"/Volumes/Backups", "smb://nas.lan/Backups"}, {"/Volumes/films", "nfs://files.lan/exports/films"}}));
    EXPECT_EQ(mac.stored(AppSettings::serverIPs),
        PlistValue(PlistDict{{"nas.lan", "192.168.1.20"}, {"files.lan", "192.168.1.40"}}));
}

// A connection makes up to three requests: quietly by name, quietly at the fallback address, then
// one that may show the password dialog. That last one goes to the name if it still resolves and
// to the fallback address otherwise. The first success ends the sequence; a failed or cancelled
// dialog request ends it with no URL.
TEST(ServerSharesConnect, EachWayAConnectionEnds)
{
    struct Case {
        const char* name;
        std::function<void(Mac&)> setUp;
        const char* path;
        // Expected mount requests in order; the flag is true for the one that may ask for a
        // password.
        std::vector<Request> requests;
        std::optional<std::string> url;
        // The complete log in order. Success by name adds nothing after "Connecting", while
        // success at the fallback address adds a line of its own.
        std::vector<std::string> log;
    };
    const PlistDict ips{{"nas.lan", "192.168.1.20"}, {"vault.lan", "192.168.1.30"}};
    const Case cases[] = {
        {"quietly by name", [](Mac&) {}, "/Volumes/Media/Film/My Films", {{"smb://nas.lan/Media", false}},
            "file:///Volumes/Media/Film/My%20Films/", {"Connecting smb://nas.lan/Media"}},
        {"by the last known address when the name no longer resolves",
            [](Mac& mac) { mac.world.network().setNameEntry("nas.lan", std::nullopt); }, "/Volumes/Media/Film",
            {{"smb://nas.lan/Media", false}, {"smb://192.168.1.20/Media", false}}, "file:///Volumes/Media/Film/",
            {"Connecting smb://nas.lan/Media", "Couldn't connect smb://nas.lan/Media quietly: 65",
                "Connected by the server's last known IP instead of its name"}},
        {"with the password after both quiet attempts",
            [](Mac& mac) {
                // The answer is in place from the start, yet the two quiet requests still fail,
                // because they may not raise the dialog that would use it.
                mac.world.networkMounts().setAuthenticationAnswer(
                    {AuthenticationAnswer::Kind::enterServerPassword, "", seconds(2)});
            },
            "/Volumes/Secret",
            {{"smb://vault.lan/Secret", false}, {"smb://192.168.1.30/Secret", false}, {"smb://vault.lan/Secret", true}},
            "file:///Volumes/Secret/",
            {"Connecting smb://vault.lan/Secret", "Couldn't connect smb://vault.lan/Secret quietly: 80",
                "Couldn't connect smb://192.168.1.30/Secret quietly: 80"}},
        {"with the password at the last known address when the name no longer resolves",
            [](Mac& mac) {
                // Without the name, the dialog request moves to the fallback address as well. An
                // offline server whose name still resolves is asked by name instead, as the last
                // case shows.
                mac.world.network().setNameEntry("vault.lan", std::nullopt);
                mac.world.networkMounts().setAuthenticationAnswer(
                    {AuthenticationAnswer::Kind::enterServerPassword, "", seconds(2)});
            },
            "/Volumes/Secret/Plans",
            {{"smb://vault.lan/Secret", false}, {"smb://192.168.1.30/Secret", false},
                {"smb://192.168.1.30/Secret", true}},
            "file:///Volumes/Secret/Plans/",
            {"Connecting smb://vault.lan/Secret", "Couldn't connect smb://vault.lan/Secret quietly: 65",
                "Couldn't connect smb://192.168.1.30/Secret quietly: 80",
                "Connected by the server's last known IP instead of its name"}},
        {"cancelled password dialog ends everything",
            [](Mac& mac) {
                // No fourth request may follow a cancel: trying the fallback address next would
                // bring back the dialog the user has just dismissed.
                mac.world.networkMounts().setAuthenticationAnswer({AuthenticationAnswer::Kind::cancel, "", seconds(3)});
            },
            "/Volumes/Secret/Plans",
            {{"smb://vault.lan/Secret", false}, {"smb://192.168.1.30/Secret", false}, {"smb://vault.lan/Secret", true}},
            std::nullopt,
            {"Connecting smb://vault.lan/Secret", "Couldn't connect smb://vault.lan/Secret quietly: 80",
                "Couldn't connect smb://192.168.1.30/Secret quietly: 80",
                "Couldn't connect smb://vault.lan/Secret: 89"}},
        {"wrong password",
            [](Mac& mac) {
                // One wrong entry ends the connection too, after a single dialog request. The log
                // tells it from a cancel by the status, 80 here against 89 there.
                mac.world.networkMounts().setAuthenticationAnswer(
                    {AuthenticationAnswer::Kind::enterPassword, "nope", seconds(1)});
            },
            "/Volumes/Secret",
            {{"smb://vault.lan/Secret", false}, {"smb://192.168.1.30/Secret", false}, {"smb://vault.lan/Secret", true}},
            std::nullopt,
            {"Connecting smb://vault.lan/Secret", "Couldn't connect smb://vault.lan/Secret quietly: 80",
                "Couldn't connect smb://192.168.1.30/Secret quietly: 80",
                "Couldn't connect smb://vault.lan/Secret: 80"}},
        {"offline server", [](Mac& mac) { mac.world.network().setServerOffline("nas.lan", true); }, "/Volumes/Backups",
            {{"smb://nas.lan/Backups", false}, {"smb://192.168.1.20/Backups", false}, {"smb://nas.lan/Backups", true}},
            std::nullopt,
            {"Connecting smb://nas.lan/Backups", "Couldn't connect smb://nas.lan/Backups quietly: 65",
                "Couldn't connect smb://192.168.1.20/Backups quietly: 65",
                "Couldn't connect smb://nas.lan/Backups: 65"}},
    };
    for (const auto& c : cases) {
        // Requests and log lines pile up in a Mac and are compared whole, so the cases can't share
        // one.
        Mac mac;
        // The addresses stay stored even where a case removes the name from the network; the
        // fallback request is built from them.
        mac.remember({{"/Volumes/Media", "smb://nas.lan/Media"}, {"/Volumes/Backups", "smb://nas.lan/Backups"},
                         {"/Volumes/Secret", "smb://vault.lan/Secret"}},
            ips);
        c.setUp(mac);
        auto outcome = mac.connect(c.path);
        EXPECT_TRUE(outcome->isCompleted) << c.name;
        EXPECT_EQ(outcome->url, c.url) << c.name;
        EXPECT_EQ(mac.world.networkMounts().requests(), c.requests) << c.name;
        EXPECT_EQ(mac.logLines(), c.log) << c.name;
    }
}

TEST_F(ServerSharesTest, ASuccessfulConnectionIsRememberedAndNavigatesBelowWhereTheShareMounted)
{
    mac.remember({{"/Volumes/Media", "smb://nas.lan/Media"}}, {{"nas.lan", "192.168.1.20"}});
    // A local volume takes the name (the startup disk ignores case), so the share mounts on "Media-1".
    mac.world.volumes().addMount({"/Volumes/MEDIA", "/dev/disk4s1", true, "msdos"});

    // The result follows the mount point that was really used: the part of the path below the
    // remembered volume, "Film", is put under "/Volumes/Media-1".
    auto outcome = mac.connect("/Volumes/Media/Film");
    EXPECT_EQ(outcome->url, "file:///Volumes/Media-1/Film/");
    // The new mount point gets an entry beside the old one, with the same address. The old one
    // stays because nothing from the network is mounted there to replace it.
    EXPECT_EQ(mac.stored(AppSettings::serverShares),
        PlistValue(PlistDict{{"/Volumes/Media", "smb://nas.lan/Media"}, {"/Volumes/Media-1", "smb://nas.lan/Media"}}));
}

TEST_F(ServerSharesTest, AShareMountedAlreadyIsFoundInTheMountTable)
{
    // The share is mounted (elsewhere) already: the request ends without mount points.
    mac.mountNetwork("/Volumes/Elsewhere", "//nas.lan/Media", "smbfs");
    // Without mount points from the request, the registry matches the share's address against the
    // mounted volumes. The one on "/Volumes/Elsewhere" has the same source, so "Film" is put below
    // that.
    auto outcome = mac.start({"/Volumes/Media", "smb://nas.lan/Media", std::nullopt}, "/Volumes/Media/Film");
    mac.world.advance(seconds(30));
    EXPECT_EQ(outcome->url, "file:///Volumes/Elsewhere/Film/");
    // An end without mount points is no failure, so it mustn't set off the dialog request.
    EXPECT_EQ(mac.world.networkMounts().requests().size(), 1u);
}

TEST_F(ServerSharesTest, TheCompletionURLNeverLeavesTheMountedShare)
{
    mac.world.network().addServer({"files.lan", "192.168.1.40", {"Media"}, std::nullopt, false});
    const Share share{"/Volumes/Media", "smb://files.lan/Media", std::nullopt};
    // The path resolves to "/etc", outside the share, so the completion gets the root of the
    // mounted share instead. `shareForPath` would refuse such a path, which is why the share is
    // made by hand.
    auto outcome = mac.start(share, "/Volumes/Media/Film/../../../etc");
    mac.world.advance(seconds(30));
    EXPECT_EQ(outcome->url, "file:///Volumes/Media/");
}

TEST_F(ServerSharesTest, ASecondConnectionToTheSameShareDoesNothingWhileTheFirstRuns)
{
    mac.remember({{"/Volumes/Media", "smb://nas.lan/Media"}, {"/Volumes/Backups", "smb://nas.lan/Backups"}});
    auto media = *mac.shares->shareForPath("/Volumes/Media/Film");
    auto first = mac.start(media, "/Volumes/Media/Film");
    // A different folder on the same share: what counts as busy is the share, not the path.
    auto second = mac.start(media, "/Volumes/Media/Music");
    auto other = mac.start(*mac.shares->shareForPath("/Volumes/Backups"), "/Volumes/Backups");
    mac.world.advance(seconds(30));

    EXPECT_EQ(first->url, "file:///Volumes/Media/Film/");
    // The second call is dropped, not queued: its completion doesn't run even once the first
    // connection has ended.
    EXPECT_FALSE(second->isCompleted);
    EXPECT_EQ(other->url, "file:///Volumes/Backups/") << "other shares connect meanwhile";
    EXPECT_EQ(mac.world.networkMounts().requests(),
        (std::vector<Request>{{"smb://nas.lan/Media", false}, {"smb://nas.lan/Backups", false}}));
}

TEST_F(ServerSharesTest, AnEndedConnectionMayStartAgain)
{
    mac.world.networkMounts().setAuthenticationAnswer({AuthenticationAnswer::Kind::cancel, "", seconds(1)});
    const Share secret{"/Volumes/Secret", "smb://vault.lan/Secret", std::nullopt};
    auto cancelled = mac.start(secret, "/Volumes/Secret");
    mac.world.advance(seconds(30));
    // If the first connection were still running, the second start would be ignored and the checks
    // below would say nothing about starting again.
    ASSERT_TRUE(cancelled->isCompleted);
    EXPECT_EQ(cancelled->url, std::nullopt);

    mac.world.networkMounts().setAuthenticationAnswer(
        {AuthenticationAnswer::Kind::enterServerPassword, "", seconds(1)});
    auto again = mac.start(secret, "/Volumes/Secret");
    mac.world.advance(seconds(30));
    EXPECT_EQ(again->url, "file:///Volumes/Secret/");
    // One prompt for each run, as the quiet request before it raises none.
    EXPECT_EQ(mac.world.networkMounts().authenticationPromptCount(), 2);
}

/// Refuses every mount request, as the system does when it cannot make one.
class RefusingMounts final : public NetworkMounts {
public:
    // Reports the refusal through the return value alone and drops the completion, so a caller
    // that waited for it to free the share would leave that share busy for good.
    int mountURLAsync(const std::string&, const PlistDict&, Queue&, MountCompletion) override
    {
        ++attempts;
        return mountStatus::invalidRequest;
    }
    int attempts = 0;
};

TEST_F(ServerSharesTest, ARefusedRequestOnlyLogsAndFreesTheShare)
{
    RefusingMounts refusing;
    auto ports = ServerShares::portsOf(mac.world.platform());
    // Only the mount service is swapped; the other ports still lead to the simulated world, so
    // logging works as before. The registry takes its ports when constructed, hence the new one.
    ports.networkMounts = &refusing;
    mac.shares = std::make_unique<ServerShares>(ports);
    const Share media{"/Volumes/Media", "smb://nas.lan/Media", "smb://192.168.1.20/Media"};

    auto first = mac.start(media, "/Volumes/Media");
    // No virtual time passes between the two calls, so this one reaches the mount service only if
    // the refusal freed the share within the first call.
    auto second = mac.start(media, "/Volumes/Media");
    mac.world.advance(seconds(30));
    EXPECT_FALSE(first->isCompleted) << "no completion: nothing was tried";
    EXPECT_FALSE(second->isCompleted);
    EXPECT_EQ(refusing.attempts, 2) << "neither the fallback nor a second pass is tried, but the share is free again";
    EXPECT_EQ(mac.logLines(),
        (std::vector<std::string>{"Connecting smb://nas.lan/Media", "Couldn't start connecting: 22",
            "Connecting smb://nas.lan/Media", "Couldn't start connecting: 22"}));
}

TEST_F(ServerSharesTest, AnAddressThatNamesNoShareEndsWithNothing)
{
    // Unlike a refused request, this does complete, with no URL: the address is ruled out before
    // any mount is asked for.
    auto outcome = mac.start({"/Volumes/Files", "file:///etc", std::nullopt}, "/Volumes/Files");
    mac.world.advance(seconds(30));
    EXPECT_TRUE(outcome->isCompleted);
    EXPECT_EQ(outcome->url, std::nullopt);
    EXPECT_TRUE(mac.world.networkMounts().requests().empty());
}

TEST_F(ServerSharesTest, WorkLeftWhenTheRegistryIsGoneDoesNothing)
{
    mac.world.network().setNameEntry("vault.lan", std::nullopt);
    // The 2 second look-up leaves a gap between the quiet requests and the dialog request in which
    // the registry can be destroyed.
    mac.world.network().setLookupLatency(mac.world.runtime().clock(), seconds(2));
    // With this answer a dialog request would succeed, so a missing completion can't be put down
    // to the password.
    mac.world.networkMounts().setAuthenticationAnswer(
        {AuthenticationAnswer::Kind::enterServerPassword, "", seconds(1)});
    auto outcome
        = mac.start({"/Volumes/Secret", "smb://vault.lan/Secret", "smb://192.168.1.30/Secret"}, "/Volumes/Secret");
    mac.world.advance(seconds(0.6)); // the quiet pass has ended; the name is being looked up
    mac.shares.reset();
    mac.world.advance(seconds(30));
    EXPECT_FALSE(outcome->isCompleted);
    // The two quiet requests were made before the registry went. A third would mean that the
    // look-up's result, arriving later, still carried the connection on.
    EXPECT_EQ(mac.world.networkMounts().requests().size(), 2u);
}

} // namespace
} // namespace quarrow
