/*
 * Follows clicks from the simulated mouse through the router's tap to their outcome, read in the
 * panel's state, in what the window underneath received and in the log. With middle-clicks on, a
 * middle press is held while the decision runs, then swallowed if the panel opens or replayed if
 * not. Left clicks go through at once, and the panel opens in addition to them. The loops over
 * left-click cases end with the panel closed and the clock moved on by a second, so that clicks of
 * two cases do not join.
 */
#include "capture/ClickDecision.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "capture/RouterFixture.h"
#include "settings/AppSettings.h"
#include "sim/ScreenshotTool.h"

namespace quarrow {
namespace {

/// The click decision as the taps reach it through the router.
class ClickDecisionTest : public RouterFixture { };

// MARK: Middle-clicks

TEST_F(ClickDecisionTest, AMiddleClickInFinderOpensThePanelAtThePointerAndFinderGetsNothing)
{
    // This click is held and then swallowed because it opens the panel, so the Projects window
    // must see neither the press nor the release.
    middleClick(finderEmpty);
    world.runUntilIdle();

    EXPECT_TRUE(received("projects").empty());
    ASSERT_TRUE(panel.isShowingAny());
    EXPECT_EQ(panel.frame().origin, finderEmpty);
    EXPECT_EQ(panel.items().size(), 5u);
    ASSERT_TRUE(session().target());
    EXPECT_EQ(session().target()->context, ClickContext::fileManagerWindow);
    EXPECT_TRUE(logged("Middle-click → Finder window | folder: " + home + "/Projects | com.apple.finder"));
    EXPECT_TRUE(tap.watchingKeys());
    EXPECT_EQ(world.windows().windowSetup(sim::SimPanelWindow::rootId)->frame, panel.frame())
        << "the panel is on screen";

    // A middle-click elsewhere while it is open closes it first and starts a new decision.
    middleClick(browserSpot);
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
    EXPECT_EQ(received("web"), (std::vector<std::string>{"middle-down", "middle-up"}));
}

TEST_F(ClickDecisionTest, AMiddleClickThatDoesNotCountIsReplayedInOrderWithTheMarker)
{
    struct Case {
        const char* name;
        Point point;
        std::string window;
        // Null leaves the settings as they are; otherwise this one is switched off for the case
        // and removed at its end, so that the next case starts from the default again.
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
        // received takes away the deliveries it reports, so this call with its result dropped
        // empties the window's list before the click.
        received(c.window);
        middleClick(c.point);
        world.runUntilIdle();
        EXPECT_FALSE(panel.isShowingAny());
        // The bool tells whether an event carries the replay marker: both held events are sent on
        // again, the press before the release.
        const std::vector<std::pair<std::string, bool>> expected{{"middle-down", true}, {"middle-up", true}};
        EXPECT_EQ(receivedMarked(c.window), expected);
        EXPECT_TRUE(logged(c.logLine));
        if (c.offSetting)
            defaults().remove(c.offSetting);
    }
}

TEST_F(ClickDecisionTest, WithMiddleClickOffThePressPassesUntouched)
{
    defaults().set(AppSettings::middleClick, PlistValue(false));
    middleClick(finderEmpty);
    world.runUntilIdle();
    // No marker here: with the setting off the original events go on, instead of being held and
    // sent again.
    EXPECT_EQ(receivedMarked("projects"),
        (std::vector<std::pair<std::string, bool>>{{"middle-down", false}, {"middle-up", false}}));
    EXPECT_FALSE(panel.isShowingAny());
}

TEST_F(ClickDecisionTest, ASlowDecisionIsReplayedAtHalfASecondAndIgnoredWhenItComes)
{
    // Slowed accessibility answers make the decision outlast the half second. The clock is first
    // stopped at 0.49 s, when the click is still held, and then at 0.51 s, just past the limit.
    world.accessibility().setAXLatency(seconds(0.2));
    middleClick(finderEmpty);
    world.advance(seconds(0.49));
    EXPECT_TRUE(received("projects").empty()) << "held while deciding";

    world.advance(seconds(0.02));
    EXPECT_EQ(receivedMarked("projects"),
        (std::vector<std::pair<std::string, bool>>{{"middle-down", true}, {"middle-up", true}}));
    EXPECT_TRUE(logged("Middle-click check took over 0.5 seconds; passed through"));

    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny()) << "the late decision does nothing";
    // Finder already has the click by then, so acting on the late answer would make one click
    // count twice; not even its decision is logged.
    EXPECT_FALSE(logged("Middle-click →"));
}

TEST_F(ClickDecisionTest, TheReleasesOfAClickThatOpenedThePanelAreSwallowed)
{
    const Point beside{finderEmpty.x - 50, finderEmpty.y};
    // A long press: the panel opens while the button is down; drags and the release never reach Finder.
    world.events().mouseDown(mouseButton::middle, finderEmpty);
    world.runUntilIdle();
    ASSERT_TRUE(panel.isShowingAny());
    // The press was swallowed, so the drag and release that belong to it must be too, or Finder
    // would see a release without a press.
    world.events().mouseDrag(mouseButton::middle, {finderEmpty.x + 3, finderEmpty.y});
    world.events().mouseUp(mouseButton::middle, {finderEmpty.x + 3, finderEmpty.y});
    world.runUntilIdle();
    EXPECT_TRUE(received("projects").empty());
    // Only that one release was owed: the next one passes (beside the panel, whose corner is at the click).
    world.events().mouseUp(mouseButton::middle, beside);
    world.runUntilIdle();
    EXPECT_EQ(received("projects"), std::vector<std::string>{"middle-up"});

    // A fast double middle-click joins one decision; both releases came before it, so none is owed afterwards.
    session().closePanel();
    middleClick(finderEmpty);
    middleClick(finderEmpty);
    world.runUntilIdle();
    EXPECT_TRUE(panel.isShowingAny());
    EXPECT_TRUE(received("projects").empty());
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

TEST_F(ClickDecisionTest, TheOwnDoubleClickCheckCatchesWhatThePlatformCallsSingle)
{
    struct Case {
        const char* name;
        double gap;
        double dx;
        bool opens;
        const char* line;
    };
    // Each failing row breaks one measure and keeps the other within range: 6 pt is too far
    // although 0.3 s is quick enough, and 0.6 s is too slow although the pointer did not move.
    const Case cases[] = {
        {"0.3 s and 2 pt apart", 0.3, 2, true,
            "Double-click caught by own check (macOS said single) | gap 0.300 s, "
            "moved 2.0 pt"},
        {"6 pt apart", 0.3, 6, false, nullptr},
        {"slower than the interval", 0.6, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logSink->clear();
        // Both presses carry a click count of 1, as if the platform had seen two single clicks, so
        // the router's own comparison of time and distance has to find the double-click.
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
        EXPECT_EQ(received("projects").size(), 4u) << "left clicks are never held";
        session().closePanel();
        // A full second is longer than the 0.6 s gap that is already too slow, so the next case's
        // first press cannot pair with this one's last.
        world.advance(seconds(1));
    }
}

TEST_F(ClickDecisionTest, ADoubleClickOpensThePanelOnlyOnEmptySpace)
{
    // Finder receives all four events, so a double-click on an item still does its usual work
    // there; the panel alone stays away.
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
    EXPECT_EQ(received("projects"), (std::vector<std::string>{"left-down", "left-up", "left-down", "left-up"}));

    // In the browser a double-click is not ours.
    session().closePanel();
    world.advance(seconds(1));
    doubleClick(browserSpot);
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
    EXPECT_TRUE(logged("Empty-space click on other (off or not ours); ignored | com.apple.Safari"));
}

TEST_F(ClickDecisionTest, AModifierClickNeedsExactlyTheChosenModifier)
{
    struct Case {
        const char* name;
        const char* setting;
        EventFlags flags;
        bool opens;
    };
    // Caps lock is left out of the comparison: command with caps lock opens the panel, while
    // command with shift does not, since shift is a second modifier.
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
        session().closePanel();
        world.advance(seconds(1));
    }
}

TEST_F(ClickDecisionTest, AnEmptySpaceClickWhileAMiddleClickIsDecidedIsDroppedAsBusy)
{
    // The latency keeps the empty-space check unfinished when the middle press arrives and starts
    // a decision of its own. The result of the first check then finds the router busy and is
    // dropped, so it cannot open a panel in the middle of the other decision.
    world.accessibility().setAXLatency(seconds(0.01));
    doubleClick(finderEmpty);
    world.events().mouseDown(mouseButton::middle, browserSpot);
    world.advance(seconds(2));
    EXPECT_TRUE(logged("Empty-space click dropped: busy (deciding true, panel up false)"))
        << testing::PrintToString(logSink->messages("Router"));
    EXPECT_FALSE(panel.isShowingAny());
}

TEST_F(ClickDecisionTest, ADoubleClickThatTurnsIntoADragClosesThePanelItOpened)
{
    struct Case {
        const char* name;
        double holdFor;
        double moveBy;
        bool staysOpen;
    };
    // Distance and time both count: 3 pt of movement is tolerated and 10 pt is not, and a hold of
    // 1.9 s is tolerated while 2.5 s is not. Either one alone is enough to close the panel.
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
        click(mouseButton::left, finderEmpty);
        // The second press stays down on purpose: the panel opens on the press, and the movement
        // and the release that follow tell whether it was really the start of a drag.
        world.events().mouseDown(mouseButton::left, finderEmpty);
        world.runUntilIdle();
        ASSERT_TRUE(panel.isShowingAny());
        const Point end{finderEmpty.x + c.moveBy, finderEmpty.y};
        world.events().mouseDrag(mouseButton::left, end);
        world.advance(seconds(c.holdFor));
        world.events().mouseUp(mouseButton::left, end);
        world.advance(seconds(0.1));
        EXPECT_EQ(panel.isShowingAny(), c.staysOpen);
        EXPECT_EQ(logged("Empty-space click turned into a drag; closed"), !c.staysOpen);
        session().closePanel();
        world.advance(seconds(1));
    }
}

// MARK: Clicks while the panel is open

TEST_F(ClickDecisionTest, AClickOutsideClosesThePanelAndReachesItsWindow)
{
    struct Case {
        const char* name;
        std::int64_t button;
        bool doubleClickOn;
        // True where closing waits a moment, since a second left click could still make this a
        // double-click that reopens the panel elsewhere. With double-clicks off, or with the right
        // button, there is nothing to wait for and the panel closes at once.
        bool closesSoon;
    };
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
        // The clock stops at 0.099 s and then at 0.101 s after the click, on either side of a
        // closing delay of 0.1 s.
        world.advance(seconds(0.099));
        EXPECT_EQ(panel.isShowingAny(), c.closesSoon);
        world.advance(seconds(0.002));
        EXPECT_FALSE(panel.isShowingAny());
        EXPECT_FALSE(tap.watchingKeys());
        world.advance(seconds(1));
    }
}

TEST_F(ClickDecisionTest, ADoubleClickOutsideReopensThePanelOnlyOverEmptySpace)
{
    world.files().createDirectories(home + "/Empty");
    // This window covers x 100 to 700 and y 620 to 870, so the point (450, 780) lies in it, and
    // its folder has no items to hit.
    finder.addWindow({"empty", {100, 620, 600, 250}, home + "/Empty", sim::FinderView::list, true});
    const Point elsewhere{450, 780};

    openPanel();
    doubleClick(elsewhere);
    world.runUntilIdle();
    ASSERT_TRUE(panel.isShowingAny());
    EXPECT_EQ(panel.frame().origin, elsewhere);
    EXPECT_EQ(session().target()->folder, sim::Finder::fileURL(home + "/Empty"));
    // One second is well past the closing delay, so a close still pending from the first click of
    // the pair would show here.
    world.advance(seconds(1));
    EXPECT_TRUE(panel.isShowingAny()) << "the reopened panel does not close soon";

    // On a file item of another window the panel that was closing closes.
    doubleClick(finderItem);
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
}

TEST_F(ClickDecisionTest, TheScreenshotToolKeepsThePanelOpen)
{
    sim::ScreenshotTool screenshots(world);
    screenshots.setOn(true);
    openPanel();
    // Either button would close the panel without the tool. The browser still gets both clicks, a
    // press and a release each, which makes four events.
    click(mouseButton::left, browserSpot);
    click(mouseButton::right, browserSpot);
    world.runUntilIdle();
    world.advance(seconds(1));
    EXPECT_TRUE(panel.isShowingAny());
    EXPECT_EQ(received("web").size(), 4u);
}

TEST_F(ClickDecisionTest, TheOwnWindowTestLooksPastTransparentWindowsAndByLayer)
{
    // Below the browser window, where only the desktop lies; each case stacks its windows there, front first.
    static constexpr Point spot{1200, 750};
    // Contains the spot, as x runs from 1100 to 1300 and y from 700 to 800. It is static because
    // the default for frame in the local struct below copies it, and a local class cannot use an
    // automatic variable of its function that way.
    static constexpr Rect around{1100, 700, 200, 100};
    struct Window {
        bool isOwn;
        std::int32_t layer;
        double alpha = 1;
        Rect frame = around;
    };
    struct Case {
        const char* name;
        std::vector<Window> frontToBack;
        bool isOverOwn;
    };
    // Windows with an alpha of 0 are skipped, whoever owns them. Of the rest, another
    // application's floating window hides an own normal one, yet its overlay at the screen saver
    // level does not hide the own window at the pop-up level.
    const Case cases[] = {
        {"own normal window", {{true, windowLevel::normal}}, true},
        {"another application's window in front of the own one",
            {{false, windowLevel::normal}, {true, windowLevel::normal}}, false},
        {"a transparent own window in front of another's",
            {{true, windowLevel::floating, 0}, {false, windowLevel::normal}}, false},
        {"another's transparent overlay over the own window",
            {{false, windowLevel::screenSaver, 0}, {true, windowLevel::normal}}, true},
        {"another's higher window over the own one", {{false, windowLevel::floating}, {true, windowLevel::normal}},
            false},
        {"the own panel at the pop-up level under another's overlay",
            {{false, windowLevel::screenSaver}, {true, windowLevel::popUpMenu}}, true},
        {"the own window elsewhere", {{true, windowLevel::popUpMenu, 1, {10, 700, 100, 100}}}, false},
        {"nothing of its own", {}, false},
    };
    auto own = world.apps().ownPid();
    auto other = *world.apps().pidOf("com.apple.Safari");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> ids;
        // Opened back to front, each in front of the ones before.
        for (auto it = c.frontToBack.rbegin(); it != c.frontToBack.rend(); ++it) {
            ids.push_back("w" + std::to_string(ids.size()));
            world.windows().addWindow({.id = ids.back(),
                .pid = it->isOwn ? own : other,
                .frame = it->frame,
                .title = ids.back(),
                .layer = it->layer,
                .alpha = it->alpha});
        }
        EXPECT_EQ(router.decision().isOverOwnWindow(spot), c.isOverOwn);
        // The cases stack their windows at the same spot, so one left open would take part in the
        // next case.
        for (const auto& id : ids)
            world.windows().closeWindow(id);
    }

    // An own window does lie at the spot here, so the false answer can come only from the list
    // that cannot be read.
    world.windows().addWindow({.id = "own", .pid = own, .frame = around, .title = "own"});
    world.windows().setWindowListFails(true);
    EXPECT_FALSE(router.decision().isOverOwnWindow(spot)) << "an unreadable window list";
}

TEST_F(ClickDecisionTest, ClicksOnThePanelReachItWithoutModifiersAndPickTheRow)
{
    openPanel();
    const auto* documents = row("Documents");
    ASSERT_NE(documents, nullptr);
    // Sending both flags shows that the filter is selective: the modifier that could change the
    // meaning of the click is cleared, while the caps lock state goes through.
    click(mouseButton::left, centre(documents->frame), eventFlag::command | eventFlag::capsLock);
    world.runUntilIdle();
    const auto got = world.events().takeDeliveries(sim::SimPanelWindow::rootId);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].event.flags, eventFlag::capsLock) << "command cleared, caps lock kept";
    EXPECT_EQ(got[1].event.flags, eventFlag::capsLock);
    EXPECT_FALSE(panel.isShowingAny());
    const auto requests = navigator.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, sim::Finder::fileURL(home + "/Documents"));
    // The target is still the Finder window the panel was opened over; the click on the panel's
    // own window does not replace it.
    EXPECT_EQ(requests[0].target.context, ClickContext::fileManagerWindow);
    EXPECT_TRUE(logged("Picked " + home + "/Documents from Finder window"));
    EXPECT_TRUE(received("projects").empty());
}

} // namespace
} // namespace quarrow
