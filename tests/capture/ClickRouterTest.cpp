/*
 * Feeds simulated mouse and key events to a click router and checks which of them open, move or
 * close the favorites panel and which still reach the window below. An event posted to the world
 * goes through the tap into the router, which may hold it while it finds out what was clicked,
 * then show the panel or post the held events again under its own marker. Time is simulated, so a
 * test posts input, runs the world until idle or advances it by set seconds, and then reads the
 * outcome from the panel, the log sink, the navigator and the events each window received.
 * Settings, log lines and undelivered reads last for a whole test, so looped cases must clear what
 * would mislead the next one.
 */
#include "capture/ClickRouter.h"

#include "capture/MiddleClickTap.h"
#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "panel/HeadlessPanel.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "runtime/SimRuntime.h"
#include "settings/AppSettings.h"
#include "sim/Browser.h"
#include "sim/Finder.h"
#include "sim/ScreenshotTool.h"
#include "sim/SimAccessibility.h"
#include "sim/SimContextMenus.h"
#include "sim/SimDefaults.h"
#include "sim/SimEvents.h"
#include "sim/SimPanelWindow.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "support/MemoryFavoritesStore.h"
#include "support/RecordingNavigator.h"
#include "values/FileURL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrow {
namespace {

using sim::World;
using Row = HeadlessPanel::Row;

// These points depend on the window frames set up in the fixture. The Finder window covers x 100
// to 900 and y 100 to 600, so (500, 400) falls below its two rows and (500, 163) on the text of
// one. The browser covers x 920 to 1420, and (50, 750) is left of and below both, on the desktop.
constexpr Point finderEmpty{500, 400};
constexpr Point finderItem{500, 163};
constexpr Point browserSpot{1100, 350};
constexpr Point desktopSpot{50, 750};

// Only the id, the path and optionally the symbol are set. The other optional values stay empty,
// so a row made from this favorite shows the folder's own name and no tint of its own.
Favorite folder(std::string id, std::string path, std::optional<std::string> symbol = std::nullopt)
{
    return Favorite{std::move(id), std::move(path), std::nullopt, std::move(symbol), std::nullopt};
}

/** A simulated Mac with a Finder window "projects" showing ~/Projects (a folder and a file, in list view) at
    (100, 100, 800, 500), a browser window "web" at (920, 100, 500, 500), and the router running behind the taps
    with a headless panel mirrored on screen. Favorites: Documents, Projects, a separator, AirDrop and a group
    "Work" holding Alpha. Private log values are shown. */
class ClickRouterTest : public ::testing::Test {
protected:
    ClickRouterTest()
    {
        // The sink is attached before anything else happens, and private values are switched on
        // because many expected lines contain full folder paths.
        world.logs().addSink(logSink);
        world.logs().setShowsPrivate(true);
        // The folder and the file give the Finder window real rows, which the click on an item
        // needs. The remaining height of the list is its empty space.
        world.files().createDirectories(home + "/Projects/Alpha");
        world.files().writeAtomically(home + "/Projects/notes.txt", {});
        finder.addWindow({"projects", {100, 100, 800, 500}, home + "/Projects", sim::FinderView::list, true});
        browser.openWindow({"web", {920, 100, 500, 500}, "Start Page", ""});
        FavoriteGroup work{"g-work", "Work", {FavoriteEntry::folder(folder("f-alpha", home + "/Projects/Alpha"))},
            std::nullopt, std::nullopt};
        // These five top-level entries are what the panel lists: the separator counts as one and
        // the group counts as one, while Alpha inside it is not counted.
        store.save({FavoriteEntry::folder(folder("f-docs", home + "/Documents")),
            FavoriteEntry::folder(folder("f-projects", home + "/Projects")), FavoriteEntry::separator("s-1"),
            FavoriteEntry::folder(folder("f-airdrop", "quarrow:airdrop")), FavoriteEntry::group(std::move(work))});
        // The router and the tap need each other: the tap hands events to the router, and the
        // router tells the tap when to watch keys. The router is built first, so its half of the
        // link can be made only here, once both exist.
        router.setWatchKeys([this](bool isOn) { tap.setWatchingKeys(isOn); });
        // This has to be an EXPECT, since a fatal ASSERT returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(tap.start());
    }

    // Called while the router member is being initialised, so everything it refers to must be
    // declared above the router.
    ContextDetector::Ports ports()
    {
        return {world.accessibility(), world.workspace(), nullptr, folderInfo, world.logs(), systemWide};
    }

    UserDefaults& defaults() { return world.defaults().standard(); }

    // Taking the deliveries also removes them, so each call reports what came since the previous
    // take for that window. A call whose result is ignored therefore serves to discard older
    // events before a check.
    std::vector<std::string> received(std::string_view window)
    {
        std::vector<std::string> names;
        for (const auto& delivery : world.events().takeDeliveries(window))
            names.push_back(delivery.name);
        return names;
    }

    /// The events a window received since the last look, each with whether it carried the program's marker.
    std::vector<std::pair<std::string, bool>> receivedMarked(std::string_view window)
    {
        std::vector<std::pair<std::string, bool>> events;
        for (const auto& delivery : world.events().takeDeliveries(window))
            events.emplace_back(delivery.name, delivery.event.sourceUserData == ownEventMarker);
        return events;
    }

    // Press and release are posted without running the world in between, so the release arrives
    // while the decision about the press is still open. Callers must run or advance the world
    // before they look at the outcome.
    void middleClick(Point p)
    {
        world.events().mouseDown(mouseButton::middle, p);
        world.events().mouseUp(mouseButton::middle, p);
    }

    void click(std::int64_t button, Point p, EventFlags flags = 0)
    {
        world.events().mouseDown(button, p, flags);
        world.events().mouseUp(button, p, flags);
    }

    // Both clicks fall at the same simulated moment and the same point, so no time or distance
    // limit can split the pair.
    void doubleClick(Point p)
    {
        click(mouseButton::left, p);
        click(mouseButton::left, p);
    }

    /// Opens the panel with a middle-click on the Finder window's empty space.
    void openPanel(Point p = finderEmpty)
    {
        middleClick(p);
        world.runUntilIdle();
        // A failed ASSERT leaves only this helper, not the test that called it. Taking the Finder
        // window's events afterwards lets a later check start from an empty list.
        ASSERT_TRUE(panel.isShowingAny());
        received("projects");
    }

    // Matches part of a message in the Router category, so a check may give just the beginning of
    // a line. Messages pile up until the sink is cleared, which matters to a test that expects a
    // line to be absent.
    bool logged(std::string_view text) const { return logSink->contains(text, "Router"); }

    // Looks through the root panel's rows only, so a favorite inside a group is not found. Null
    // means no row has that title, and tests use this to show that a row has gone.
    const Row* row(std::string_view title) const
    {
        for (const auto& r : panel.rootView().rows)
            if (r.title == title)
                return &r;
        return nullptr;
    }

    Point centre(const Rect& r) const { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }

    // Members are built in this order and destroyed in reverse. The world comes first because
    // everything below refers to it, and the tap comes last so that it is gone before the router
    // its handler calls.
    World world;
    std::string home = world.homeFolder();
    sim::Finder finder{world};
    sim::Browser browser{world};
    std::shared_ptr<CaptureLogSink> logSink = std::make_shared<CaptureLogSink>();
    FolderInfoContext folderInfo{world.systemInfo(), world.volumes(), world.localizer(), world.runtime().makeLock()};
    ContextDetector::SystemWideElement systemWide{world.accessibility(), world.runtime()};
    MemoryFavoritesStore store;
    HeadlessPanel panel;
    sim::SimPanelWindow panelWindow{world, panel};
    sim::SimContextMenus menus{world};
    RecordingNavigator navigator{world.runtime(), world.logs()};
    ClickRouter router{{world.platform(), ports(), store, panel, navigator, menus, nullptr}};
    // The handler captures the fixture and returns the router's answer to the tap, so each tapped
    // event is judged by the same router the tests inspect.
    MiddleClickTap tap{
        world.events(), world.logs(), [this](EventType type, InputEvent& event) { return router.handle(type, event); }};
};

// MARK: Middle-clicks

TEST_F(ClickRouterTest, AMiddleClickInFinderOpensThePanelAtThePointerAndFinderGetsNothing)
{
    middleClick(finderEmpty);
    world.runUntilIdle();

    // The press and the release were both held for the decision, and because the panel opened they
    // were dropped instead of being posted again.
    EXPECT_TRUE(received("projects").empty());
    ASSERT_TRUE(panel.isShowingAny());
    EXPECT_EQ(panel.frame().origin, finderEmpty);
    EXPECT_EQ(panel.items().size(), 5u);
    ASSERT_TRUE(router.target());
    EXPECT_EQ(router.target()->context, ClickContext::finderWindow);
    EXPECT_TRUE(logged("Middle-click → Finder window | folder: " + home + "/Projects | com.apple.finder"));
    EXPECT_TRUE(tap.watchingKeys());
    EXPECT_EQ(world.windows().windowSetup(sim::SimPanelWindow::rootId)->frame, panel.frame())
        << "the panel is on screen";

    // A middle-click elsewhere while it is open closes it first and starts a new decision.
    middleClick(browserSpot);
    world.runUntilIdle();
    // The second click had two effects: its press closed the panel, and after the decision that a
    // browser is not ours, the whole click was still handed to the browser.
    EXPECT_FALSE(panel.isShowingAny());
    EXPECT_EQ(received("web"), (std::vector<std::string>{"middle-down", "middle-up"}));
}

TEST_F(ClickRouterTest, AMiddleClickThatDoesNotCountIsReplayedInOrderWithTheMarker)
{
    // A null offSetting means the case runs with the default settings. The log lines differ
    // between the cases, so an earlier case cannot satisfy a later check even though the sink is
    // not cleared.
    struct Case {
        const char* name;
        Point point;
        std::string window;
        const char* offSetting;
        const char* logLine;
    };
    const Case cases[] = {
        {"browser", browserSpot, "web", nullptr, "Middle-click → other | folder: none | com.apple.Safari"},
        {"Finder with worksInFinder off", finderEmpty, "projects", AppSettings::worksInFinder,
            "Middle-click → Finder window"},
        {"desktop with worksOnDesktop off", desktopSpot, "desktop", AppSettings::worksOnDesktop,
            "Middle-click → desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.offSetting)
            defaults().set(c.offSetting, PlistValue(false));
        received(c.window);
        middleClick(c.point);
        world.runUntilIdle();
        EXPECT_FALSE(panel.isShowingAny());
        // True means the event carries the program's marker: the original was withheld during the
        // decision and the window received a copy posted by the router. The order must stay press,
        // then release, or the window would see a broken click.
        const std::vector<std::pair<std::string, bool>> expected{{"middle-down", true}, {"middle-up", true}};
        EXPECT_EQ(receivedMarked(c.window), expected);
        EXPECT_TRUE(logged(c.logLine));
        // Removing the value brings the default back, so each case tests a single switched-off
        // setting and not the sum of those before it.
        if (c.offSetting)
            defaults().remove(c.offSetting);
    }
}

TEST_F(ClickRouterTest, WithMiddleClickOffThePressPassesUntouched)
{
    defaults().set(AppSettings::middleClick, PlistValue(false));
    middleClick(finderEmpty);
    world.runUntilIdle();
    // The marker is absent here, unlike in the replayed cases above: with the whole feature off,
    // the original events go straight through and no decision is made, so nothing has to be posted
    // again.
    EXPECT_EQ(receivedMarked("projects"),
        (std::vector<std::pair<std::string, bool>>{{"middle-down", false}, {"middle-up", false}}));
    EXPECT_FALSE(panel.isShowingAny());
}

TEST_F(ClickRouterTest, ASlowDecisionIsReplayedAtHalfASecondAndIgnoredWhenItComes)
{
    // Each accessibility query now takes 0.2 seconds, so a decision that needs three or more of
    // them runs past the half-second limit.
    world.accessibility().setAXLatency(seconds(0.2));
    middleClick(finderEmpty);
    // The two steps sit on either side of the limit: at 0.49 s the click is still held, and at
    // 0.49 + 0.02 = 0.51 s it has been given back.
    world.advance(seconds(0.49));
    EXPECT_TRUE(received("projects").empty()) << "held while deciding";

    world.advance(seconds(0.02));
    EXPECT_EQ(receivedMarked("projects"),
        (std::vector<std::pair<std::string, bool>>{{"middle-down", true}, {"middle-up", true}}));
    EXPECT_TRUE(logged("Middle-click check took over 0.5 seconds; passed through"));

    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny()) << "the late decision does nothing";
    // The late result is discarded before it is logged. Acting on it would open a panel for a
    // click that Finder has already received.
    EXPECT_FALSE(logged("Middle-click →"));
}

TEST_F(ClickRouterTest, TheReleasesOfAClickThatOpenedThePanelAreSwallowed)
{
    // The panel's corner is at (500, 400), so (450, 400) is clear of it yet still inside the
    // Finder window. A release posted there can be seen arriving in Finder and not in the panel.
    const Point beside{finderEmpty.x - 50, finderEmpty.y};
    // A long press: the panel opens while the button is down; drags and the release never reach Finder.
    world.events().mouseDown(mouseButton::middle, finderEmpty);
    // The world runs while the button is still down, so the decision is made before the release
    // exists. The router then has to remember that one release is still to be swallowed, or Finder
    // would get a release without a press.
    world.runUntilIdle();
    ASSERT_TRUE(panel.isShowingAny());
    world.events().mouseDrag(mouseButton::middle, {finderEmpty.x + 3, finderEmpty.y});
    world.events().mouseUp(mouseButton::middle, {finderEmpty.x + 3, finderEmpty.y});
    world.runUntilIdle();
    EXPECT_TRUE(received("projects").empty());
    // Only that one release was owed: the next one passes (beside the panel, whose corner is at the click).
    world.events().mouseUp(mouseButton::middle, beside);
    world.runUntilIdle();
    EXPECT_EQ(received("projects"), std::vector<std::string>{"middle-up"});

    // A fast double middle-click joins one decision; both releases came before it, so none is owed afterwards.
    router.closePanel();
    // Nothing runs between the two clicks, so the second press comes while the first is still
    // being decided and shares its outcome.
    middleClick(finderEmpty);
    middleClick(finderEmpty);
    world.runUntilIdle();
    EXPECT_TRUE(panel.isShowingAny());
    EXPECT_TRUE(received("projects").empty());
    // This lone release shows that no debt was left behind. Had the router still counted a release
    // as owed, it would have swallowed this one and Finder would have received nothing.
    world.events().mouseUp(mouseButton::middle, beside);
    world.runUntilIdle();
    EXPECT_EQ(received("projects"), std::vector<std::string>{"middle-up"});

    // The same double click in the browser is replayed whole, in order.
    middleClick(browserSpot);
    middleClick(browserSpot);
    world.runUntilIdle();
    EXPECT_EQ(received("web"), (std::vector<std::string>{"middle-down", "middle-up", "middle-down", "middle-up"}));
}

// MARK: Left clicks

TEST_F(ClickRouterTest, TheOwnDoubleClickCheckCatchesWhatThePlatformCallsSingle)
{
    // The gap is in seconds and dx in points, both measured from the first click to the second. A
    // null line means that no double-click may be reported.
    struct Case {
        const char* name;
        double gap;
        double dx;
        bool opens;
        const char* line;
    };
    // The cases close in on both limits from either side: 2 pt is near enough and 6 pt is too far,
    // 0.3 s is quick enough and 0.6 s is too slow.
    const Case cases[] = {
        {"0.3 s and 2 pt apart", 0.3, 2, true,
            "Double-click caught by own check (macOS said single) | gap 0.300 s, "
            "moved 2.0 pt"},
        {"6 pt apart", 0.3, 6, false, nullptr},
        {"slower than the interval", 0.6, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the line logged by the first case would make the later checks for its
        // absence fail.
        logSink->clear();
        // The last argument fixes the click count at 1 for both presses, so the platform reports
        // two single clicks and only the router's own comparison of time and place can pair them.
        world.events().mouseDown(mouseButton::left, finderEmpty, 0, 1);
        world.events().mouseUp(mouseButton::left, finderEmpty, 0, 1);
        world.advance(seconds(c.gap));
        const Point second{finderEmpty.x + c.dx, finderEmpty.y};
        world.events().mouseDown(mouseButton::left, second, 0, 1);
        world.events().mouseUp(mouseButton::left, second, 0, 1);
        world.runUntilIdle();
        EXPECT_EQ(panel.isShowingAny(), c.opens);
        if (c.line)
            EXPECT_TRUE(logged(c.line));
        else
            EXPECT_FALSE(logged("Double-click caught"));
        // Two presses and two releases arrive whether or not the panel opens. A left click is
        // watched but not withheld, because delaying it would slow ordinary work in every window.
        EXPECT_EQ(received("projects").size(), 4u) << "left clicks are never held";
        router.closePanel();
        // One second is longer than the 0.6 s gap that is already too slow, so the next case's
        // first click cannot pair with this case's last one.
        world.advance(seconds(1));
    }
}

TEST_F(ClickRouterTest, ADoubleClickOpensThePanelOnlyOnEmptySpace)
{
    // The point lies on a row's text, so the element under the pointer is a static text and not
    // the bare list. Both clicks still reach Finder, which can open the item as usual.
    doubleClick(finderItem);
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
    EXPECT_TRUE(logged("Click on AXStaticText, not empty space; ignored"));
    EXPECT_EQ(received("projects").size(), 4u);

    world.advance(seconds(1));
    doubleClick(finderEmpty);
    world.runUntilIdle();
    EXPECT_TRUE(panel.isShowingAny());
    EXPECT_EQ(panel.frame().origin, finderEmpty);
    EXPECT_TRUE(logged("Empty-space click → Finder window | folder: " + home + "/Projects | com.apple.finder"));
    // In contrast to a middle-click, opening the panel by double-click takes nothing away from
    // Finder: it receives the same four events as when the click is ignored.
    EXPECT_EQ(received("projects"), (std::vector<std::string>{"left-down", "left-up", "left-down", "left-up"}));

    // In the browser a double-click is not ours.
    router.closePanel();
    world.advance(seconds(1));
    doubleClick(browserSpot);
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
    EXPECT_TRUE(logged("Empty-space click on other (off or not ours); ignored | com.apple.Safari"));
}

TEST_F(ClickRouterTest, AModifierClickNeedsExactlyTheChosenModifier)
{
    // The setting names the one modifier that must be held. Extra modifiers spoil the match, so
    // command with shift does nothing, but caps lock is left out of the comparison because it is a
    // state and not a held key.
    struct Case {
        const char* name;
        const char* setting;
        EventFlags flags;
        bool opens;
    };
    const Case cases[] = {
        {"command", "command", eventFlag::command, true},
        {"command and shift", "command", eventFlag::command | eventFlag::shift, false},
        {"command and caps lock", "command", eventFlag::command | eventFlag::capsLock, true},
        {"no modifier held", "command", 0, false},
        {"modifier-clicks off", "off", eventFlag::command, false},
        {"option with option", "option", eventFlag::option, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().set(AppSettings::modifierClick, PlistValue(std::string(c.setting)));
        click(mouseButton::left, finderEmpty, c.flags);
        world.runUntilIdle();
        EXPECT_EQ(panel.isShowingAny(), c.opens);
        router.closePanel();
        // The pause keeps these single clicks at one point from pairing up. Otherwise the case
        // with no modifier held could open the panel as a double-click.
        world.advance(seconds(1));
    }
}

TEST_F(ClickRouterTest, AnEmptySpaceClickWhileAMiddleClickIsDecidedIsDroppedAsBusy)
{
    // With a small delay on each query, the check of the double-click is still running when the
    // middle press arrives and starts a decision of its own. The double-click's result then finds
    // the router busy and is dropped, not queued.
    world.accessibility().setAXLatency(seconds(0.01));
    doubleClick(finderEmpty);
    // The middle press is aimed at the browser, where it opens nothing. A panel at the end could
    // therefore come only from the dropped double-click.
    world.events().mouseDown(mouseButton::middle, browserSpot);
    world.advance(seconds(2));
    EXPECT_TRUE(logged("Empty-space click dropped: busy (deciding true, panel up false)"))
        << testing::PrintToString(logSink->messages("Router"));
    EXPECT_FALSE(panel.isShowingAny());
}

TEST_F(ClickRouterTest, ADoubleClickThatTurnsIntoADragClosesThePanelItOpened)
{
    // Either sign alone is enough to close the panel. Moving 3 pt is tolerated and 10 pt is not;
    // holding for 1.9 s is tolerated and 2.5 s is not, even without any movement.
    struct Case {
        const char* name;
        double holdFor;
        double moveBy;
        bool staysOpen;
    };
    const Case cases[] = {
        {"released in place", 0.3, 0, true},
        {"released 3 pt away", 0.3, 3, true},
        {"a selection rectangle of 10 pt", 0.3, 10, false},
        {"held just under two seconds", 1.9, 0, true},
        {"held for more than two seconds", 2.5, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logSink->clear();
        // One full click followed by a press that is kept down makes the double-click. The panel
        // opens on that second press, before it is known whether the user is starting a selection
        // rectangle.
        click(mouseButton::left, finderEmpty);
        world.events().mouseDown(mouseButton::left, finderEmpty);
        world.runUntilIdle();
        ASSERT_TRUE(panel.isShowingAny());
        const Point end{finderEmpty.x + c.moveBy, finderEmpty.y};
        world.events().mouseDrag(mouseButton::left, end);
        world.advance(seconds(c.holdFor));
        world.events().mouseUp(mouseButton::left, end);
        // The short wait gives the router time to act on the release before the panel is checked.
        world.advance(seconds(0.1));
        EXPECT_EQ(panel.isShowingAny(), c.staysOpen);
        EXPECT_EQ(logged("Empty-space click turned into a drag; closed"), !c.staysOpen);
        router.closePanel();
        world.advance(seconds(1));
    }
}

// MARK: Clicks while the panel is open

TEST_F(ClickRouterTest, AClickOutsideClosesThePanelAndReachesItsWindow)
{
    // When closesSoon is true, the panel is still up right after the click and closes about 0.1 s
    // later. When false, it has closed by the time the world is idle.
    struct Case {
        const char* name;
        std::int64_t button;
        bool doubleClickOn;
        bool closesSoon;
    };
    // Only a left click with double-clicks on has to wait, because it may be the first half of a
    // double-click that moves the panel. With that setting off, or with the right button, there is
    // nothing to wait for.
    const Case cases[] = {
        {"left click", mouseButton::left, true, true},
        {"left click with double-clicks off", mouseButton::left, false, false},
        {"right click", mouseButton::right, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().set(AppSettings::doubleClick, PlistValue(c.doubleClickOn));
        openPanel();
        click(c.button, browserSpot);
        world.runUntilIdle();
        EXPECT_EQ(panel.isShowingAny(), c.closesSoon);
        EXPECT_EQ(received("web").size(), 2u);
        // The delay is pinned down from both sides: after 0.099 s the panel is unchanged, and
        // after 0.099 + 0.002 = 0.101 s it is closed in every case.
        world.advance(seconds(0.099));
        EXPECT_EQ(panel.isShowingAny(), c.closesSoon);
        world.advance(seconds(0.002));
        EXPECT_FALSE(panel.isShowingAny());
        EXPECT_FALSE(tap.watchingKeys());
        world.advance(seconds(1));
    }
}

TEST_F(ClickRouterTest, ADoubleClickOutsideReopensThePanelOnlyOverEmptySpace)
{
    world.files().createDirectories(home + "/Empty");
    // This second window covers x 100 to 700 and y 620 to 870, just below the first, so (450, 780)
    // is empty space in a different folder.
    finder.addWindow({"empty", {100, 620, 600, 250}, home + "/Empty", sim::FinderView::list, true});
    const Point elsewhere{450, 780};

    openPanel();
    doubleClick(elsewhere);
    world.runUntilIdle();
    ASSERT_TRUE(panel.isShowingAny());
    EXPECT_EQ(panel.frame().origin, elsewhere);
    EXPECT_EQ(router.target()->folder, sim::Finder::fileURL(home + "/Empty"));
    // The first click of the pair had started the short delay that closes the panel. Waiting ten
    // times as long shows that the delay no longer applies to the panel that was reopened.
    world.advance(seconds(1));
    EXPECT_TRUE(panel.isShowingAny()) << "the reopened panel does not close soon";

    // On a file item of another window the panel that was closing closes.
    doubleClick(finderItem);
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
}

TEST_F(ClickRouterTest, TheScreenshotToolKeepsThePanelOpen)
{
    sim::ScreenshotTool screenshots(world);
    screenshots.setOn(true);
    openPanel();
    click(mouseButton::left, browserSpot);
    click(mouseButton::right, browserSpot);
    world.runUntilIdle();
    // A full second is well beyond the 0.1 s after which an outside left click would close the
    // panel, so a merely delayed close would show up here.
    world.advance(seconds(1));
    EXPECT_TRUE(panel.isShowingAny());
    EXPECT_EQ(received("web").size(), 4u);
}

TEST_F(ClickRouterTest, ClicksOnThePanelReachItWithoutModifiersAndPickTheRow)
{
    openPanel();
    const auto* documents = row("Documents");
    ASSERT_NE(documents, nullptr);
    // Row frames are in screen coordinates, so the centre of one can be used directly as a pointer
    // position.
    click(mouseButton::left, centre(documents->frame), eventFlag::command | eventFlag::capsLock);
    world.runUntilIdle();
    // The raw deliveries are taken here because the check needs the flags of each event, which the
    // name helpers leave out. Command is removed from the press and the release alike, so the
    // panel sees a plain click.
    const auto got = world.events().takeDeliveries(sim::SimPanelWindow::rootId);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].event.flags, eventFlag::capsLock) << "command cleared, caps lock kept";
    EXPECT_EQ(got[1].event.flags, eventFlag::capsLock);
    EXPECT_FALSE(panel.isShowingAny());
    const auto requests = navigator.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, sim::Finder::fileURL(home + "/Documents"));
    EXPECT_EQ(requests[0].target.context, ClickContext::finderWindow);
    EXPECT_TRUE(logged("Picked " + home + "/Documents from Finder window"));
    EXPECT_TRUE(received("projects").empty());
}

TEST_F(ClickRouterTest, EscapeClearsTheFilterThenClosesAndPassesDuringARename)
{
    openPanel();
    panel.typeFilter("proj");
    // Escape undoes one thing at a time: with filter text present it only empties the filter, and
    // the five rows return.
    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_TRUE(panel.isShowingAny());
    EXPECT_EQ(panel.filterText(), "");
    EXPECT_EQ(panel.rootView().rows.size(), 5u);

    ASSERT_TRUE(panel.beginRename("f-docs", "Documents", "", nullptr));
    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_TRUE(panel.isShowingAny()) << "the rename field handles Escape itself";
    // The list holds a single Escape although two were pressed so far, so the one that cleared the
    // filter was swallowed and the one during the rename was passed on.
    EXPECT_EQ(received("projects"), std::vector<std::string>{"key:escape"});
    // Ending the rename without a name returns Escape to the router, so the next press can close
    // the panel.
    panel.finishRename(std::nullopt);

    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
    EXPECT_FALSE(tap.watchingKeys());
    EXPECT_TRUE(received("projects").empty()) << "both Escapes that acted were swallowed";
}

TEST_F(ClickRouterTest, AClickOutsideAContextMenuClosesMenuAndPanelThenReachesItsWindow)
{
    openPanel();
    bool chosen = false;
    // The event is made by hand and given straight to showMenu, so it never passes through the
    // tap. Its location lies on a row of the panel.
    InputEvent rightClick;
    rightClick.type = EventType::rightMouseDown;
    rightClick.location = centre(row("Projects")->frame);
    // A fresh menu is built for each showing. Its action writes to a local variable by reference,
    // so the menu must not be used after this test ends.
    auto menu = [&] { return Menu{{MenuItem::command("Rename", [&] { chosen = true; })}}; };

    // Choosing an item keeps the panel.
    router.showMenu(menu(), rightClick);
    ASSERT_TRUE(menus.isShowing());
    // The menu has one item, so the centre of its window is sure to hit that item.
    const auto menuFrame = world.windows().windowSetup(sim::SimContextMenus::windowId)->frame;
    click(mouseButton::left, centre(menuFrame));
    world.runUntilIdle();
    EXPECT_TRUE(chosen);
    EXPECT_FALSE(router.isMenuOpen());
    EXPECT_TRUE(panel.isShowingAny());

    // A click on another application closes both and then reaches that window, press and release in order.
    router.showMenu(menu(), rightClick);
    click(mouseButton::left, browserSpot);
    world.runUntilIdle();
    EXPECT_FALSE(menus.isShowing());
    EXPECT_FALSE(router.isMenuOpen());
    EXPECT_FALSE(panel.isShowingAny());
    // The marker shows that this left click was withheld and posted again, unlike other left
    // clicks. The menu has to close first, and only then may the window receive the press and the
    // release.
    EXPECT_EQ(
        receivedMarked("web"), (std::vector<std::pair<std::string, bool>>{{"left-down", true}, {"left-up", true}}));

    // Escape closes an open menu and leaves the panel.
    openPanel();
    router.showMenu(menu(), rightClick);
    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_FALSE(router.isMenuOpen());
    EXPECT_TRUE(panel.isShowingAny());
}

// MARK: Picks and rows

TEST_F(ClickRouterTest, PickingTheFolderAlreadyShownDoesNotNavigate)
{
    // The panel was opened from the window that shows Projects, so picking Projects asks for the
    // folder already there. The panel closes all the same, but the navigator gets no request.
    openPanel();
    ASSERT_TRUE(panel.pickRow("Projects"));
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
    EXPECT_TRUE(logged("Already there; not navigating"));
    EXPECT_TRUE(navigator.requests().empty());

    openPanel();
    ASSERT_TRUE(panel.pickRow("AirDrop"));
    world.runUntilIdle();
    auto requests = navigator.requests();
    ASSERT_EQ(requests.size(), 1u);
    // AirDrop has no folder URL to go to, so the request names a place.
    EXPECT_EQ(requests[0].place, Place::airDrop());

    openPanel();
    ASSERT_TRUE(panel.pickUp());
    world.runUntilIdle();
    requests = navigator.requests();
    // The navigator keeps earlier requests, so the one for the parent of Projects is the second in
    // the list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].url, sim::Finder::fileURL(home));
}

TEST_F(ClickRouterTest, PlacesAreUnavailableInAMayaDialog)
{
    for (auto context : {ClickContext::mayaDialog, ClickContext::finderWindow}) {
        // The target is filled in by hand and passed to showPanel, which skips the click and the
        // detection. Only the context differs between the two rounds.
        ContextDetector::Result target;
        target.context = context;
        target.details = "test";
        router.showPanel(target);
        ASSERT_NE(row("AirDrop"), nullptr);
        EXPECT_EQ(row("AirDrop")->isEnabled, context != ClickContext::mayaDialog);
        // An ordinary folder stays enabled in both contexts, so it is the kind of entry, not the
        // dialog as such, that disables the AirDrop row.
        EXPECT_TRUE(row("Documents")->isEnabled);
        router.closePanel();
    }
}

TEST_F(ClickRouterTest, RowsCarryTheirOwnIconTheDefaultIconOrTheStandardOne)
{
    world.files().createDirectories("/Volumes/Backup");
    // The mount is what makes this path a volume. The directory alone would be an ordinary folder
    // and would be given the default icon.
    world.volumes().addMount({"/Volumes/Backup", "/dev/disk4s1", true, "apfs"});
    defaults().set(AppSettings::defaultFolderIcon, PlistValue(std::string("star")));
    defaults().set(AppSettings::defaultFolderIconTint, PlistValue(std::string("orange")));
    defaults().set(AppSettings::defaultGroupIcon, PlistValue(std::string("")));

    FavoriteGroup group{"g", "Group", {}, std::nullopt, std::nullopt};
    FavoriteGroup ownGroup{"g2", "Own", {}, std::string("tray"), std::string("blue")};
    // The items are built directly, with no panel open, and come back in the order of the entries.
    // The home path has a trailing slash on purpose: it must still be recognised as the home
    // folder.
    const auto items = router.panelItems({FavoriteEntry::folder(folder("plain", home + "/Projects")),
        FavoriteEntry::folder(folder("home", home + "/")), FavoriteEntry::folder(folder("volume", "/Volumes/Backup")),
        FavoriteEntry::folder(folder("place", "quarrow:airdrop")),
        FavoriteEntry::folder(folder("own", home + "/Projects", "heart")), FavoriteEntry::separator("sep"),
        FavoriteEntry::group(group), FavoriteEntry::group(ownGroup)});

    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].asFolder()->icon, (IconStyle{"star", std::string("orange")}));
    EXPECT_EQ(items[0].asFolder()->url, sim::Finder::fileURL(home + "/Projects"));
    EXPECT_EQ(items[0].asFolder()->tooltip, home + "/Projects\nRight-click for options");
    EXPECT_EQ(items[1].asFolder()->icon, std::nullopt) << "the home folder shows its own symbol";
    EXPECT_EQ(items[2].asFolder()->icon, std::nullopt) << "a volume shows its drive";
    EXPECT_EQ(items[3].asFolder()->icon, std::nullopt);
    EXPECT_EQ(items[3].asFolder()->url, "quarrow:airdrop");
    EXPECT_EQ(items[3].asFolder()->title, "AirDrop");
    EXPECT_EQ(items[3].asFolder()->tooltip, "AirDrop\nRight-click for options");
    // An entry with a symbol of its own takes nothing from the defaults: the heart has no tint,
    // although the default tint is orange.
    EXPECT_EQ(items[4].asFolder()->icon, (IconStyle{"heart", std::nullopt}));
    EXPECT_TRUE(items[5].isSeparator());
    EXPECT_EQ(items[6].asGroup()->icon, (IconStyle{"arrow.forward.folder", std::nullopt}));
    EXPECT_EQ(items[7].asGroup()->icon, (IconStyle{"tray", std::string("blue")}));
}

TEST_F(ClickRouterTest, TheUpFolderIsTheParentOrTheComputerAboveARoot)
{
    world.files().createDirectories("/Volumes/Backup");
    using Up = FolderPanelInterface::UpFolder;
    const std::string computer = "Alex\u2019s iMac";
    // The result pairs the URL to go to with the name to show. For Projects that is the home
    // folder, whose name is alex.
    EXPECT_EQ(router.upFolder(sim::Finder::fileURL(home + "/Projects")), (Up{sim::Finder::fileURL(home), "alex"}));
    EXPECT_EQ(
        router.upFolder(sim::Finder::fileURL("/Users")), (Up{"file:///", FolderInfo::displayName(folderInfo, "/")}));
    EXPECT_EQ(router.upFolder(sim::Finder::fileURL("/")), (Up{"quarrow:computer", computer}));
    // The root of a volume leads to the computer, just like the root of the startup disk, and not
    // to the folder /Volumes that contains it in the path.
    EXPECT_EQ(router.upFolder(sim::Finder::fileURL("/Volumes/Backup")), (Up{"quarrow:computer", computer}));
    EXPECT_EQ(router.upFolder(std::nullopt), std::nullopt);
    EXPECT_EQ(router.upFolder("quarrow:network"), std::nullopt);

    // The panel is opened on Projects, which does have a parent as checked above, so the missing
    // up folder comes from the setting alone.
    defaults().set(AppSettings::showUpButton, PlistValue(false));
    openPanel();
    EXPECT_EQ(panel.upFolder, std::nullopt);
}

TEST_F(ClickRouterTest, AnOpenPanelFollowsLookChangesAndRearranging)
{
    openPanel();
    auto tree = store.tree();
    tree.erase(tree.begin());
    store.save(tree);
    // The open panel is told to rebuild from the store. The removed favorite must vanish without
    // the panel being closed and opened again.
    world.notifications().post(AppSettings::panelLooksChanged);
    world.runUntilIdle();
    EXPECT_EQ(row("Documents"), nullptr);

    ASSERT_TRUE(panel.onMove);
    // The arguments are the entry's id, the group to move it into, where none means the top level,
    // and the index there. The order f-projects, s-1, f-airdrop, g-work becomes f-airdrop,
    // f-projects, s-1, g-work.
    panel.onMove("f-airdrop", std::nullopt, 0);
    // The panel and the store are read without running the world, so the move must have updated
    // both before the call returned.
    EXPECT_EQ(panel.rootView().rows.front().title, "AirDrop");
    EXPECT_EQ(store.current().front().id(), "f-airdrop");
}

} // namespace
} // namespace quarrow
