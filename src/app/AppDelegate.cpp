/*
 * Builds the objects behind the click tap, the panel shortcut and the windows, and wires them
 * together through callbacks. After launch a repeating timer refreshes the setup state; a change
 * in readiness starts or drops the event tap, whose events go to the router. Windows are shown
 * through the shell, which may be null, so calls to it are checked first. Callbacks that other
 * objects keep are mostly wrapped by `lifetime`, which the destructor ends before it takes the
 * objects down in order of dependence.
 */
#include "app/AppDelegate.h"

#include "app/AppShell.h"
#include "context/Detector.h"
#include "favorites/ConfigStore.h"
#include "favorites/SpecialFolders.h"
#include "favorites/StarterSets.h"
#include "navigation/PlatformStrategy.h"
#include "navigation/ServerShares.h"
#include "panel/SymbolCatalogue.h"
#include "platform/ApplicationInfo.h"
#include "platform/BuildSettings.h"
#include "platform/Dialogs.h"
#include "platform/FinderSidebar.h"
#include "platform/KnownFolders.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "ui/FileActions.h"
#include "ui/SetupState.h"
#include "ui/SetupView.h"
#include "ui/SpecialFoldersView.h"
#include "ui/TourView.h"
#include "ui/Updater.h"

namespace quarrow {

namespace {

/// Finder's sidebar on a platform without one: every list empty.
class NoFinderSidebar final : public FinderSidebar {
public:
    std::vector<std::optional<std::string>> items(FinderList) const override { return {}; }
};

} // namespace

// Members are initialised in the order the class declares them, whatever the order here. `shares`
// must therefore be declared before `router`, which takes its pointer, and `router` before
// `shortcut` and `follower`, which take its accessibility queue.
AppDelegate::AppDelegate(Dependencies dependencies)
    : platform(dependencies.platform)
    , favorites(dependencies.favorites)
    , shell(dependencies.shell)
    , log(platform.logs, build::bundleIdentifier, "App")
    , strategy(dependencies.strategy)
    , shares(std::make_unique<ServerShares>(ServerShares::portsOf(platform)))
    , router(std::make_unique<ClickRouter>(
          ClickRouter::Dependencies{ClickRouter::portsOf(platform), strategy.detector(), dependencies.favorites,
              dependencies.panel, strategy.navigator(), dependencies.menus, shares.get(), dependencies.picker,
              [&strategy = strategy](const Place& place) { return strategy.placeUnavailableReason(place); },
              !strategy.words().isMac()}))
    , shortcut(std::make_unique<PanelShortcut>(
          PanelShortcut::portsOf(platform), strategy.detector(), router->session(), router->accessibilityQueue()))
    , follower(std::make_unique<DialogFollower>(
          DialogFollower::portsOf(platform), strategy.detector(), strategy.navigator(), router->accessibilityQueue()))
    , setup(std::make_unique<SetupState>(PrivacyGrants::Ports{platform.permissions, platform.accessibility}))
    , files(std::make_unique<FileActions>(
          [&] {
              // The ports come from the platform, but the wording is replaced by the strategy's,
              // so file actions speak the same words as the windows made here.
              auto ports = FileActions::portsOf(platform);
              ports.words = dependencies.strategy.words();
              return ports;
          }(),
          dependencies.favorites))
    , ownSymbols(dependencies.symbols ? nullptr : std::make_unique<SymbolCatalogue>(platform.files))
    , symbols(dependencies.symbols ? dependencies.symbols : ownSymbols.get())
    , settingsWindow(platform.localizer.text("Quarrow Settings"), [this] { return makeSettingsView(); },
          {[this] { return shell && shell->isSettingsWindowShown(); },
              [this](SettingsView& view) {
                  activate();
                  if (shell)
                      shell->showSettingsWindow(view);
              }})
    , specialFoldersWindow(platform.localizer.text("Special Folders"), [this] { return makeSpecialFoldersView(); },
          {[this] { return shell && shell->isSpecialFoldersWindowShown(); },
              [this](SpecialFoldersView& view) {
                  activate();
                  if (shell)
                      shell->showSpecialFoldersWindow(view);
                  // Told on each show, after the shell has been asked to show the window, and also
                  // when there is no shell.
                  view.shown();
              }})
{
    // Stays null on a platform without known folders. `showSpecialFoldersWindow` tests for that,
    // and `makeSpecialFoldersView` relies on the test.
    if (platform.knownFolders)
        specialFolders = std::make_unique<SpecialFolders>(
            strategy.detector().folderInfo(), platform.files, *platform.knownFolders);
    settingsActions.showInFinder = lifetime.guard([this] { files->showConfig(); });
    settingsActions.addMissingFromSidebar = lifetime.guard([this] { files->addMissingFromSidebar(); });
    settingsActions.exportConfig = lifetime.guard([this] { files->exportConfig(); });
    settingsActions.importConfig = lifetime.guard([this] { files->importConfig(); });
    settingsActions.moveConfig = lifetime.guard([this] { files->moveConfig(); });
    settingsActions.restoreConfig = lifetime.guard([this] { files->restorePreviousVersion(); });
    settingsActions.conflictNotice = [this]() -> std::optional<std::string> {
        // Looks again on each call, so the notice follows a copy that has appeared or gone since
        // the last one. Nullopt means there is nothing to tell.
        files->lookForConflictedCopy();
        if (const auto& copy = files->conflictedCopy())
            return platform.localizer.text("A sync service left a conflicted copy beside your config file: ")
                + copy->fileName;
        return std::nullopt;
    };
    settingsActions.mergeConflictedCopy = lifetime.guard([this] { files->mergeConflictedCopy(); });
    settingsActions.dismissConflictedCopy = lifetime.guard([this] { files->dismissConflictedCopy(); });
    // The window shows what a finished file action changed (the file's place, a copy merged or put aside).
    files->onFinish = lifetime.guard([this] {
        if (auto* view = settingsWindow.view())
            view->reload();
    });
    // `onFinish` must be set before this line and the next hand it on; assigning it anew later
    // would not change what they were given.
    files->onConflictedCopyChange = files->onFinish;
    // The window shows whether the shortcut set is held.
    shortcut->setStatusChanged(files->onFinish);
    saveFailureObservation = platform.notifications.observe(ConfigStore::saveDidFailNotification,
        &platform.runtime.mainQueue(), lifetime.guard([this](const Notification& notification) {
            // A missing reason, or one that is not a string, becomes an empty string, and
            // `tellSaveFailed` then leaves that paragraph out.
            const auto reason = notification.userInfo.find(ConfigStore::reasonKey);
            const auto* reasonText = reason == notification.userInfo.end() ? nullptr : reason->second.asString();
            tellSaveFailed(reasonText ? *reasonText : std::string());
        }));
    settingsActions.showSpecialFolders = lifetime.guard([this] { showSpecialFoldersWindow(); });
    settingsActions.showSetup = lifetime.guard([this] { showSetupWindow(); });
    settingsActions.showTour = lifetime.guard([this] { showTourWindow(); });
    settingsActions.quit = lifetime.guard([this] {
        if (shell)
            shell->terminate();
    });
}

AppDelegate::~AppDelegate()
{
    // Comes first, so that guarded callbacks are ended before the objects they use are destroyed.
    lifetime.end();
    // The shell was handed a reference to `*setupContent`, so its window closes before the content
    // is reset below.
    if (shell)
        shell->closeSetupWindow();
    // The refresh timer and the setup window's content go before what they call into.
    setup->onReadyChange = nullptr;
    setup->setTimer(nullptr);
    setupContent.reset();
    files.reset();
    // The settings view holds the raw pointer `updates.get()`, so its window goes before
    // `updates`.
    settingsWindow.reset();
    specialFoldersWindow.reset();
    updates.reset();
    // The taps call into the router, the router into the navigator and the shares: they go in that order.
    tap.reset();
    // The shortcut and the follower were built on the router's accessibility queue, and the
    // shortcut on its session too, so both go before the router.
    shortcut.reset();
    follower.reset();
    router.reset();
    shares.reset();
}

const DesktopWords& AppDelegate::words() const
{
    return strategy.words();
}

Detector& AppDelegate::detector()
{
    return strategy.detector();
}

void AppDelegate::applicationWillFinishLaunching()
{
    platform.defaults.standard().registerDefaults({{"NSInitialToolTipDelay", PlistValue(initialToolTipDelay)},
        {"NSToolTipsFontSize", PlistValue(toolTipsFontSize)}});
}

// The order matters. `updates` has to exist before a settings view is made, since the view copies
// the pointer. `onReadyChange` is set before the first `refresh`, so a change found by that
// refresh already reaches `permissionsChanged`.
void AppDelegate::applicationDidFinishLaunching()
{
    updates = std::make_unique<Updater>(platform.updates, platform.runtime.mainQueue());
    favorites.start();
    shares->start();
    shortcut->start();
    follower->start();
    setup->onReadyChange = lifetime.guard([this](bool ready) { permissionsChanged(ready); });
    setup->refresh();
    // The timer repeats, so permissions granted or withdrawn while the program runs are noticed
    // without a restart.
    setup->setTimer(platform.runtime.makeTimer(
        platform.runtime.mainQueue(), refreshInterval, true, lifetime.guard([this] { setup->refresh(); })));
    // Being ready is not enough to skip the setup window: with all permissions granted but a
    // starter choice still on offer, it is shown all the same.
    if (setup->isReady() && !offersStarterChoice())
        return;
    log.notice("Showing setup");
    showSetupWindow();
}

bool AppDelegate::applicationShouldHandleReopen(bool)
{
    if (setup->isReady()) {
        showSettingsWindow();
    } else {
        showSetupWindow();
    }
    // As in AppKit, false says that the reopening has been dealt with and the default handling is
    // not wanted.
    return false;
}

// Answers whether a tap is running when it returns. The new tap stays local until `start`
// succeeds, so a non-null `tap` means one that was started, and a second call finds it and changes
// nothing.
bool AppDelegate::startTap()
{
    if (tap)
        return true;
    auto made = std::make_unique<MiddleClickTap>(platform.eventTaps, platform.logs, platform.runtime,
        [this](EventType type, InputEvent& event) { return router->handle(type, event); });
    if (!made->start()) {
        log.error("Failed to create event tap; retrying");
        // A failed retry comes back here and schedules the next one, so attempts go on until one
        // succeeds. Losing readiness ends the chain; `permissionsChanged` begins anew once it
        // returns.
        platform.runtime.mainQueue().asyncAfter(tapRetryDelay, lifetime.guard([this] {
            if (isReady())
                startTap();
        }));
        return false;
    }
    tap = std::move(made);
    router->setWatchKeys([this](bool isOn) {
        // The router keeps this callback after `permissionsChanged` has dropped the tap, hence the
        // test. It looks up the member at each call, so it reaches a tap made later too.
        if (tap)
            tap->setWatchingKeys(isOn);
    });
    log.notice("Middle-click event tap started");
    return true;
}

// Runs from `setup->onReadyChange`. When readiness is lost the tap is stopped and released, not
// kept for later, because `startTap` takes a non-null `tap` as running and would not make another.
void AppDelegate::permissionsChanged(bool ready)
{
    if (ready) {
        startTap();
        return;
    }
    if (tap)
        tap->stop();
    tap.reset();
    log.notice("Permissions missing; click tap stopped");
    showSetupWindow();
}

bool AppDelegate::isReady() const
{
    return setup->isReady();
}

// Falls back to the identifier built into the program when the platform has no application object
// or that object has no identifier.
std::string AppDelegate::bundleIdentifier() const
{
    if (platform.application)
        if (auto identifier = platform.application->bundleIdentifier())
            return *identifier;
    return build::bundleIdentifier;
}

// Tells the user that the favorites were not saved. Without dialogs it only logs, and an empty
// `reason` gives an alert without the extra paragraph.
void AppDelegate::tellSaveFailed(const std::string& reason)
{
    if (!platform.dialogs) {
        log.error("No dialogs on this platform; a failed save of the favorites is only logged");
        return;
    }
    const auto file = favorites.configURL();
    // Keeps what follows the last slash: `/a/b/favorites.json` gives `favorites.json`. Without a
    // slash, `npos + 1` wraps to 0 and the whole string is used.
    auto informative = strategy.unsavedFavoritesText(file.substr(file.find_last_of('/') + 1));
    if (!reason.empty()) {
        // The reason reads as a sentence of its own.
        auto sentence = reason;
        // Only the ASCII letters a to z are raised: `disk full` becomes `Disk full`, since 'd' -
        // 'a' is 3 and 3 past 'A' is 'D'. Other first bytes, such as the start of a multi-byte
        // character, stay as they are. `front` is valid because the string is not empty here.
        if (sentence.front() >= 'a' && sentence.front() <= 'z')
            sentence.front() = char(sentence.front() - 'a' + 'A');
        informative += "\n\n" + sentence;
    }
    // The alert comes to the front; the application that was there gets it back once the alert is answered.
    std::optional<std::int32_t> previous;
    const auto own = platform.workspace.currentProcessId();
    // Must be read before `activate` below, which would make this process the front one. If it is
    // in front already, `previous` stays empty and nothing is activated after the alert.
    if (const auto front = platform.workspace.frontmostApplication(); front && front->pid != own)
        previous = front->pid;
    activate();
    platform.dialogs->runAlert({platform.localizer.text("Couldn\u2019t save your favorites"), std::move(informative),
                                   true, {platform.localizer.text("OK")}},
        lifetime.guard([this, previous](std::size_t) {
            if (previous)
                platform.workspace.activate(*previous);
        }));
}

void AppDelegate::activate()
{
    platform.workspace.activate(platform.workspace.currentProcessId());
}

void AppDelegate::showSetupWindow()
{
    // The content is built once and reused. What is worked out here, such as whether a starter
    // choice is offered and the list of starter folders, therefore stays as it was at the first
    // showing.
    if (!setupContent) {
        setupContent = std::make_unique<SetupView>(SetupView::Dependencies{*setup, platform.workspace,
            platform.processes, platform.runtime, platform.localizer,
            platform.application ? platform.application->operatingSystemVersion() : OperatingSystemVersion{},
            bundleIdentifier(), offersStarterChoice(),
            lifetime.guard(
                [this](const std::optional<Favorites::SidebarSections>& sections) { applyStarterChoice(sections); }),
            lifetime.guard([this] {
                if (shell)
                    shell->closeSetupWindow();
            }),
            lifetime.guard([this] { showTourWindow(); }), lifetime.guard([this] {
                if (shell)
                    shell->terminate();
            }),
            strategy.words(),
            platform.knownFolders ? platform.knownFolders->starterFolders() : std::vector<std::string>{}});
    }
    activate();
    if (shell)
        shell->showSetupWindow(*setupContent);
}

void AppDelegate::showTourWindow()
{
    activate();
    // Each call makes a new view and gives it to the shell, which owns it from then on; the setup
    // content, by contrast, stays owned here. Without a shell no view is made.
    if (shell)
        shell->showTourWindow(std::make_unique<TourView>(platform.localizer, strategy.words()));
}

std::unique_ptr<SettingsView> AppDelegate::makeSettingsView()
{
    // The view receives references and pointers to members of this object, so it must not outlive
    // them. The shortcut's refusal is passed as a function, to be read when the view asks for it,
    // not fixed when the view is made.
    return std::make_unique<SettingsView>(SettingsView::Dependencies{platform.defaults.standard(),
        platform.notifications, platform.localizer, *symbols, *setup, updates.get(), platform.loginItems,
        platform.application, platform.system.homeDirectory(), favorites.defaultConfigURL(), settingsActions,
        [&strategy = strategy](const std::string& fileName) { return strategy.unsavedFavoritesText(fileName); },
        strategy.words(), [this] { return shortcut->status().refusal; }});
}

std::unique_ptr<SpecialFoldersView> AppDelegate::makeSpecialFoldersView()
{
    // Dereferences `specialFolders`, so the window may be shown only once that is known to be set.
    return std::make_unique<SpecialFoldersView>(SpecialFoldersView::Dependencies{
        favorites, platform.uuids, *specialFolders, platform.notifications, platform.localizer});
}

void AppDelegate::showSettingsWindow()
{
    settingsWindow.show();
}

void AppDelegate::showSpecialFoldersWindow()
{
    if (specialFolders)
        specialFoldersWindow.show();
}

bool AppDelegate::offersStarterChoice() const
{
    // Without known folders there is no starter choice to offer, so setup is then shown at launch
    // only for missing permissions.
    if (!platform.knownFolders)
        return false;
    return Favorites::offersStarterChoice(
        favorites, platform.defaults.standard(), platform.system, *platform.knownFolders, platform.localizer);
}

void AppDelegate::applyStarterChoice(const std::optional<Favorites::SidebarSections>& sections)
{
    if (!platform.knownFolders)
        return;
    static const NoFinderSidebar noSidebar;
    const FinderSidebar& sidebar
        = platform.finderSidebar ? static_cast<const FinderSidebar&>(*platform.finderSidebar) : noSidebar;
    Favorites::applyStarterChoice(favorites, platform.defaults.standard(), sections,
        {sidebar, platform.defaults, platform.volumes}, platform.uuids, platform.system, *platform.knownFolders,
        platform.localizer);
}

} // namespace quarrow
