// Xlib's macros (None, Bool, Status) would break GoogleTest's own names: GoogleTest comes first.
// clang-format off
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

#include <algorithm>
#include <filesystem>

#include "DesktopSession.h"
#include "capture/ClickRouter.h"
#include "capture/MiddleClickTap.h"
#include "context/AXRead.h"
#include "host/RealSystemInfo.h"
#include "host/RealUuid.h"
#include "host/RealVolumes.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/DBusFileManager.h"
#include "host/linux/X11EventTaps.h"
#include "host/linux/X11InputState.h"
#include "host/linux/X11Screens.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "linux/LinuxStrategy.h"
#include "panel/HeadlessPanel.h"
#include "platform/Localization.h"
#include "platform/Platform.h"
#include "settings/AppSettings.h"
#include "storage/HostFiles.h"
#include "support/MemoryFavoritesStore.h"
#include "support/StandIns.h"
#include "values/FileURL.h"

namespace quarrow::test {
namespace {

/// Context menus that never show: the tests here open none.
class NoContextMenus final : public ContextMenus {
public:
    // Reports the menu closed before returning, so a caller that waits for the closing is not left
    // waiting.
    void popUp(Menu, const InputEvent&, std::function<void()> onClosed) override { onClosed(); }
    void cancelTracking() override { }
    bool isShowing() const override { return false; }
};

// Fills in the file manager on a copy and returns it, so that a member initializer can build the
// whole platform in one expression.
Platform withFileManager(Platform platform, FileManagerService* fileManager)
{
    platform.fileManager = fileManager;
    return platform;
}

/** The program's click path on a real X11 desktop: the X11 taps, the program's middle-click tap, the click router
    with the Linux strategy, a headless panel and one favorite folder (with a hostile name). Clicks come from a
    connection of the "user" through XTest, as hardware would make them. */
class LinuxRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(user && ax && taps && fileManager);
        session.logs.addSink(log);
        session.logs.setShowsPrivate(true);
        // The settings and the favorite are in place before the tap starts, so the first click
        // already meets them.
        defaults.set(AppSettings::middleClick, PlistValue(true));
        defaults.set(AppSettings::worksInFinder, PlistValue(true));
        defaults.set(AppSettings::worksInDialogs, PlistValue(true));
        defaults.set(AppSettings::worksOnDesktop, PlistValue(true));
        // The pick needs a folder that exists. Its parent was made by `start`, so one level is
        // enough.
        std::filesystem::create_directory(target);
        // The only favorite, which is why the tests can pick the panel's first row and expect this
        // folder.
        store.save({FavoriteEntry::folder(Favorite{"f-target", target, std::nullopt, std::nullopt, std::nullopt})});
        ASSERT_TRUE(tap.start());
        // A successful start does not yet mean the tap sees events. A click sent before it is
        // installed could pass it by.
        ASSERT_TRUE(session.waitUntil([&] { return taps->isInstalled(); }));
    }

    void middleClick(Point where)
    {
        // Button events carry no position and happen where the pointer is, so the motion goes
        // first. Screen -1 means the one the pointer is on, and fractions are cut: 614.4 becomes
        // 614.
        XTestFakeMotionEvent(user->display(), -1, int(where.x), int(where.y), CurrentTime);
        XTestFakeButtonEvent(user->display(), 2, True, CurrentTime);
        XTestFakeButtonEvent(user->display(), 2, False, CurrentTime);
        // Xlib buffers requests; without the flush the click could stay in this process while the
        // test waits for its effect.
        XFlush(user->display());
    }

    // The order of the members matters: each is built from ones above it, from the session through
    // the platform and the strategy to the router and the tap. Destruction runs backwards, so the
    // tap goes before the router its callback calls.
    DesktopSession session;
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
    std::unique_ptr<X11Connection> user = X11Connection::open();
    std::unique_ptr<AtspiAccessibility> ax = AtspiAccessibility::open(*session.x11);
    std::unique_ptr<X11EventTaps> taps = X11EventTaps::open(session.runtime, session.logs);
    DictDefaults defaults;
    SilentNotifications notifications;
    BaseLocalizer localizer;
    std::unique_ptr<SystemInfo> system = makeRealSystemInfo();
    std::unique_ptr<Volumes> volumes = makeRealVolumes();
    std::unique_ptr<UuidGenerator> uuids = makeRealUuidGenerator();
    X11InputState input{*session.x11};
    X11Screens screens{*session.x11};
    X11WindowList windowList{*session.x11};
    X11Workspace workspace{*session.x11};
    HostFiles files;
    std::unique_ptr<DBusFileManager> fileManager = DBusFileManager::open(session.logs);
    Platform platform = withFileManager({session.runtime, defaults, notifications, localizer, session.logs, *system,
                                            *volumes, *uuids, *ax, *taps, input, screens, windowList, workspace, files},
        fileManager.get());
    LinuxStrategy strategy{LinuxStrategy::portsOf(platform)};
    ScratchFolder start{"Router start"};
    std::string target = start.path() + "/-n it's \"quoted\" (1)";
    /// A Qt file dialog's File name field cannot carry a double quote.
    std::string targetWithoutDoubleQuote = start.path() + "/-n it's (1) line\nbreak";
    MemoryFavoritesStore store;
    HeadlessPanel panel;
    NoContextMenus menus;
    ClickRouter router{
        {ClickRouter::portsOf(platform), strategy.detector(), store, panel, strategy.navigator(), menus, nullptr}};
    // Each event the tap hands on goes to the router, and the router's answer goes back to the
    // tap. The callback holds `this`, so the fixture has to stay in place while the tap exists.
    MiddleClickTap tap{*taps, session.logs, session.runtime,
        [this](EventType type, InputEvent& event) { return router.handle(type, event); }};
};

TEST_F(LinuxRouterTest, AMiddleClickInThunarOpensThePanelAndThePickMovesThatWindow)
{
    LaunchedApp thunar({"thunar", start.path()});
    auto window = session.waitForWindow(thunar.pid());
    ASSERT_TRUE(window);
    auto client = session.x11->rootRect(*window);
    ASSERT_TRUE(client);
    const Point inFiles = session.x11->toGlobal(client->minX() + client->size.width * 0.6, client->midY());
    // The window answers over accessibility once it has joined the bus; until then a click is not ours.
    ASSERT_TRUE(session.waitUntil(
        [&] { return strategy.detector().detect(inFiles).context == ClickContext::fileManagerWindow; }));

    middleClick(inFiles);
    // The click reaches the router through the taps' callbacks, which run on the main loop, so the
    // panel can only open during this wait.
    ASSERT_TRUE(session.waitUntil([&] { return panel.isShowingAny(); }))
        << testing::PrintToString(log->messages("Router"));
    EXPECT_TRUE(log->contains("Middle-click → file manager window | folder: " + start.path(), "Router"))
        << testing::PrintToString(log->messages("Router"));
    // front() below is valid only when there is a row.
    ASSERT_FALSE(panel.rootView().rows.empty());
    ASSERT_TRUE(panel.pickRow(panel.rootView().rows.front().title));

    // The location bar is read only after the navigator has logged the move; an earlier read could
    // still find the start folder.
    ASSERT_TRUE(session.waitUntil([&] { return log->contains("Thunar: moved to the folder", "Navigate"); }))
        << testing::PrintToString(log->messages());
    // The result is read back from the application itself, independently of what the router and
    // navigator claim in the log.
    auto application = ax->application(thunar.pid());
    auto front = AXRead::element(*ax, application, "AXFocusedWindow");
    ASSERT_TRUE(front);
    auto bar = LinuxDetector::locationBar(strategy.detectorPorts(), *front);
    ASSERT_TRUE(bar);
    // The whole path is compared, so any quote, space or parenthesis changed on the way to the
    // window fails the test.
    EXPECT_EQ(FileURL::withoutTrailingSlash(AXRead::text(*ax, *bar, "AXValue").value_or("")), target);
}

// Qt's own file dialog is a program of the tests, built where Qt is.
#ifdef QT_FILE_DIALOG
TEST_F(LinuxRouterTest, AMiddleClickInAQtFileDialogOpensThePanelAndThePickMovesThatDialog)
{
    // SetUp made only `target`, whose double quotes this dialog cannot take, so this test needs a
    // folder of its own.
    std::filesystem::create_directory(targetWithoutDoubleQuote);
    // The pick below takes the first row, so this folder has to be the favorite the store holds.
    store.save(
        {FavoriteEntry::folder(Favorite{"f-qt", targetWithoutDoubleQuote, std::nullopt, std::nullopt, std::nullopt})});
    LaunchedApp dialog({QT_FILE_DIALOG, start.path()});
    auto window = session.waitForWindow(dialog.pid());
    ASSERT_TRUE(window);
    auto client = session.x11->rootRect(*window);
    ASSERT_TRUE(client);
    // Inside the list of files, left of its middle: the dialog's sidebar lies further left.
    const Point inFiles = session.x11->toGlobal(client->minX() + client->size.width * 0.45, client->midY());
    ASSERT_TRUE(
        session.waitUntil([&] { return strategy.detector().detect(inFiles).context == ClickContext::fileDialog; }));

    middleClick(inFiles);
    ASSERT_TRUE(session.waitUntil([&] { return panel.isShowingAny(); }))
        << testing::PrintToString(log->messages("Router"));
    EXPECT_TRUE(log->contains("Middle-click → Open/Save dialog | folder: " + start.path(), "Router"))
        << testing::PrintToString(log->messages("Router"));
    ASSERT_FALSE(panel.rootView().rows.empty());
    ASSERT_TRUE(panel.pickRow(panel.rootView().rows.front().title));

    ASSERT_TRUE(session.waitUntil([&] { return log->contains("Qt file dialog: moved to the folder", "Navigate"); }))
        << testing::PrintToString(log->messages());
    auto application = ax->application(dialog.pid());
    auto front = AXRead::element(*ax, application, "AXFocusedWindow");
    ASSERT_TRUE(front);
    // This dialog is checked through its own fields rather than a location bar: the folder it
    // shows is read from the look-in field.
    auto fields = LinuxDetector::qtDialogFields(strategy.detectorPorts(), *front);
    ASSERT_TRUE(fields);
    // The expected path contains a line break, so a field that dropped it or showed a space
    // instead would fail here.
    EXPECT_EQ(LinuxDetector::qtLookInPath(strategy.detectorPorts(), *fields), targetWithoutDoubleQuote);
}
#endif

TEST_F(LinuxRouterTest, AMiddleClickOnTheRootWindowOpensThePanelAndThePickOpensAThunarWindowThere)
{
    // Started before the click so that the pick's request finds this process as the service. The
    // value must live to the end of the test, since letting it go ends Thunar.
    auto thunar = session.startThunarService();
    // The click has to land where no window lies, or the router would not log it as the desktop.
    middleClick({1279, 799});
    ASSERT_TRUE(session.waitUntil([&] { return panel.isShowingAny(); }))
        << testing::PrintToString(log->messages("Router"));
    EXPECT_TRUE(log->contains("Middle-click → desktop", "Router")) << testing::PrintToString(log->messages("Router"));
    ASSERT_TRUE(panel.pickRow(panel.rootView().rows.front().title));

    // The window, its focus and its location bar appear one after another. Whatever is still
    // missing makes this look answer false, and the next one starts again from the window list.
    EXPECT_TRUE(session.waitUntil(
        [&] {
            for (const auto& shown : windowList.onScreenWindows().value_or(std::vector<WindowInfo>{})) {
                // A window without a known owner compares unequal too, so the dereference below
                // always has a value.
                if (shown.ownerPid != thunar->pid())
                    continue;
                auto front = AXRead::element(*ax, ax->application(*shown.ownerPid), "AXFocusedWindow");
                // The bar is looked up only when there is a front window to search; otherwise it
                // counts as absent.
                auto bar = front ? LinuxDetector::locationBar(strategy.detectorPorts(), *front) : std::nullopt;
                if (bar && FileURL::withoutTrailingSlash(AXRead::text(*ax, *bar, "AXValue").value_or("")) == target)
                    return true;
            }
            return false;
        },
        seconds(30)))
        << testing::PrintToString(log->messages());
}

TEST_F(LinuxRouterTest, AMiddleClickOnAWindowThatIsNotAFileWindowReachesItUnchanged)
{
    // The window is made on the session's own connection, so its events are read from this same
    // display further down.
    Display* display = session.x11->display();
    auto plain = XCreateSimpleWindow(display, session.x11->root(), 100, 100, 400, 300, 0, 0, 0xFFFFFF);
    XStoreName(display, plain, "Not a file window");
    // Selected before the window is mapped, so that it is ready for button events from the moment
    // it can be clicked.
    XSelectInput(display, plain, ButtonPressMask | ButtonReleaseMask);
    XMapWindow(display, plain);
    XFlush(display);
    // Managed (framed and placed by the window manager) before its place is read.
    ASSERT_TRUE(session.waitUntil([&] {
        // The window manager keeps this list of the windows it manages; a missing list just means
        // another look. Being listed does not yet mean being visible, hence the second condition.
        auto clients = session.x11->numbers(session.x11->root(), "_NET_CLIENT_LIST");
        return clients && std::find(clients->begin(), clients->end(), plain) != clients->end()
            && session.x11->isViewable(plain);
    }));
    auto frame = session.x11->rootRect(plain);
    ASSERT_TRUE(frame);
    // Listed where it is: until then the point is bare desktop to the detector, and a click there opens the panel.
    const Point inPlain{frame->minX() + 120, frame->minY() + 80};
    ASSERT_TRUE(session.waitUntil([&] {
        auto under = windowList.windowAt(session.x11->toGlobal(inPlain.x, inPlain.y));
        return under && under->number == plain;
    }));

    middleClick(inPlain);
    std::vector<XEvent> received;
    ASSERT_TRUE(session.waitUntil([&] {
        // XPending does not block, and XNextEvent is called only when an event is waiting, so the
        // main loop keeps running and the taps can let the click through.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // The queue holds the events of the whole connection. Those for other windows or of
            // other types are taken off and dropped.
            if (event.xany.window == plain && (event.type == ButtonPress || event.type == ButtonRelease))
                received.push_back(event);
        }
        // Exactly one press and one release: if either were held back, the count would stay below
        // two and the wait would run out.
        return received.size() == 2;
    })) << testing::PrintToString(log->messages("Router"));
    EXPECT_EQ(received[0].type, ButtonPress);
    EXPECT_EQ(received[0].xbutton.button, 2u);
    // Event coordinates count from the window's corner. With the client area at (104, 130) the
    // click goes to (224, 210) and must arrive as (120, 80).
    EXPECT_EQ(received[0].xbutton.x, 120);
    EXPECT_EQ(received[0].xbutton.y, 80);
    EXPECT_EQ(received[1].type, ButtonRelease);
    EXPECT_FALSE(panel.isShowingAny());
    // The log line proves that the router saw the click and let it go, rather than the click
    // having missed the tap altogether.
    EXPECT_TRUE(log->contains("Middle-click → other", "Router")) << testing::PrintToString(log->messages("Router"));
    // Nothing in the fixture owns this window, so the test removes it itself, and the flush sends
    // the request.
    XDestroyWindow(display, plain);
    XFlush(display);
}

} // namespace
} // namespace quarrow::test
