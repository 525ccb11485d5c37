#include "capture/ClickRouter.h"

#include "capture/MiddleClickTap.h"
#include "favorites/Favorites.h"
#include "favorites/FavoritesStore.h"
#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "navigation/Navigator.h"
#include "navigation/NetworkShares.h"
#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/Screens.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "settings/AppSettings.h"
#include "values/FileURL.h"
#include "values/Place.h"

#include <algorithm>
#include <utility>

namespace quarrow {

namespace {

using Weak = std::weak_ptr<ClickRouter*>;

/// The router a task holds weakly; null once it is gone. Main queue only.
ClickRouter* lockRouter(const Weak& weak)
{
    auto strong = weak.lock();
    return strong ? *strong : nullptr;
}

/// Shift, control, option and command: the flags cleared on clicks over the program's own windows.
constexpr EventFlags modifierKeyFlags = eventFlag::shift | eventFlag::control | eventFlag::option | eventFlag::command;

AppSettings::ModifierKeys modifierKeys(EventFlags flags)
{
    return {(flags & eventFlag::shift) != 0, (flags & eventFlag::control) != 0, (flags & eventFlag::option) != 0,
        (flags & eventFlag::command) != 0};
}

/// The setting that switches clicks in a context on; none for `other`.
const char* settingFor(ClickContext context)
{
    switch (context) {
    case ClickContext::finderWindow:
        return AppSettings::worksInFinder;
    case ClickContext::desktop:
        return AppSettings::worksOnDesktop;
    case ClickContext::fileDialog:
    case ClickContext::mayaDialog:
        return AppSettings::worksInDialogs;
    case ClickContext::other:
        return nullptr;
    }
    return nullptr;
}

bool isEnabledContext(const UserDefaults& defaults, ClickContext context)
{
    const auto* key = settingFor(context);
    return key && AppSettings::isOn(defaults, key);
}

/// The decoded path of a URL as the log and the share registry name it: a file URL's path without a trailing "/",
/// the rest of a place URL, else the text.
std::string urlPath(std::string_view url)
{
    if (auto path = FileURL::path(url))
        return std::string(FileURL::withoutTrailingSlash(*path));
    if (auto colon = url.find(':'); colon != std::string_view::npos)
        return std::string(url.substr(colon + 1));
    return std::string(url);
}

std::string folderText(const ContextDetector::Result& result)
{
    return result.folder ? urlPath(*result.folder) : std::string("none");
}

double inSeconds(Duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

ClickRouter::ClickRouter(Dependencies dependencies)
    : platform(dependencies.platform)
    , detector(dependencies.detector)
    , favorites(dependencies.favorites)
    , panel(dependencies.panel)
    , navigator(dependencies.navigator)
    , menus(dependencies.menus)
    , shares(dependencies.shares)
    , log(platform.logs, build::bundleIdentifier, "Router")
    , axQueue(platform.runtime.makeQueue(std::string(build::bundleIdentifier) + ".ax", QueuePriority::userInitiated))
    , self(std::make_shared<ClickRouter*>(this))
{
    Weak weak = self;
    panel.onPick = [weak](const std::string& url) {
        if (auto* router = lockRouter(weak))
            router->pick(url);
    };
    panel.isAvailable = [weak](const std::string& url) {
        auto* router = lockRouter(weak);
        return !router || router->isAvailable(url);
    };
    panel.onMove = [weak](const std::string& id, const std::optional<std::string>& groupID, int index) {
        if (auto* router = lockRouter(weak)) {
            Favorites::move(router->favorites, id, groupID, index);
            router->refreshPanel();
        }
    };
    panel.onMoveInto = [weak](const std::string& id, const std::string& groupID) {
        if (auto* router = lockRouter(weak)) {
            Favorites::moveIntoGroup(router->favorites, id, groupID);
            router->refreshPanel();
        }
    };
    looksObservation = platform.notifications.observe(
        AppSettings::panelLooksChanged, &platform.runtime.mainQueue(), [weak](const Notification&) {
            if (auto* router = lockRouter(weak))
                router->refreshPanel();
        });
}

ClickRouter::~ClickRouter()
{
    looksObservation.reset();
    *self = nullptr;
}

void ClickRouter::setWatchKeys(std::function<void(bool)> watch)
{
    watchKeys = std::move(watch);
}

UserDefaults& ClickRouter::defaults() const
{
    return platform.defaults.standard();
}

void ClickRouter::onMain(std::function<void(ClickRouter&)> work)
{
    platform.runtime.mainQueue().async([weak = Weak(self), work = std::move(work)] {
        if (auto* router = lockRouter(weak))
            work(*router);
    });
}

void ClickRouter::onMainAfter(Duration delay, std::function<void(ClickRouter&)> work)
{
    platform.runtime.mainQueue().asyncAfter(delay, [weak = Weak(self), work = std::move(work)] {
        if (auto* router = lockRouter(weak))
            work(*router);
    });
}

// MARK: Dispatch

bool ClickRouter::handle(EventType type, InputEvent& event)
{
    switch (type) {
    case EventType::leftMouseDown: {
        const int count = clickCount(event);
        if (contextMenu)
            return menuPress(type, event);
        if (panel.isShowingAny())
            return openPanelPress(type, event, count);
        if (count == 1) {
            // Without any of the four modifier keys no setting can match: the common click reads no setting.
            const auto keys = modifierKeys(event.flags);
            if ((keys.shift || keys.control || keys.option || keys.command)
                && AppSettings::isHeld(AppSettings::modifier(defaults()), keys))
                emptySpaceClick(false, event.location);
        } else if (count == 2 && AppSettings::isOn(defaults(), AppSettings::doubleClick)) {
            emptySpaceClick(false, event.location);
        }
        return false;
    }
    case EventType::rightMouseDown:
        if (contextMenu)
            return menuPress(type, event);
        if (panel.isShowingAny())
            return openPanelPress(type, event, 1);
        return false;
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
        return openPanelRelease(type, event);
    case EventType::keyDown:
        return keyDown(event);
    case EventType::otherMouseDown:
        return captureMiddleClick(event);
    case EventType::otherMouseUp:
        if (!pendingEvents.empty()) {
            pendingEvents.push_back(event);
            return true;
        }
        if (upsToSwallow >= 1) {
            --upsToSwallow;
            return true;
        }
        return false;
    case EventType::otherMouseDragged:
        if (!pendingEvents.empty()) {
            pendingEvents.push_back(event);
            return true;
        }
        return upsToSwallow > 0;
    default:
        return false;
    }
}

// MARK: The click decision

int ClickRouter::clickCount(const InputEvent& event)
{
    const auto state = event.clickState;
    const auto now = event.timestamp != MonotonicTime{} ? event.timestamp : platform.runtime.clock().now();
    if (state != 1) {
        lastLeftPress.reset();
        return int(state);
    }
    if (lastLeftPress && now > lastLeftPress->time) {
        const auto gap = now - lastLeftPress->time;
        const double moved = distance(lastLeftPress->location, event.location);
        if (gap <= platform.input.doubleClickInterval() && moved <= doubleClickSlop) {
            log.info("Double-click caught by own check (macOS said single) | gap %{public}.*f s, moved %{public}.*f pt",
                3, inSeconds(gap), 1, moved);
            lastLeftPress.reset();
            return 2;
        }
    }
    lastLeftPress = LeftPress{now, event.location};
    return 1;
}

bool ClickRouter::captureMiddleClick(const InputEvent& event)
{
    if (!AppSettings::isOn(defaults(), AppSettings::middleClick) && pendingEvents.empty())
        return false;
    if (!pendingEvents.empty()) {
        pendingEvents.push_back(event);
        return true;
    }
    if (contextMenu)
        menus.cancelTracking();
    closePanel();
    pendingEvents = {event};
    upsToSwallow = 0;
    const auto id = ++decisionID;

    axQueue->async([ports = detector, &settings = defaults(), &main = platform.runtime.mainQueue(), weak = Weak(self),
                       point = event.location, id] {
        auto result = ContextDetector::detect(ports, point);
        if (isEnabledContext(settings, result.context))
            ContextDetector::resolveFolder(ports, result);
        main.async([weak, result = std::move(result), id]() mutable {
            if (auto* router = lockRouter(weak))
                router->decideMiddleClick(std::move(result), id);
        });
    });
    onMainAfter(middleClickBudget, [id](ClickRouter& router) { router.middleClickTimedOut(id); });
    return true;
}

void ClickRouter::decideMiddleClick(ContextDetector::Result result, std::int64_t id)
{
    if (pendingEvents.empty() || id != decisionID)
        return;
    auto taken = std::exchange(pendingEvents, {});
    log.info("Middle-click → %{public}s | folder: %{private}s | %{public}s", description(result.context),
        folderText(result), result.details);
    if (!isEnabledContext(defaults(), result.context)) {
        replay(std::move(taken));
        return;
    }
    const auto downs = std::count_if(
        taken.begin(), taken.end(), [](const InputEvent& e) { return e.type == EventType::otherMouseDown; });
    const auto ups = std::count_if(
        taken.begin(), taken.end(), [](const InputEvent& e) { return e.type == EventType::otherMouseUp; });
    upsToSwallow = downs > ups ? int(downs - ups) : 0;
    showPanel(std::move(result));
}

void ClickRouter::middleClickTimedOut(std::int64_t id)
{
    if (pendingEvents.empty() || id != decisionID)
        return;
    log.notice("Middle-click check took over %{public}s; passed through", durationText(middleClickBudget));
    replay(std::exchange(pendingEvents, {}));
}

void ClickRouter::replay(std::vector<InputEvent> events)
{
    for (auto& event : events) {
        event.sourceUserData = ownEventMarker;
        platform.eventTaps.post(EventTapLocation::session, event);
    }
}

void ClickRouter::emptySpaceClick(bool reopening, Point point)
{
    auto& clock = platform.runtime.clock();
    const auto start = clock.now();
    axQueue->async([ports = detector, &settings = defaults(), &clock, &main = platform.runtime.mainQueue(),
                       weak = Weak(self), log = log, point, reopening, start] {
        auto ignored = [&] {
            if (reopening)
                main.async([weak] {
                    if (auto* router = lockRouter(weak))
                        router->closePanel();
                });
        };
        auto result = ContextDetector::detect(ports, point);
        if (!isEnabledContext(settings, result.context)) {
            log.info("Empty-space click on %{public}s (off or not ours); ignored | %{public}s | %{public}s",
                description(result.context), result.details, durationText(clock.now() - start));
            ignored();
            return;
        }
        const bool isEmptySpace = result.context == ClickContext::desktop
            || (result.hitRole
                && std::find(emptySpaceRoles.begin(), emptySpaceRoles.end(), *result.hitRole) != emptySpaceRoles.end());
        if (!isEmptySpace) {
            log.info("Click on %{public}s, not empty space; ignored", result.hitRole.value_or("?"));
            ignored();
            return;
        }
        ContextDetector::resolveFolder(ports, result);
        main.async([weak, result = std::move(result), reopening, start, point]() mutable {
            if (auto* router = lockRouter(weak))
                router->emptySpaceClickArrived(std::move(result), reopening, start, point);
        });
    });
}

void ClickRouter::emptySpaceClickArrived(
    ContextDetector::Result result, bool reopening, MonotonicTime start, Point point)
{
    const bool deciding = !pendingEvents.empty();
    const bool panelUp = panel.isShowingAny();
    if (deciding || (!reopening && panelUp)) {
        log.info(
            "Empty-space click dropped: busy (deciding %{bool,public}d, panel up %{bool,public}d)", deciding, panelUp);
        return;
    }
    log.info("Empty-space click → %{public}s | folder: %{private}s | %{public}s | %{public}s",
        description(result.context), folderText(result), result.details,
        durationText(platform.runtime.clock().now() - start));
    showPanel(std::move(result));
    waitForRelease(point, [weak = Weak(self)](bool released) {
        auto* router = lockRouter(weak);
        if (released || !router)
            return;
        router->log.info("Empty-space click turned into a drag; closed");
        router->closePanel();
    });
}

void ClickRouter::waitForRelease(Point point, std::function<void(bool)> done)
{
    pollRelease(point, 0, std::move(done));
}

void ClickRouter::pollRelease(Point point, int looks, std::function<void(bool)> done)
{
    if (platform.input.pressedMouseButtons() & pressedButton::left) {
        if (looks >= releasePolls) {
            done(false);
            return;
        }
        onMainAfter(releasePollInterval, [point, looks, done = std::move(done)](ClickRouter& router) mutable {
            router.pollRelease(point, looks + 1, std::move(done));
        });
        return;
    }
    done(distance(platform.input.pointerLocation(), point) <= releaseSlop);
}

bool ClickRouter::isOverOwnWindow(Point point) const
{
    const auto windows = platform.windowList.onScreenWindows();
    if (!windows)
        return false;
    const auto own = platform.workspace.currentProcessId();
    const WindowInfo* remembered = nullptr;
    for (const auto& window : *windows) {
        if (window.alpha && *window.alpha <= 0)
            continue;
        if (!window.layer || !window.bounds || !window.bounds->contains(point))
            continue;
        if (window.ownerPid == own && *window.layer >= windowLevel::popUpMenu)
            return true;
        if (!remembered || *window.layer > *remembered->layer)
            remembered = &window;
    }
    return remembered && remembered->ownerPid == own;
}

bool ClickRouter::isScreenshotToolActive() const
{
    const auto windows = platform.windowList.onScreenWindows();
    if (!windows)
        return false;
    return std::any_of(windows->begin(), windows->end(), [](const WindowInfo& window) {
        return window.ownerName == "screencapture" || window.ownerName == "screencaptureui";
    });
}

// MARK: Panel control

void ClickRouter::showPanel(ContextDetector::Result result)
{
    panelTarget = std::move(result);
    panel.upFolder
        = AppSettings::isOn(defaults(), AppSettings::showUpButton) ? upFolder(panelTarget->folder) : std::nullopt;
    panel.showsFilter = AppSettings::isOn(defaults(), AppSettings::showFilterField);
    panel.show(panelItems(favorites.tree()), platform.input.pointerLocation());
    if (watchKeys)
        watchKeys(true);
    if (shares)
        shares->rememberShares();
}

void ClickRouter::closePanel()
{
    isClosingSoon = false;
    ++closeSoonID;
    panel.cancelEditing();
    panel.cancelDrag();
    panel.closeSubmenu();
    panel.hide();
    if (watchKeys)
        watchKeys(false);
}

void ClickRouter::closeSoon()
{
    panel.closeSubmenu();
    panel.cancelEditing();
    isClosingSoon = true;
    const auto id = ++closeSoonID;
    onMainAfter(closeSoonDelay, [id](ClickRouter& router) {
        if (router.isClosingSoon && router.closeSoonID == id)
            router.closePanel();
    });
}

void ClickRouter::refreshPanel()
{
    if (!panel.isShowingAny())
        return;
    panel.setItems(panelItems(favorites.tree()));
    panel.reload();
}

void ClickRouter::pick(const std::string& url)
{
    if (!panelTarget)
        return;
    auto target = *panelTarget;
    closePanel();
    const auto path = urlPath(url);
    log.notice("Picked %{private}s from %{public}s", path, description(target.context));

    if (auto place = Place::fromURL(url)) {
        if (target.place && *target.place == *place) {
            log.info("Already there; not navigating");
            return;
        }
        axQueue->async([&navigator = navigator, place = *place, target] { navigator.navigateToPlace(place, target); });
        return;
    }
    if (shares) {
        if (auto share = shares->shareForPath(path)) {
            shares->connectShare(*share, url, path, [weak = Weak(self), target](std::optional<std::string> mounted) {
                auto* router = lockRouter(weak);
                if (!mounted || !router)
                    return;
                router->axQueue->async([&navigator = router->navigator, url = *mounted, target] {
                    navigator.navigateToFolder(url, target);
                });
            });
            return;
        }
    }
    if (target.folder && Navigation::isSameFolder(*target.folder, url)) {
        log.info("Already there; not navigating");
        return;
    }
    axQueue->async([&navigator = navigator, url, target] { navigator.navigateToFolder(url, target); });
}

bool ClickRouter::isAvailable(const std::string& url) const
{
    return !(panelTarget && panelTarget->context == ClickContext::mayaDialog && Place::fromURL(url));
}

bool ClickRouter::openPanelPress(EventType type, InputEvent& event, int count)
{
    const auto point = event.location;
    if (isOverOwnWindow(point)) {
        event.flags &= ~modifierKeyFlags;
        return false;
    }
    const bool isLeft = type == EventType::leftMouseDown;
    if (isClosingSoon) {
        if (isLeft && count == 2 && AppSettings::isOn(defaults(), AppSettings::doubleClick)) {
            isClosingSoon = false;
            ++closeSoonID;
            emptySpaceClick(true, point);
        }
        return false;
    }
    if (isScreenshotToolActive())
        return false;
    if (isLeft && AppSettings::isOn(defaults(), AppSettings::doubleClick))
        closeSoon();
    else
        closePanel();
    return false;
}

bool ClickRouter::openPanelRelease(EventType type, InputEvent& event)
{
    if (deferredDown && deferredUpType == type) {
        deferredUp = event;
        return true;
    }
    if (panel.isShowingAny() && isOverOwnWindow(event.location))
        event.flags &= ~modifierKeyFlags;
    return false;
}

bool ClickRouter::menuPress(EventType type, const InputEvent& event)
{
    if (isOverOwnWindow(event.location) || deferredDown)
        return false;
    deferredDown = event;
    deferredUp.reset();
    deferredUpType = type == EventType::leftMouseDown ? EventType::leftMouseUp : EventType::rightMouseUp;
    closePanelAfterContextMenu = true;
    menus.cancelTracking();
    return true;
}

bool ClickRouter::keyDown(const InputEvent& event)
{
    if (!panel.isShowingAny() && !contextMenu) {
        if (watchKeys)
            watchKeys(false);
        return false;
    }
    if (event.keyCode != keyCode::escape || panel.isEditingAny())
        return false;
    if (contextMenu) {
        menus.cancelTracking();
        return true;
    }
    if (panel.filterText().empty()) {
        closePanel();
    } else {
        panel.setFilterText({});
        panel.reload();
    }
    return true;
}

void ClickRouter::showMenu(Menu menu, const InputEvent& event)
{
    const auto number = ++menuCount;
    contextMenu = number;
    menus.popUp(std::move(menu), event, [weak = Weak(self), number] {
        if (auto* router = lockRouter(weak))
            router->contextMenuClosed(number);
    });
}

void ClickRouter::contextMenuClosed(std::uint64_t menuNumber)
{
    // A menu that another one replaced reports its closing too; only the latest one counts.
    if (contextMenu != menuNumber)
        return;
    contextMenu.reset();
    if (closePanelAfterContextMenu) {
        closePanelAfterContextMenu = false;
        closePanel();
    }
    if (deferredDown) {
        std::vector<InputEvent> click{*deferredDown};
        if (deferredUp)
            click.push_back(*deferredUp);
        deferredDown.reset();
        deferredUp.reset();
        deferredUpType.reset();
        replay(std::move(click));
    }
}

// MARK: Rows

std::vector<PanelItem> ClickRouter::panelItems(const FavoriteTree& entries) const
{
    std::vector<PanelItem> items;
    items.reserve(entries.size());
    for (const auto& entry : entries)
        items.push_back(panelItem(entry));
    return items;
}

PanelItem ClickRouter::panelItem(const FavoriteEntry& entry) const
{
    if (const auto* group = entry.asGroup()) {
        PanelGroup item;
        item.id = group->id;
        item.title = group->name;
        item.children = panelItems(group->children);
        item.icon = group->symbol ? IconStyle{*group->symbol, group->tint}
                                  : IconStyle::fromDefaults(defaults(), AppSettings::defaultGroupIcon,
                                      AppSettings::defaultGroupIconTint, AppSettings::defaultGroupSymbol);
        return PanelItem::group(std::move(item));
    }
    const auto* favorite = entry.asFolder();
    if (!favorite)
        return PanelItem::separator(entry.id());

    const auto& path = favorite->path;
    std::optional<Place> place;
    if (Place::isPlaceURL(path))
        place = Place::fromURL(path);
    PanelFolder item;
    item.id = favorite->id;
    item.url = place ? place->url() : FileURL::fromPath(path, true);
    item.title = favorite->displayName(detector.folderInfo);
    item.tooltip = (place ? place->title(platform.system, platform.localizer) : path) + "\n"
        + platform.localizer.text("Right-click for options");
    if (favorite->symbol) {
        item.icon = IconStyle{*favorite->symbol, favorite->tint};
    } else if (!place) {
        const std::string trimmed(FileURL::withoutTrailingSlash(path));
        const auto& special = detector.folderInfo.specialFolderSymbols();
        const bool hasOwnIcon
            = special.find(trimmed) != special.end() || FolderInfo::volumeSymbol(detector.folderInfo, trimmed);
        if (!hasOwnIcon)
            item.icon = IconStyle::fromDefaults(defaults(), AppSettings::defaultFolderIcon,
                AppSettings::defaultFolderIconTint, AppSettings::defaultFolderSymbol);
    }
    return PanelItem::folder(std::move(item));
}

std::optional<FolderPanelInterface::UpFolder> ClickRouter::upFolder(const std::optional<std::string>& folder) const
{
    if (!folder)
        return std::nullopt;
    auto path = FileURL::path(*folder);
    if (!path)
        return std::nullopt;
    const auto standardized = FileURL::standardizedPath(*path);
    std::vector<std::string_view> pieces;
    std::string_view rest = standardized;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto piece = rest.substr(0, slash);
        if (!piece.empty())
            pieces.push_back(piece);
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    if (pieces.empty() || (pieces.size() == 2 && pieces[0] == "Volumes")) {
        const auto computer = Place::computer();
        return FolderPanelInterface::UpFolder{computer.url(), computer.title(platform.system, platform.localizer)};
    }
    const auto slash = standardized.rfind('/');
    const auto parent = slash == 0 ? std::string("/") : standardized.substr(0, slash);
    return FolderPanelInterface::UpFolder{
        FileURL::fromPath(parent, true), FolderInfo::displayName(detector.folderInfo, parent)};
}

} // namespace quarrow
