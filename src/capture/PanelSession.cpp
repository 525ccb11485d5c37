/*
 * Runs the favorites panel from the detected window to the navigation that follows a pick.
 * showPanel may first ask a background queue for the open folder windows; the answer or a time
 * limit, whichever comes first, leads to present, and pick closes the panel before the navigator
 * is called on the accessibility queue. Late callbacks are recognised by counters: a request,
 * delayed closing or menu whose number is no longer current is ignored. Keys, context menus and
 * held-back clicks act on the same state.
 */
#include "capture/PanelSession.h"

#include <utility>
#include <vector>

#include "capture/MiddleClickTap.h"
#include "capture/URLText.h"
#include "context/Detector.h"
#include "favorites/Favorites.h"
#include "favorites/FavoritesStore.h"
#include "folders/FolderInfo.h"
#include "navigation/Navigator.h"
#include "navigation/NetworkShares.h"
#include "panel/IconPickerPanel.h"
#include "panel/PanelRows.h"
#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "values/FileURL.h"
#include "values/Place.h"

namespace quarrow {

PanelSession::PanelSession(Dependencies dependencies)
    : ports(dependencies.ports)
    , detector(dependencies.detector)
    , folders(dependencies.detector.folderInfo())
    , favorites(dependencies.favorites)
    , panel(dependencies.panel)
    , navigator(dependencies.navigator)
    , menus(dependencies.menus)
    , picker(dependencies.picker)
    , shares(dependencies.shares)
    , axQueue(dependencies.accessibilityQueue)
    , placeUnavailableReason(std::move(dependencies.placeUnavailableReason))
    , backKeyIsAltLeft(dependencies.backKeyIsAltLeft)
    , log(ports.logs, build::bundleIdentifier, "Router")
{
    panel.onPick = lifetime.guard([this](const std::string& url) { pick(url); });
    // This question and the next must return a value even after the session has ended, so they
    // watch the lifetime themselves: a late caller hears that the URL is available and gets no
    // reason.
    panel.isAvailable
        = [watched = lifetime.watch(), this](const std::string& url) { return !watched.lock() || isAvailable(url); };
    panel.whyUnavailable = [watched = lifetime.watch(), this](
                               const std::string& url) { return watched.lock() ? whyUnavailable(url) : std::nullopt; };
    panel.onMove = lifetime.guard([this](const std::string& id, const std::optional<std::string>& groupID, int index) {
        Favorites::move(favorites, id, groupID, index);
    });
    panel.onMoveInto = lifetime.guard([this](const std::string& id, const std::string& groupID) {
        Favorites::moveIntoGroup(favorites, id, groupID);
    });
    looksObservation = ports.notifications.observe(AppSettings::panelLooksChanged, &ports.runtime.mainQueue(),
        lifetime.guard([this](const Notification&) { refreshPanel(); }));
    favoritesObservation = favorites.observeChanges(lifetime.guard([this] { refreshPanel(); }));
}

PanelSession::~PanelSession() = default;

void PanelSession::setWatchKeys(std::function<void(bool)> watch)
{
    watchKeys = std::move(watch);
}

UserDefaults& PanelSession::defaults() const
{
    return ports.defaults.standard();
}

// MARK: Showing and closing

namespace {

/// The symbol of a row for a window of the file manager.
constexpr std::string_view openWindowSymbol = "macwindow";

} // namespace

// Each call starts a new request, which makes answers under way for an earlier one stale. Outside
// dialogs, or with the setting off, the panel is presented within the call; otherwise the result
// waits in pendingShow until openWindowsAnswered takes it.
void PanelSession::showPanel(Detection::Result result, std::optional<Rect> centredOn)
{
    pendingShow.reset();
    const auto request = ++windowsRequest;
    windowRows.clear();
    if (!isDialog(result.context) || !AppSettings::isOn(defaults(), AppSettings::showsOpenWindowsInDialogs)) {
        present(std::move(result), centredOn);
        return;
    }
    pendingShow = PendingShow{std::move(result), centredOn};
    if (!windowsQueue)
        windowsQueue = ports.runtime.makeQueue(
            std::string(build::bundleIdentifier) + ".openwindows", QueuePriority::userInitiated);
    auto answered = lifetime.guard(
        [this, request](std::vector<std::string> folders) { openWindowsAnswered(request, std::move(folders)); });
    // The reading runs off the main queue, so this work captures the detector and the main queue
    // and does not touch the session. The result goes back to the main queue, where the guard
    // checks the lifetime first.
    windowsQueue->async(
        [&detector = detector, &main = ports.runtime.mainQueue(), answered, watched = lifetime.watch()] {
            if (watched.expired())
                return;
            auto folders = detector.openFolderWindows(openWindowsRead);
            main.async([answered, folders = std::move(folders)]() mutable { answered(std::move(folders)); });
        });
    // Answer and time limit race with the same request number. If request 5 is answered in time,
    // the answer empties pendingShow and the timer later finds nothing to show; if the timer wins,
    // the late answer is dropped the same way.
    ports.runtime.mainQueue().asyncAfter(
        openWindowsLimit, lifetime.guard([this, request] { openWindowsAnswered(request, std::nullopt); }));
}

void PanelSession::openWindowsAnswered(std::uint64_t request, std::optional<std::vector<std::string>> folders)
{
    if (request != windowsRequest || !pendingShow)
        return;
    // Taken out before presenting, so a request is presented at most once. An empty folder list
    // still counts as an answer; only the time limit passes no value.
    auto pending = std::exchange(pendingShow, std::nullopt);
    if (folders)
        windowRows = openWindowItems(*folders, pending->result);
    else
        log.info("Open windows: no answer within 0.25 seconds; the panel shows without them");
    present(std::move(pending->result), pending->centredOn);
}

std::vector<PanelItem> PanelSession::openWindowItems(
    const std::vector<std::string>& windowFolders, const Detection::Result& target)
{
    std::vector<PanelItem> rows;
    std::vector<std::string> listed;
    for (const auto& folder : windowFolders) {
        // The limit counts folders that became rows, not windows looked at, and the separator
        // comes on top: the result has at most openWindowRows + 1 items.
        if (rows.size() >= openWindowRows)
            break;
        if (target.folder && Navigation::isSameFolder(*target.folder, folder))
            continue;
        if (std::any_of(listed.begin(), listed.end(),
                [&](const std::string& shown) { return Navigation::isSameFolder(shown, folder); }))
            continue;
        const auto path = FileURL::path(folder);
        if (!path)
            continue;
        const auto plain = FileURL::standardizedPath(FileURL::withoutTrailingSlash(*path));
        listed.push_back(folder);
        rows.push_back(PanelItem::folder({"", folder, FolderInfo::displayName(folders, plain), plain,
            IconStyle{std::string(openWindowSymbol), std::nullopt}}));
    }
    if (!rows.empty())
        rows.push_back(PanelItem::separator(""));
    return rows;
}

std::vector<PanelItem> PanelSession::itemsWithWindows()
{
    // The window rows are copied, not moved, because a refresh of the open panel joins the same
    // ones to freshly built favorites.
    auto items = windowRows;
    auto favoriteRows = PanelRows::items(favorites.tree(), {defaults(), folders, ports.system, ports.localizer});
    items.insert(
        items.end(), std::make_move_iterator(favoriteRows.begin()), std::make_move_iterator(favoriteRows.end()));
    return items;
}

void PanelSession::present(Detection::Result result, std::optional<Rect> centredOn)
{
    // The target is set first: the up folder, the back folder and the panel's availability
    // questions read it.
    panelTarget = std::move(result);
    const PanelRows::Sources sources{defaults(), folders, ports.system, ports.localizer};
    panel.upFolder = AppSettings::isOn(defaults(), AppSettings::showUpButton)
        ? PanelRows::upFolder(panelTarget->folder, sources)
        : std::nullopt;
    panel.backFolder = wayBackFor(*panelTarget);
    panel.showsFilter = AppSettings::isOn(defaults(), AppSettings::showFilterField);
    auto items = itemsWithWindows();
    if (centredOn)
        panel.showCentred(std::move(items), *centredOn);
    else
        panel.show(std::move(items), ports.input.pointerLocation());
    // Watching begins after the panel is shown, because keyDown switches it off again when it
    // finds nothing open.
    if (watchKeys)
        watchKeys(true);
    if (shares)
        shares->rememberShares();
}

void PanelSession::closePanel()
{
    // Dropping pendingShow and raising both counters voids an open-windows answer and a delayed
    // closing that are still under way; otherwise they could open a panel now or close the next
    // one. panelTarget is kept.
    pendingShow.reset();
    ++windowsRequest;
    closingSoon = false;
    ++closeSoonID;
    hideIconPicker();
    panel.cancelEditing();
    panel.cancelDrag();
    panel.closeSubmenu();
    panel.hide();
    if (watchKeys)
        watchKeys(false);
}

// Picker, submenu and edits go at once, the panel itself after the delay. Say this call takes
// number 7: keepOpen or another closeSoon raises the counter to 8, and the timer holding 7 then
// does nothing.
void PanelSession::closeSoon()
{
    hideIconPicker();
    panel.closeSubmenu();
    panel.cancelEditing();
    closingSoon = true;
    const auto id = ++closeSoonID;
    ports.runtime.mainQueue().asyncAfter(closeSoonDelay, lifetime.guard([this, id] {
        if (closingSoon && closeSoonID == id)
            closePanel();
    }));
}

void PanelSession::keepOpen()
{
    closingSoon = false;
    ++closeSoonID;
}

void PanelSession::closeAll()
{
    if (contextMenu)
        menus.cancelTracking();
    closePanel();
}

void PanelSession::hideIconPicker()
{
    picker.hide();
    panel.setIconPickerOpen(false);
}

void PanelSession::refreshPanel()
{
    if (!panel.isShowingAny())
        return;
    panel.setItems(itemsWithWindows());
    panel.reload();
}

// MARK: The pick

namespace {

/// Whether the clicked window shows the picked place or folder already; no navigator is asked then.
bool isAlreadyThere(const Detection::Result& target, const std::optional<Place>& place, const std::string& url)
{
    if (place)
        return target.place == *place;
    return target.folder && Navigation::isSameFolder(*target.folder, url);
}

} // namespace

void PanelSession::pick(const std::string& url)
{
    if (!panelTarget)
        return;
    // Copied because the queued work and the share callback use it after this call, when
    // panelTarget may already describe another window.
    auto target = *panelTarget;
    closePanel();
    const auto path = URLText::path(url);
    log.notice("Picked %{private}s from %{public}s", path, detector.description(target.context));

    const auto place = Place::fromURL(url);
    // A folder on a share that is not mounted is never "there", whatever the window still shows.
    const auto share = !place && shares ? shares->shareForPath(path) : std::nullopt;
    if (!share && isAlreadyThere(target, place, url)) {
        log.info("Already there; not navigating");
        return;
    }
    // Reached only when a folder or place is to be opened, so picking what the window already
    // shows leaves the way back as it was.
    rememberWayBack(target);
    if (place) {
        axQueue.async([&navigator = navigator, place = *place, target] { navigator.navigateToPlace(place, target); });
        return;
    }
    if (share) {
        shares->connectShare(*share, url, path, lifetime.guard([this, target](std::optional<std::string> mounted) {
            if (!mounted)
                return;
            axQueue.async(
                [&navigator = navigator, url = *mounted, target] { navigator.navigateToFolder(url, target); });
        }));
        return;
    }
    axQueue.async([&navigator = navigator, url, target] { navigator.navigateToFolder(url, target); });
}

// Keeps at most one entry per window, the newest last. After a pick from A to B the entry is A;
// going back picks A while the window shows B, so B is stored and the next way back leads there.
void PanelSession::rememberWayBack(const Detection::Result& target)
{
    if (!target.window)
        return;
    std::optional<std::string> url = target.folder;
    if (!url && target.place)
        url = target.place->url();
    // The old entry goes even when there is no new location, so the window does not offer an
    // outdated one.
    std::erase_if(waysBack, [&](const WayBack& way) { return way.window == *target.window; });
    if (!url)
        return;
    waysBack.push_back({*target.window, *url});
    if (waysBack.size() > rememberedWindows)
        waysBack.erase(waysBack.begin());
}

std::optional<FolderPanelInterface::UpFolder> PanelSession::wayBackFor(const Detection::Result& target) const
{
    if (!target.window)
        return std::nullopt;
    for (const auto& way : waysBack) {
        if (!(way.window == *target.window))
            continue;
        const auto place = Place::fromURL(way.url);
        // Going back to what the window already shows would change nothing, so no way back is
        // offered.
        if (isAlreadyThere(target, place, way.url))
            return std::nullopt;
        if (place)
            return FolderPanelInterface::UpFolder{way.url, place->title(ports.system, ports.localizer)};
        const auto path = FileURL::path(way.url);
        if (!path)
            return std::nullopt;
        return FolderPanelInterface::UpFolder{
            way.url, FolderInfo::displayName(folders, FileURL::standardizedPath(FileURL::withoutTrailingSlash(*path)))};
    }
    return std::nullopt;
}

bool PanelSession::goBack()
{
    if (!panel.isShowingAny() || !panel.backFolder || !panelTarget)
        return false;
    pick(panel.backFolder->url);
    return true;
}

bool PanelSession::isAvailable(const std::string& url) const
{
    return !whyUnavailable(url) && (!panelTarget || PanelRows::isAvailable(url, panelTarget->context));
}

std::optional<std::string> PanelSession::whyUnavailable(const std::string& url) const
{
    if (!placeUnavailableReason || !Place::isPlaceURL(url))
        return std::nullopt;
    auto place = Place::fromURL(url);
    return place ? placeUnavailableReason(*place) : std::nullopt;
}

// MARK: Keys and context menus

bool PanelSession::keyDown(const InputEvent& event)
{
    if (!panel.isShowingAny() && !contextMenu && !picker.isVisible()) {
        if (watchKeys)
            watchKeys(false);
        return false;
    }
    // Other flags are masked out and the rest compared exactly: adding Shift to the back key's
    // combination prevents a match, while Caps Lock makes no difference.
    const auto modifiers
        = event.flags & (eventFlag::command | eventFlag::option | eventFlag::control | eventFlag::shift);
    const bool isBackKey = backKeyIsAltLeft ? event.keyCode == keyCode::leftArrow && modifiers == eventFlag::option
                                            : keyName(event.keyCode) == "[" && modifiers == eventFlag::command;
    if (isBackKey && !contextMenu && !picker.isVisible() && !panel.isEditingAny())
        return goBack();
    if (event.keyCode != keyCode::escape || panel.isEditingAny())
        return false;
    // From here Escape undoes one layer per press: the context menu, the picker's search text, the
    // picker, the panel's filter and at last the panel.
    if (contextMenu) {
        menus.cancelTracking();
        return true;
    }
    if (picker.isVisible()) {
        if (picker.searchText().empty()) {
            hideIconPicker();
            panel.restoreFocus();
        } else {
            picker.clearSearch();
            picker.reload();
        }
        return true;
    }
    if (!panel.isShowingAny())
        return false;
    if (panel.filterText().empty()) {
        closePanel();
    } else {
        panel.setFilterText({});
        panel.reload();
    }
    return true;
}

void PanelSession::showMenu(Menu menu, const InputEvent& event)
{
    const auto number = ++menuCount;
    // The number is stored before popUp, so a closing reported during that call is already judged
    // by the new menu. If menu 4 replaces menu 3, the report for 3 does not match and is ignored.
    contextMenu = number;
    menus.popUp(std::move(menu), event, lifetime.guard([this, number] { contextMenuClosed(number); }));
}

// Holds back one press and cancels the menu; contextMenuClosed replays it. A second press gets
// false while the first is held.
bool PanelSession::deferPress(EventType type, const InputEvent& event)
{
    if (deferredDown)
        return false;
    deferredDown = event;
    deferredUp.reset();
    deferredUpType = type == EventType::leftMouseDown ? EventType::leftMouseUp : EventType::rightMouseUp;
    // The held press and this flag are set before the cancelling, since contextMenuClosed reads
    // both and may run within that call.
    closePanelAfterContextMenu = true;
    menus.cancelTracking();
    return true;
}

bool PanelSession::deferRelease(EventType type, const InputEvent& event)
{
    // After a held left press only a left release is taken; a right release gets false, and so
    // does a release that comes after the replay.
    if (!deferredDown || deferredUpType != type)
        return false;
    deferredUp = event;
    return true;
}

void PanelSession::contextMenuClosed(std::uint64_t menuNumber)
{
    // A menu that another one replaced reports its closing too; only the latest one counts.
    if (contextMenu != menuNumber)
        return;
    contextMenu.reset();
    panel.contextMenuClosed();
    if (closePanelAfterContextMenu) {
        closePanelAfterContextMenu = false;
        closePanel();
    }
    if (deferredDown) {
        std::vector<InputEvent> click{*deferredDown};
        // If the menu closed before the button came up, the press is replayed alone; its release
        // then finds nothing held here.
        if (deferredUp)
            click.push_back(*deferredUp);
        // Cleared before the replay, so that a further press can be held. The replayed events
        // carry the program's own marker, and the tap passes them without asking its handler.
        deferredDown.reset();
        deferredUp.reset();
        deferredUpType.reset();
        replayAsOwn(ports.eventTaps, std::move(click));
    }
}

} // namespace quarrow
