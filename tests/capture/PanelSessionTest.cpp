/*
 * Drives a complete click router through simulated input and checks what its panel session does in
 * response. Most tests open the panel with openPanel(), act through simulated events or the
 * headless panel, run the world until idle and then look at the panel, the menus, the navigator's
 * requests or the events a window received. Reading received events also removes them from the
 * record, so a check sees only what arrived since the one before. Tests that need a particular
 * detection result skip the click and hand the result to showPanel() themselves.
 */
#include "capture/PanelSession.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "capture/RouterFixture.h"
#include "platform/NotificationCenter.h"
#include "settings/AppSettings.h"

namespace quarrow {
namespace {

/// The panel session behind the taps: keys, context menus, picks and the rows it shows.
class PanelSessionTest : public RouterFixture { };

// MARK: Keys and context menus

TEST_F(PanelSessionTest, EscapeClearsTheFilterThenClosesAndPassesDuringARename)
{
    openPanel();
    panel.typeFilter("proj");
    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_TRUE(panel.isShowingAny());
    EXPECT_EQ(panel.filterText(), "");
    // The five top-level favorites, with the separator counted and Alpha left out because it sits
    // inside the group "Work".
    EXPECT_EQ(panel.rootView().rows.size(), 5u);

    ASSERT_TRUE(panel.beginRename("f-docs", "Documents", "", nullptr));
    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_TRUE(panel.isShowingAny()) << "the rename field handles Escape itself";
    EXPECT_FALSE(panel.isEditingAny()) << "and cancels the rename";
    // Two Escapes have been pressed so far, but only the one during the rename got through to the
    // panel's window; the one that cleared the filter was swallowed.
    EXPECT_EQ(received(sim::SimPanelWindow::rootId), std::vector<std::string>{"key:escape"}) << "the panel is key";

    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_FALSE(panel.isShowingAny());
    // Closing the panel also ends key watching, through the callback that the fixture gave to the
    // router.
    EXPECT_FALSE(tap.watchingKeys());
    // openPanel() has already emptied the record of this window, so the middle-click that opened
    // the panel cannot show up here.
    EXPECT_TRUE(received("projects").empty()) << "both Escapes that acted were swallowed";
}

TEST_F(PanelSessionTest, AClickOutsideAContextMenuClosesMenuAndPanelThenReachesItsWindow)
{
    openPanel();
    bool chosen = false;
    InputEvent rightClick;
    rightClick.type = EventType::rightMouseDown;
    // Worked out once while the panel is open, then used again after it has been closed and
    // reopened in the same place.
    rightClick.location = centre(row("Projects")->frame);
    // Builds a new menu on each call, because the test shows it three times.
    auto menu = [&] { return Menu{{MenuItem::command("Rename", [&] { chosen = true; })}}; };

    // Choosing an item keeps the panel.
    session().showMenu(menu(), rightClick);
    ASSERT_TRUE(menus.isShowing());
    const auto menuFrame = world.windows().windowSetup(sim::SimContextMenus::windowId)->frame;
    // The menu has a single item, so the centre of its window falls on that item.
    click(mouseButton::left, centre(menuFrame));
    world.runUntilIdle();
    EXPECT_TRUE(chosen);
    EXPECT_FALSE(session().isMenuOpen());
    EXPECT_TRUE(panel.isShowingAny());

    // A click on another application closes both and then reaches that window, press and release in order.
    session().showMenu(menu(), rightClick);
    click(mouseButton::left, browserSpot);
    world.runUntilIdle();
    EXPECT_FALSE(menus.isShowing());
    EXPECT_FALSE(session().isMenuOpen());
    EXPECT_FALSE(panel.isShowingAny());
    // Both events carry the program's marker, so the window got events the program posted itself
    // and not the original press and release.
    EXPECT_EQ(
        receivedMarked("web"), (std::vector<std::pair<std::string, bool>>{{"left-down", true}, {"left-up", true}}));

    // Escape closes an open menu and leaves the panel.
    openPanel();
    session().showMenu(menu(), rightClick);
    world.events().pressKey("escape");
    world.runUntilIdle();
    EXPECT_FALSE(session().isMenuOpen());
    EXPECT_TRUE(panel.isShowingAny());
}

TEST_F(PanelSessionTest, ARightClickedRowStaysHighlightedWhileItsMenuShows)
{
    openPanel();
    InputEvent rightClick;
    rightClick.type = EventType::rightMouseDown;
    rightClick.location = centre(row("Projects")->frame);
    ASSERT_TRUE(panel.rightClickAt(rightClick));
    world.runUntilIdle();
    ASSERT_TRUE(menus.isShowing());
    // Leaving the panel would otherwise end the hover, so the row can only stay highlighted
    // because its menu is open.
    panel.pointerExited();
    EXPECT_TRUE(row("Projects")->isHovered) << "while its menu shows";

    world.events().pressKey("escape");
    world.runUntilIdle();
    ASSERT_FALSE(menus.isShowing());
    EXPECT_FALSE(row("Projects")->isHovered) << "the pointer is not on it";
    EXPECT_TRUE(panel.isShowingAny());
}

// MARK: Picks

TEST_F(PanelSessionTest, PickingTheFolderAlreadyShownDoesNotNavigate)
{
    openPanel();
    // The panel was opened over the Finder window that shows ~/Projects, so this favorite leads to
    // the folder already on screen.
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
    EXPECT_EQ(requests[0].place, Place::airDrop());

    openPanel();
    ASSERT_TRUE(panel.pickUp());
    world.runUntilIdle();
    requests = navigator.requests();
    // The navigator's record is not reset between picks: AirDrop is request 0 and the step up from
    // ~/Projects to the home folder is request 1.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].url, sim::Finder::fileURL(home));
}

TEST_F(PanelSessionTest, PlacesAreUnavailableInAMayaDialog)
{
    // AirDrop is a place and is enabled for fileManagerWindow only, while Documents is a folder
    // and stays enabled in both contexts. The results are made by hand, so no such window has to
    // exist in the simulation.
    for (auto context : {ClickContext::appFileDialog, ClickContext::fileManagerWindow}) {
        Detection::Result target;
        target.context = context;
        target.details = "test";
        session().showPanel(target);
        world.runUntilIdle();
        ASSERT_NE(row("AirDrop"), nullptr);
        EXPECT_EQ(row("AirDrop")->isEnabled, context != ClickContext::appFileDialog);
        EXPECT_TRUE(row("Documents")->isEnabled);
        session().closePanel();
    }
}

TEST_F(PanelSessionTest, APlaceThePlatformCannotShowIsDisabledWithItsReason)
{
    // The order matters: Documents, AirDrop and Network become rows 0, 1 and 2, and the checks
    // below go by these indexes.
    store.save({FavoriteEntry::folder(folder("f-docs", home + "/Documents")),
        FavoriteEntry::folder(folder("f-airdrop", "quarrow:airdrop")),
        FavoriteEntry::folder(folder("f-network", "quarrow:network"))});
    // A second router with a panel of its own, because the reasons callback is handed over at
    // construction. It shares the store, navigator and menus with the fixture's router but is
    // connected to no tap, so only direct calls on its session reach it.
    HeadlessPanel placesPanel;
    ClickRouter withReasons{{ClickRouter::portsOf(world.platform()), strategy.detector(), store, placesPanel, navigator,
        menus, nullptr, nullptr, [](const Place& place) -> std::optional<std::string> {
            if (place == Place::airDrop())
                return "AirDrop isn’t here";
            // No text means that the place can be shown; a text disables the row and becomes its
            // tooltip.
            return std::nullopt;
        }}};
    Detection::Result target;
    target.context = ClickContext::fileManagerWindow;
    target.details = "test";
    withReasons.session().showPanel(target);

    const auto& rows = placesPanel.rootView().rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].isEnabled);
    EXPECT_FALSE(rows[1].isEnabled);
    EXPECT_EQ(rows[1].toolTip, "AirDrop isn’t here");
    EXPECT_TRUE(rows[2].isEnabled) << "a place the platform can show stays enabled";
    EXPECT_FALSE(placesPanel.pickRow("AirDrop"));

    // Where the window cannot take places at all, the platform's reason still comes first; a place it can show
    // keeps the window's own.
    withReasons.session().closePanel();
    world.defaults().standard().set(AppSettings::showsOpenWindowsInDialogs, PlistValue(false));
    target.context = ClickContext::appFileDialog;
    withReasons.session().showPanel(target);
    world.runUntilIdle();
    ASSERT_GE(placesPanel.rootView().rows.size(), 3u);
    EXPECT_EQ(placesPanel.rootView().rows[1].toolTip, "AirDrop isn’t here");
    EXPECT_EQ(placesPanel.rootView().rows[2].toolTip, "Not available in this window");
    EXPECT_FALSE(placesPanel.rootView().rows[2].isEnabled);
}

TEST_F(PanelSessionTest, TheUpButtonOffersTheFolderAboveUnlessSwitchedOff)
{
    openPanel();
    // The Finder window shows /Users/alex/Projects, so the folder above is /Users/alex, named by
    // its last path component.
    EXPECT_EQ(panel.upFolder, (FolderPanelInterface::UpFolder{sim::Finder::fileURL(home), "alex"}));
    session().closePanel();

    defaults().set(AppSettings::showUpButton, PlistValue(false));
    openPanel();
    EXPECT_EQ(panel.upFolder, std::nullopt);
}

TEST_F(PanelSessionTest, AnOpenPanelFollowsLookChangesAndRearranging)
{
    openPanel();
    // This is a copy, so the change reaches the store only through save(). Its first entry is
    // Documents, whose row has to disappear from the panel that is still open.
    auto tree = store.tree();
    tree.erase(tree.begin());
    store.save(tree);
    world.notifications().post(AppSettings::panelLooksChanged);
    world.runUntilIdle();
    EXPECT_EQ(row("Documents"), nullptr);

    ASSERT_TRUE(panel.onMove);
    // With Documents gone, AirDrop comes third, after Projects and the separator. Moving it to
    // index 0 has to change both the shown rows and the store at once, as the queue is not run
    // before the checks.
    panel.onMove("f-airdrop", std::nullopt, 0);
    EXPECT_EQ(panel.rootView().rows.front().title, "AirDrop");
    EXPECT_EQ(store.current().front().id(), "f-airdrop");
}

} // namespace
} // namespace quarrow
