/*
 * Sets up a simulated desktop on which a posted mouse or key event passes through the tap to the
 * click router, whose session shows and closes a headless panel. Control also flows back: the
 * router switches key watching on the tap through a callback. Windows, files and favorites are in
 * place before the tap starts. After posting input, a test runs the world until idle before it
 * checks the outcome; openPanel() does this itself.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "capture/ClickRouter.h"
#include "capture/MiddleClickTap.h"
#include "mac/MacStrategy.h"
#include "panel/HeadlessPanel.h"
#include "platform/Runtime.h"
#include "runtime/SimRuntime.h"
#include "sim/Browser.h"
#include "sim/Finder.h"
#include "sim/SimAccessibility.h"
#include "sim/SimEvents.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "sim/program/SimContextMenus.h"
#include "sim/program/SimPanelWindow.h"
#include "storage/StoredDefaults.h"
#include "support/MemoryFavoritesStore.h"
#include "support/RecordingNavigator.h"

namespace quarrow {

/** A simulated Mac with a Finder window "projects" showing ~/Projects (a folder and a file, in list view) at
    (100, 100, 800, 500), a browser window "web" at (920, 100, 500, 500), and the click router running behind the
    taps with a headless panel mirrored on screen. Favorites: Documents, Projects, a separator, AirDrop and a group
    "Work" holding Alpha. Private log values are shown. */
class RouterFixture : public ::testing::Test {
protected:
    using Row = HeadlessPanel::Row;

    // These points depend on the frames set in the constructor: the Finder window covers x 100 to
    // 900 and y 100 to 600, the browser window x 920 to 1420 at the same height.
    static constexpr Point finderEmpty{500, 400};
    static constexpr Point finderItem{500, 163};
    static constexpr Point browserSpot{1100, 350};
    // Left of both windows and below them, so it hits neither.
    static constexpr Point desktopSpot{50, 750};

    // No title is passed, so tests find rows by titles that come from the path, such as
    // "Documents" for home + "/Documents" and "AirDrop" for "quarrow:airdrop".
    static Favorite folder(std::string id, std::string path)
    {
        return Favorite{std::move(id), std::move(path), std::nullopt, std::nullopt, std::nullopt};
    }

    RouterFixture()
    {
        world.logs().addSink(logSink);
        world.logs().setShowsPrivate(true);
        world.files().createDirectories(home + "/Projects/Alpha");
        world.files().writeAtomically(home + "/Projects/notes.txt", {});
        finder.addWindow({"projects", {100, 100, 800, 500}, home + "/Projects", sim::FinderView::list, true});
        browser.openWindow({"web", {920, 100, 500, 500}, "Start Page", ""});
        FavoriteGroup work{"g-work", "Work", {FavoriteEntry::folder(folder("f-alpha", home + "/Projects/Alpha"))},
            std::nullopt, std::nullopt};
        // Tests rely on these ids, on Documents being first and on there being five top-level
        // entries.
        store.save({FavoriteEntry::folder(folder("f-docs", home + "/Documents")),
            FavoriteEntry::folder(folder("f-projects", home + "/Projects")), FavoriteEntry::separator("s-1"),
            FavoriteEntry::folder(folder("f-airdrop", "quarrow:airdrop")), FavoriteEntry::group(std::move(work))});
        // The tap is built after the router and calls into it, so the router cannot receive it at
        // construction; this callback closes the loop.
        router.setWatchKeys([this](bool isOn) { tap.setWatchingKeys(isOn); });
        // The ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT.
        EXPECT_TRUE(tap.start());
    }

    UserDefaults& defaults() { return world.defaults().standard(); }
    PanelSession& session() { return router.session(); }

    // Shares one record with receivedMarked(): whichever is called first takes the window's
    // events, and the other then finds only later ones.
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
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(panel.isShowingAny());
        // Drops whatever the opening click delivered to the Finder window, so later checks of
        // "projects" start from nothing.
        received("projects");
    }

    bool logged(std::string_view text) const { return logSink->contains(text, "Router"); }

    // Returns the first row with this title, or null if there is none. The pointer leads into the
    // panel's own rows, so look the row up again after any step that can rebuild them.
    const Row* row(std::string_view title) const
    {
        for (const auto& r : panel.rootView().rows)
            if (r.title == title)
                return &r;
        return nullptr;
    }

    // For the Finder window's frame (100, 100, 800, 500) this gives (500, 350).
    Point centre(const Rect& r) const { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }

    // The order of the members matters, as they are built from top to bottom and destroyed in
    // reverse. The simulated apps need the world, the router needs the strategy, store, panel,
    // menus and navigator, and the tap, whose callback uses the router, comes last and goes first.
    sim::World world;
    std::string home = world.homeFolder();
    sim::Finder finder{world};
    sim::Browser browser{world};
    std::shared_ptr<CaptureLogSink> logSink = std::make_shared<CaptureLogSink>();
    MacStrategy strategy{MacStrategy::portsOf(world.platform())};
    MemoryFavoritesStore store;
    HeadlessPanel panel;
    sim::SimPanelWindow panelWindow{world, panel};
    sim::SimContextMenus menus{world};
    RecordingNavigator navigator{world.runtime(), world.logs(), strategy.detector()};
    ClickRouter router{
        {ClickRouter::portsOf(world.platform()), strategy.detector(), store, panel, navigator, menus, nullptr}};
    MiddleClickTap tap{world.events(), world.logs(), world.runtime(),
        [this](EventType type, InputEvent& event) { return router.handle(type, event); }};
};

} // namespace quarrow
