/*
 * Checks against real applications that picking a place moves a Thunar window or leaves it alone,
 * and that mounts through GIO end with the right status. The fixture builds the chain in SetUp:
 * accessibility, workspace and folder information go into the ports, the detector reads windows
 * through those, and the navigator takes the same ports with the taps and the mounts. The
 * navigation tests start an application on a scratch folder, detect its window, hand that result
 * to the navigator and judge by the captured log, for Thunar also by the location bar. The mount
 * test calls the mounts directly.
 */
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <glib.h>
#include <gtest/gtest.h>

#include "DesktopSession.h"
#include "context/AXRead.h"
#include "folders/FolderInfoContext.h"
#include "host/RealSystemInfo.h"
#include "host/RealVolumes.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/GioNetworkMounts.h"
#include "host/linux/X11EventTaps.h"
#include "host/linux/X11Workspace.h"
#include "linux/LinuxDetector.h"
#include "linux/LinuxNavigator.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/StandIns.h"
#include "values/FileURL.h"

namespace quarrow::test {
namespace {

/// A tar archive holding one folder with one file: something GVFS mounts without a server.
void writeTar(const std::filesystem::path& file)
{
    // Builds one 512-byte ustar header. Numbers are octal text in fixed fields, and bytes not
    // written stay zero, which also ends the name; the name must fit in the 100 bytes before the
    // mode.
    auto header = [](const std::string& name, char type, std::size_t size) {
        std::array<char, 512> block{};
        std::memcpy(block.data(), name.data(), name.size());
        std::snprintf(block.data() + 100, 8, "%07o", type == '5' ? 0755 : 0644);
        std::snprintf(block.data() + 108, 8, "%07o", 0);
        std::snprintf(block.data() + 116, 8, "%07o", 0);
        // Eleven digits and the terminating null fill the 12 bytes: a size of 7 becomes
        // 00000000007.
        std::snprintf(block.data() + 124, 12, "%011zo", size);
        std::snprintf(block.data() + 136, 12, "%011o", 0);
        block[156] = type;
        // Six bytes take in the string's terminating null, which is part of the magic; the version
        // after it has none.
        std::memcpy(block.data() + 257, "ustar", 6);
        std::memcpy(block.data() + 263, "00", 2);
        // The checksum counts its own eight bytes as spaces, so they are filled in before the sum,
        // and after every other field is set.
        std::memset(block.data() + 148, ' ', 8);
        unsigned sum = 0;
        for (char c : block)
            sum += static_cast<unsigned char>(c);
        // Six digits and a null replace the first seven spaces; the eighth stays, as the format
        // has it.
        std::snprintf(block.data() + 148, 8, "%06o", sum);
        return block;
    };
    std::ofstream out(file, std::ios::binary);
    const std::string content = "inside\n";
    // The folder's size is 0, so the file's header follows it directly. The file's 7 bytes come
    // after both headers, padded to a full block.
    for (const auto& block : {header("folder/", '5', 0), header("folder/file.txt", '0', content.size())})
        out.write(block.data(), block.size());
    std::array<char, 512> data{};
    std::memcpy(data.data(), content.data(), content.size());
    out.write(data.data(), data.size());
    // Two zero blocks mark the end of the archive.
    const std::array<char, 1024> end{};
    out.write(end.data(), end.size());
}

/// The locations of places and the mounts behind servers, against GVFS and real applications.
class LinuxPlacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.logs.addSink(log);
        session.logs.setShowsPrivate(true);
        ax = AtspiAccessibility::open(*session.x11);
        // A fatal failure in SetUp keeps the test body from running, so the tests dereference
        // these pointers without checking.
        ASSERT_TRUE(ax);
        taps = X11EventTaps::open(session.runtime, session.logs);
        ASSERT_TRUE(taps);
        workspace = std::make_unique<X11Workspace>(*session.x11);
        folderInfo = std::make_unique<FolderInfoContext>(*system, *volumes, localizer, session.runtime.makeLock());
        systemWide = std::make_unique<SystemWideElement>(*ax, session.runtime);
        // Comes after the four objects it dereferences have been made.
        ports = std::make_unique<Detection::Ports>(
            Detection::Ports{*ax, *workspace, nullptr, *folderInfo, session.logs, *systemWide});
        detector = std::make_unique<LinuxDetector::Reader>(*ports);
        navigator = std::make_unique<LinuxNavigator>(*ports, *taps, session.runtime.clock(),
            LinuxPlaces(mounts, session.runtime.globalQueue(QueuePriority::utility)));
    }

    /// What a click in the middle of the application's window detects, once the window answers for its kind.
    Detection::Result detectInWindowOf(std::int32_t pid, ClickContext expected)
    {
        // On a timeout this is the last answer. The expectation records a mismatch but does not
        // stop the test, so callers assert the window's kind before they use it.
        auto result = session.detectInWindowOf(*detector, pid, expected);
        EXPECT_EQ(result.context, expected) << result.details;
        return result;
    }

    // Needs a result that has a window. A missing bar or value gives an empty string, which fails
    // the caller's comparison instead of ending the test.
    std::string thunarLocation(const Detection::Result& window)
    {
        auto bar = LinuxDetector::locationBar(*ports, *window.window);
        return bar ? AXRead::text(*ax, *bar, "AXValue").value_or("") : "";
    }

    struct Mounted {
        bool isDone = false;
        int status = -1;
        bool onMainQueue = false;
    };

    /// Mounts `url`, completing on the main queue, and waits for the completion.
    Mounted mount(const std::string& url)
    {
        Mounted mounted;
        // The return value only tells whether the request was accepted; the outcome arrives in the
        // completion, which fills `mounted` while the main loop runs below.
        const int started = mounts.mountURLAsync(
            url, {{mountOption::ui, mountOption::noUI}}, session.runtime.mainQueue(), [&](int status, auto) {
                mounted = {true, status, session.runtime.isMainThread()};
            });
        EXPECT_EQ(started, mountStatus::success);
        // Five seconds beyond the mount's own limit, so that a mount that times out can still
        // report its status.
        EXPECT_TRUE(session.waitUntil([&] { return mounted.isDone; }, GioNetworkMounts::mountLimit + seconds(5)));
        return mounted;
    }

    // Members are built in this order and destroyed in reverse: `mounts` uses the session and the
    // notifications, so both must stand above it.
    DesktopSession session;
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
    std::unique_ptr<SystemInfo> system = makeRealSystemInfo();
    std::unique_ptr<Volumes> volumes = makeRealVolumes();
    BaseLocalizer localizer;
    SilentNotifications notifications;
    GioNetworkMounts mounts{session.runtime, notifications, session.logs};
    std::unique_ptr<AtspiAccessibility> ax;
    std::unique_ptr<X11EventTaps> taps;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<FolderInfoContext> folderInfo;
    std::unique_ptr<SystemWideElement> systemWide;
    std::unique_ptr<Detection::Ports> ports;
    std::unique_ptr<LinuxDetector::Reader> detector;
    std::unique_ptr<LinuxNavigator> navigator;
};

TEST_F(LinuxPlacesTest, AThunarWindowShowsEachPlaceWithALocationAndIsLeftAloneForAServerThatFails)
{
    ScratchFolder start("Places start");
    LaunchedApp thunar({"thunar", start.path()});
    auto result = detectInWindowOf(thunar.pid(), ClickContext::fileManagerWindow);
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::thunar) << result.details;

    for (const auto& place : {Place::recents(), Place::network(), Place::computer()}) {
        // Without this, the line logged for the previous place would satisfy the check.
        log->clear();
        navigator->navigateToPlace(place, result);
        EXPECT_TRUE(log->contains("Thunar: moved to the folder", "Navigate"))
            << testing::PrintToString(log->messages());
        EXPECT_EQ(thunarLocation(result), LinuxPlaces::locationURI(place));
    }

    // Nothing answers SMB here: the mount fails at once, without a prompt, and the window stays where it is.
    navigator->navigateToFolder(FileURL::fromPath(start.path(), true), result);
    // The loop left the window at the computer place. It is back in the start folder now, so
    // staying there can be told apart from the earlier moves.
    log->clear();
    navigator->navigateToPlace(Place::server("127.0.0.1"), result);
    EXPECT_TRUE(log->contains("The server could not be connected to (65); left alone", "Navigate"))
        << testing::PrintToString(log->messages());
    EXPECT_EQ(FileURL::withoutTrailingSlash(thunarLocation(result)), start.path());

    log->clear();
    navigator->navigateToPlace(Place::airDrop(), result);
    EXPECT_TRUE(log->contains("That place has no location on this desktop; left alone", "Navigate"));
    EXPECT_EQ(FileURL::withoutTrailingSlash(thunarLocation(result)), start.path());
}

TEST_F(LinuxPlacesTest, AGtkFileChooserIsLeftAloneForAPlace)
{
    ScratchFolder start("Chooser places");
    // The trailing slash makes zenity open inside the folder rather than select it in its parent.
    LaunchedApp zenity({"zenity", "--file-selection", "--filename=" + start.path() + "/"});
    auto result = detectInWindowOf(zenity.pid(), ClickContext::fileDialog);
    ASSERT_EQ(LinuxDetector::kindOf(result), LinuxDetector::WindowKind::gtkFileChooser) << result.details;

    navigator->navigateToPlace(Place::recents(), result);
    const auto lines = log->messages("Navigate");
    // Stops the test when there is no line, because front() below needs one.
    ASSERT_EQ(lines.size(), 1u) << "the chooser is not driven: " << testing::PrintToString(lines);
    EXPECT_TRUE(lines.front().starts_with("Places cannot be shown in a")) << lines.front();
}

TEST_F(LinuxPlacesTest, GioMountsWhatGvfsCanReachAndRefusesWhatItCannot)
{
    ScratchFolder folder("Archive");
    const auto archive = folder.path() + "/share.tar";
    writeTar(archive);
    // GVFS names an archive's mount by its file's URI, escaped as a host and then once more as URI text.
    char* host = g_uri_escape_string(FileURL::fromPath(archive, false).c_str(), nullptr, FALSE);
    // A slash in the path becomes %2F in the first pass and %252F in this one.
    char* escaped = g_uri_escape_string(host, nullptr, FALSE);
    const std::string url = "archive://" + std::string(escaped) + "/";
    g_free(escaped);
    g_free(host);

    // Refused before anything starts: no completion comes, not even after a later request's.
    bool called = false;
    // `called` is checked at the very end, after three mounts have run the main loop, which gives
    // a stray completion time to show itself.
    auto never = [&](int, std::vector<std::string>) { called = true; };
    EXPECT_EQ(mounts.mountURLAsync("nosuchscheme://host/", {}, session.runtime.mainQueue(), never),
        mountStatus::notSupported);
    EXPECT_EQ(
        mounts.mountURLAsync("no URL at all", {}, session.runtime.mainQueue(), never), mountStatus::invalidRequest);

    auto first = mount(url);
    EXPECT_EQ(first.status, mountStatus::success) << testing::PrintToString(log->messages());
    EXPECT_TRUE(first.onMainQueue);
    // A repeated mount is still accepted and completes like the first; only its status differs.
    EXPECT_EQ(mount(url).status, mountStatus::alreadyMounted);

    // Nothing listens for SMB on this machine: refused at once, never a prompt.
    EXPECT_EQ(mount("smb://127.0.0.1/").status, mountStatus::hostUnreachable);
    EXPECT_FALSE(called);
}

} // namespace
} // namespace quarrow::test
