#pragma once

#include "context/ContextDetector.h"
#include "favorites/FavoriteEntry.h"
#include "panel/PanelInterface.h"
#include "platform/Events.h"
#include "platform/Log.h"
#include "platform/Menus.h"
#include "platform/Platform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class FavoritesStore;
class NetworkShares;
class Navigator;
class ObservationToken;
class Queue;
class UserDefaults;

/** The program's central coordinator: decides for every mouse event the taps hand it whether it passes or is
    swallowed, finds out (without blocking) whether a click opens the favorites panel, and runs the open panel
    through to the pick.

    Three gestures open the panel: a middle-click where the context allows it, a double-click on empty space of a
    file window or the desktop, and a single click there with the chosen modifier held. A middle-click is held back
    until its context is known (at most half a second) and replayed when it does not count; left clicks always reach
    their application and the panel opens on top of what they did.

    Main queue only. Accessibility work (detection, navigation) runs on `accessibilityQueue`, one item at a time;
    its results come back as main-queue tasks, which do nothing once the router is gone. */
class ClickRouter final {
public:
    /// What the router runs on. Everything referred to must outlive the router.
    struct Dependencies {
        Platform platform;
        ContextDetector::Ports detector;
        FavoritesStore& favorites;
        FolderPanelInterface& panel;
        Navigator& navigator;
        ContextMenus& menus;
        /// Null: no share is remembered, picks navigate at once.
        NetworkShares* shares = nullptr;
    };

    /// How long a middle-click may wait for its decision before it is replayed.
    static constexpr Duration middleClickBudget = seconds(0.5);
    /// How long a panel that a click outside is closing stays up, for a double-click to reopen it.
    static constexpr Duration closeSoonDelay = seconds(0.1);
    /// The wait for the release after an empty-space click: this many looks, this far apart.
    static constexpr int releasePolls = 100;
    static constexpr Duration releasePollInterval = seconds(0.02);
    /// How far the pointer may be from the click when the button comes up, for it not to be a drag.
    static constexpr double releaseSlop = 4.0;
    /// How far apart two presses may be for the router's own check to count them as a double-click.
    static constexpr double doubleClickSlop = 5.0;
    /// Roles of the element under the pointer that count as empty space in a window.
    static constexpr std::array<std::string_view, 5> emptySpaceRoles{
        "AXOutline", "AXList", "AXTable", "AXBrowser", "AXScrollArea"};

    /// Sets everything up and observes `panelLooksChanged`; starts nothing else.
    explicit ClickRouter(Dependencies dependencies);
    ~ClickRouter();
    ClickRouter(const ClickRouter&) = delete;
    ClickRouter& operator=(const ClickRouter&) = delete;

    /** The taps' handler: true swallows the event. May clear the modifier flags of a click on the program's own
        windows before it passes. Always answers at once. */
    bool handle(EventType type, InputEvent& event);

    /// Switches the keyboard tap on and off (the taps' `watchingKeys`); does nothing until set.
    void setWatchKeys(std::function<void(bool)> watch);

    // Panel control.

    /// Opens the panel at the pointer for the click `result` describes, which becomes the target of picks.
    void showPanel(ContextDetector::Result result);
    /// Closes the panel and everything it opened, at once. Safe when nothing is open.
    void closePanel();
    /// Closes the panel after `closeSoonDelay` unless a double-click interrupts.
    void closeSoon();
    /// Rebuilds the rows of a visible panel from the favorites; nothing when the panel is hidden.
    void refreshPanel();
    /// The panel's pick: closes it and moves the clicked window to `url` (a directory file URL or a place URL).
    void pick(const std::string& url);
    /** Shows a context menu for the panel at the event's location. A click outside the program's windows while it
        shows closes the menu and the panel and is then replayed to its window, press and release in order. */
    void showMenu(Menu menu, const InputEvent& event);

    /// Whether the system's screenshot tool has a window on screen; false when the window list cannot be read.
    bool isScreenshotToolActive() const;
    /// Whether the frontmost window of the highest layer at the point is one of the program's own.
    bool isOverOwnWindow(Point point) const;

    /// The panel's rows for a list of favorites, one per entry, in order.
    std::vector<PanelItem> panelItems(const FavoriteTree& entries) const;
    /// The folder one level up from the directory file URL `folder`: its parent, or the computer for a root.
    std::optional<FolderPanelInterface::UpFolder> upFolder(const std::optional<std::string>& folder) const;

    // What the router stands at, for its owner, commands, tests and scenarios.

    /// The click that opened the panel last (kept after it closes).
    const std::optional<ContextDetector::Result>& target() const { return panelTarget; }
    /// A middle-click's events are held while its decision is open.
    bool isDeciding() const { return !pendingEvents.empty(); }
    /// A context menu of the panel shows.
    bool isMenuOpen() const { return contextMenu.has_value(); }
    bool isPanelClosingSoon() const { return isClosingSoon; }
    FolderPanelInterface& folderPanel() { return panel; }
    /// The serial queue of every accessibility call and navigation.
    Queue& accessibilityQueue() { return *axQueue; }

private:
    struct LeftPress {
        MonotonicTime time;
        Point location;
    };

    // The click decision.
    int clickCount(const InputEvent& event);
    bool captureMiddleClick(const InputEvent& event);
    void decideMiddleClick(ContextDetector::Result result, std::int64_t id);
    void middleClickTimedOut(std::int64_t id);
    void replay(std::vector<InputEvent> events);
    void emptySpaceClick(bool reopening, Point point);
    void emptySpaceClickArrived(ContextDetector::Result result, bool reopening, MonotonicTime start, Point point);
    /// Answers, through `done` on the main queue, whether the left button came up near `point` in time.
    void waitForRelease(Point point, std::function<void(bool)> done);
    void pollRelease(Point point, int looks, std::function<void(bool)> done);

    // The open panel.
    bool openPanelPress(EventType type, InputEvent& event, int count);
    bool openPanelRelease(EventType type, InputEvent& event);
    bool menuPress(EventType type, const InputEvent& event);
    bool keyDown(const InputEvent& event);
    void contextMenuClosed(std::uint64_t menuNumber);
    bool isAvailable(const std::string& url) const;
    PanelItem panelItem(const FavoriteEntry& entry) const;

    UserDefaults& defaults() const;
    /// A task on the main queue that runs `work` only while the router exists.
    void onMain(std::function<void(ClickRouter&)> work);
    void onMainAfter(Duration delay, std::function<void(ClickRouter&)> work);

    Platform platform;
    ContextDetector::Ports detector;
    FavoritesStore& favorites;
    FolderPanelInterface& panel;
    Navigator& navigator;
    ContextMenus& menus;
    NetworkShares* shares;

    Log log;
    std::shared_ptr<Queue> axQueue;
    std::vector<InputEvent> pendingEvents;
    std::int64_t decisionID = 0;
    int upsToSwallow = 0;
    std::function<void(bool)> watchKeys;
    std::optional<ContextDetector::Result> panelTarget;
    /// The number of the context menu while one shows.
    std::optional<std::uint64_t> contextMenu;
    std::uint64_t menuCount = 0;
    bool closePanelAfterContextMenu = false;
    std::optional<InputEvent> deferredDown;
    std::optional<InputEvent> deferredUp;
    std::optional<EventType> deferredUpType;
    bool isClosingSoon = false;
    std::int64_t closeSoonID = 0;
    std::optional<LeftPress> lastLeftPress;
    std::unique_ptr<ObservationToken> looksObservation;
    /// What tasks reach the router through; emptied at destruction.
    std::shared_ptr<ClickRouter*> self;
};

} // namespace quarrow
