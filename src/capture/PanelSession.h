#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "context/Detection.h"
#include "panel/PanelInterface.h"
#include "platform/Events.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/Menus.h"

namespace quarrow {

class DefaultsSystem;
class Detector;
class EventTaps;
class FavoritesStore;
class FolderInfoContext;
class IconPickerPanel;
class InputState;
class Localizer;
class LogHub;
class NetworkShares;
class Navigator;
class NotificationCenter;
class ObservationToken;
class Queue;
class Runtime;
class SystemInfo;
class UserDefaults;
struct Place;

/** The open favorites panel, from the click that shows it to the pick: shows it at the pointer for a target, closes
    it at once or soon, answers Escape while it (or one of its context menus) is open, shows its context menus and
    carries out the pick, moving the target window to the picked folder or place.

    Main queue only. Navigation runs on the accessibility queue it is given; work it schedules on the main queue does
    nothing once the session is gone. */
class PanelSession final {
public:
    /// The ports the session uses.
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        NotificationCenter& notifications;
        Localizer& localizer;
        LogHub& logs;
        SystemInfo& system;
        /// The pointer, where the panel opens.
        InputState& input;
        /// Where a click held back while a context menu shows is replayed.
        EventTaps& eventTaps;
    };

    /// What the session runs on. Everything referred to must outlive the session.
    struct Dependencies {
        Ports ports;
        /// What the targets were read by: the names of folders, for the rows, and the words the log names a
        /// target's context by.
        Detector& detector;
        FavoritesStore& favorites;
        FolderPanelInterface& panel;
        Navigator& navigator;
        ContextMenus& menus;
        IconPickerPanel& picker;
        /// Null: no share is remembered, picks navigate at once.
        NetworkShares* shares;
        /// The serial queue navigation runs on.
        Queue& accessibilityQueue;
        /// Why a place cannot be shown on this desktop (its rows are disabled with that tool tip); unset: all can.
        std::function<std::optional<std::string>(const Place&)> placeUnavailableReason = {};
        /// The panel's key for the back button is Alt+Left (a freedesktop desktop's), not Command-[ (the Mac's).
        bool backKeyIsAltLeft = false;
    };

    /// How many windows the way back is remembered for, the ones moved last.
    static constexpr std::size_t rememberedWindows = 32;
    /// A dialog's panel lists the folders of at most this many of the file manager's open windows...
    static constexpr std::size_t openWindowRows = 5;
    /// ...read from at most this many windows...
    static constexpr std::size_t openWindowsRead = 20;
    /// ...when they answer within this long; else the panel shows without them.
    static constexpr Duration openWindowsLimit = seconds(0.25);

    /// How long a panel that a click outside is closing stays up, for a double-click to reopen it.
    static constexpr Duration closeSoonDelay = seconds(0.1);

    /** Sets the panel's callbacks and observes `panelLooksChanged` and the favorites' changes, which rebuild the rows
        of a visible panel whoever made them; shows nothing. */
    explicit PanelSession(Dependencies dependencies);
    ~PanelSession();
    PanelSession(const PanelSession&) = delete;
    PanelSession& operator=(const PanelSession&) = delete;

    /// Switches the keyboard tap on and off: on while the panel shows; does nothing until set.
    void setWatchKeys(std::function<void(bool)> watch);

    /** Opens the panel at the pointer (centred on `centredOn` when given) for the click or shortcut `result`
        describes, which becomes the target of picks. Starts remembering the mounted network shares. The panel of an
        Open/Save or Maya dialog starts with the folders of the file manager's open windows (unless the setting is
        off): it shows once they answered, or after `openWindowsLimit` without them. */
    void showPanel(Detection::Result result, std::optional<Rect> centredOn = std::nullopt);
    /// Closes the panel and everything it opened, at once. Safe when nothing is open.
    void closePanel();
    /** Takes the target window back to the folder it showed before the program last moved it (the panel's back
        button); false when the panel shows no back button. */
    bool goBack();
    /// Closes the panel after `closeSoonDelay` unless `keepOpen` or another close comes first.
    void closeSoon();
    /// Cancels a pending `closeSoon`; the panel stays as it is.
    void keepOpen();
    /// Ends a context menu's tracking when one shows, then closes the panel.
    void closeAll();

    /** Shows a context menu for the panel at the event's location. A press outside the program's windows while it
        shows (`deferPress`) closes the menu and the panel and is then replayed to its window, press and release in
        order. */
    void showMenu(Menu menu, const InputEvent& event);
    /** A left or right press outside the program's windows while a context menu shows: holds it back and ends the
        menu's tracking; true swallows it. False, holding nothing, when a press is held already. */
    bool deferPress(EventType type, const InputEvent& event);
    /// A release of the held press: kept for its replay and swallowed (true). False for any other release.
    bool deferRelease(EventType type, const InputEvent& event);
    /** A key press while keys are watched. Escape closes an open context menu, else clears the icon picker's search
        text, else closes the picker, else clears the panel's filter text, else closes the panel; during a rename it
        passes. True swallows the key. Switches the keyboard tap off when
        nothing is open. */
    bool keyDown(const InputEvent& event);

    /// Hides the icon picker; the panel's rows follow the pointer again.
    void hideIconPicker();

    /// The panel or one of its sub-panels shows.
    bool isShowing() const { return panel.isShowingAny(); }
    /// A context menu of the panel shows.
    bool isMenuOpen() const { return contextMenu.has_value(); }
    /// The panel is closing after `closeSoonDelay`.
    bool isClosingSoon() const { return closingSoon; }
    /// The click that opened the panel last (kept after it closes).
    const std::optional<Detection::Result>& target() const { return panelTarget; }

private:
    /// Rebuilds the rows of a visible panel from the favorites; nothing when the panel is hidden.
    void refreshPanel();
    /// The panel's pick: closes it and moves the target window to `url` (a directory file URL or a place URL).
    void pick(const std::string& url);
    void contextMenuClosed(std::uint64_t menuNumber);
    bool isAvailable(const std::string& url) const;
    /// Why `url`, a place's URL, cannot be shown on this desktop; nothing for a folder or a place that can be.
    std::optional<std::string> whyUnavailable(const std::string& url) const;
    UserDefaults& defaults() const;

    Ports ports;
    Detector& detector;
    FolderInfoContext& folders;
    FavoritesStore& favorites;
    FolderPanelInterface& panel;
    Navigator& navigator;
    ContextMenus& menus;
    IconPickerPanel& picker;
    NetworkShares* shares;
    Queue& axQueue;
    std::function<std::optional<std::string>(const Place&)> placeUnavailableReason;
    bool backKeyIsAltLeft;
    /// What a window showed before the program last moved it: a folder's URL, or a place's.
    struct WayBack {
        AXElement window;
        std::string url;
    };
    /// Newest last; at most `rememberedWindows`.
    std::vector<WayBack> waysBack;
    /// Remembers where the window `target` names is now, before it moves; nothing for a target without a window.
    void rememberWayBack(const Detection::Result& target);
    /// Where the back button takes the target's window; none when nothing is remembered or the window is there.
    std::optional<FolderPanelInterface::UpFolder> wayBackFor(const Detection::Result& target) const;

    /// Shows the panel for `result` with `windowRows` above the favorites.
    void present(Detection::Result result, std::optional<Rect> centredOn);
    /// The open windows' folders arrived (absent: the wait ran out) for the panel that request `request` waits for.
    void openWindowsAnswered(std::uint64_t request, std::optional<std::vector<std::string>> folders);
    /// The rows of the open windows' folders, and a separator after them; none without folders.
    std::vector<PanelItem> openWindowItems(
        const std::vector<std::string>& windowFolders, const Detection::Result& target);
    std::vector<PanelItem> itemsWithWindows();

    std::shared_ptr<Queue> windowsQueue;
    /// The panel waiting for the open windows' answer.
    struct PendingShow {
        Detection::Result result;
        std::optional<Rect> centredOn;
    };
    std::optional<PendingShow> pendingShow;
    std::uint64_t windowsRequest = 0;
    /// The rows of open windows the panel shows.
    std::vector<PanelItem> windowRows;

    Log log;
    std::function<void(bool)> watchKeys;
    std::optional<Detection::Result> panelTarget;
    /// The number of the context menu while one shows.
    std::optional<std::uint64_t> contextMenu;
    std::uint64_t menuCount = 0;
    bool closePanelAfterContextMenu = false;
    std::optional<InputEvent> deferredDown;
    std::optional<InputEvent> deferredUp;
    std::optional<EventType> deferredUpType;
    bool closingSoon = false;
    std::int64_t closeSoonID = 0;
    std::unique_ptr<ObservationToken> looksObservation;
    std::unique_ptr<ObservationToken> favoritesObservation;
    /// What scheduled work reaches the session through; ends first.
    Lifetime lifetime;
};

} // namespace quarrow
