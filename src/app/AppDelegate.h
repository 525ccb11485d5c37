#pragma once

#include <memory>
#include <optional>
#include <string>

#include "capture/ClickRouter.h"
#include "capture/DialogFollower.h"
#include "capture/MiddleClickTap.h"
#include "capture/PanelShortcut.h"
#include "favorites/StarterSets.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "ui/HostedWindow.h"
#include "ui/SettingsView.h"

namespace quarrow {

class AppShell;
class ConfigStore;
class ContextMenus;
class Detector;
class FileActions;
class FolderPanelInterface;
class IconPickerPanel;
class ObservationToken;
class PlatformStrategy;
class ServerShares;
class SetupState;
class SetupView;
class SpecialFolders;
class SpecialFoldersView;
class SymbolCatalogue;
class Updater;

/** The application: owns the click router for the life of the process and the event taps while they run, starts the
    background services at launch (the update service, the favorites, the registry of network shares), and ties the
    taps to the program's two grants (accessibility and Finder automation).

    From launch on, the grants are read again every `refreshInterval` for the life of the process. Whenever both are
    there the taps are installed (a refusal is retried every `tapRetryDelay` while they stay there); whenever one goes
    missing the taps are removed and the setup window is shown. The router is never replaced, so the panel and its
    queue survive permission changes.

    A save of the favorites that fails is told with an alert, once per spell of failures (the store announces it);
    the application that was in front gets the front back once the alert is answered.

    The front end (or a simulated Mac) hands it the panel and the context menus it shows and the shell that shows its
    windows; clicks are read and windows moved through the platform's strategy. Main queue only; everything referred
    to must outlive it. */
class AppDelegate final {
public:
    struct Dependencies {
        Platform platform;
        /// Detection and navigation for this desktop.
        PlatformStrategy& strategy;
        /// The favorites and their file; started at launch.
        ConfigStore& favorites;
        FolderPanelInterface& panel;
        ContextMenus& menus;
        /// The icon picker the front end draws; null: the router makes one that nothing draws.
        IconPickerPanel* picker = nullptr;
        /// Shows the program's windows and ends it; null where the program shows none (then nothing is shown).
        AppShell* shell = nullptr;
        /// The symbols the settings window's icon choosers offer; null: the delegate reads its own.
        SymbolCatalogue* symbols = nullptr;
    };

    /// Tool tips show after this many milliseconds, at this font size.
    static constexpr int initialToolTipDelay = 400;
    static constexpr int toolTipsFontSize = 13;
    /// How long after a refused tap the next attempt is made.
    static constexpr Duration tapRetryDelay = seconds(2.0);
    /// How often the grants are read again.
    static constexpr Duration refreshInterval = seconds(2.0);

    explicit AppDelegate(Dependencies dependencies);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// Registers the tool-tip defaults, before any window exists.
    void applicationWillFinishLaunching();
    /** Starts the update service, the favorites and the registry of network shares, reads the grants (installing the
        taps when both are there), starts reading them every `refreshInterval`, and shows the setup window ("Showing
        setup") unless the program is ready and no starter choice is to be offered. */
    void applicationDidFinishLaunching();
    /// The user opened the program again while it runs: the settings window when ready, else the setup window.
    /// Always false (the system does nothing further).
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    /** Installs the taps wired to the router; nothing when they run already. When the system refuses them, tries
        again every `tapRetryDelay` while the program is ready, and answers false. */
    bool startTap();
    /// Readiness changed: installs the taps, or removes them and shows the setup window.
    void permissionsChanged(bool ready);
    /// Activates the program and shows the setup window in front, made on first use and kept for the run.
    void showSetupWindow();
    /// Activates the program and shows the quick tour in front, from its first card.
    void showTourWindow();
    /** Activates the program and shows the settings window in front: made on first use and kept; a window that was
        closed gets a fresh view. */
    void showSettingsWindow();
    /// Likewise the special-folders window; its ticks are read again each time it is shown.
    void showSpecialFoldersWindow();

    /// What the desktop's things are called, as the strategy names them.
    const DesktopWords& words() const;
    /// Whether the program has the accessibility grant and may control Finder, as last read.
    bool isReady() const;
    /// Whether the event taps are installed.
    bool hasTap() const { return tap != nullptr; }

    ClickRouter& clickRouter() { return *router; }
    /// The keyboard shortcut that opens the panel; held from launch on.
    PanelShortcut& panelShortcut() { return *shortcut; }
    /// What reads clicks' windows on this desktop: the platform strategy's detector.
    Detector& detector();
    SetupState& setupState() { return *setup; }
    /// The actions on the favorites file: export, import, show, move, versions and conflicted copies.
    FileActions& fileActions() { return *files; }
    /// The update service's handle; null before launch.
    Updater* updater() { return updates.get(); }
    /// The setup window's content; null until the window was first shown.
    SetupView* setupView() { return setupContent.get(); }
    /// The settings window's content; null until the window was first shown.
    SettingsView* settingsView() { return settingsWindow.view(); }
    /// The special-folders window's content; null until the window was first shown.
    SpecialFoldersView* specialFoldersView() { return specialFoldersWindow.view(); }

    /** What the settings window's buttons do beyond what the delegate does itself (the special folders, setup, the
        tour, quitting, the file actions); the application fills in the rest. A view made afterwards
        takes them. */
    SettingsView::Actions settingsActions;
    /// The main bundle's identifier, else the one the program was built with.
    std::string bundleIdentifier() const;
    /// Activates the program: its windows come to the front.
    void activate();

private:
    bool offersStarterChoice() const;
    std::unique_ptr<SettingsView> makeSettingsView();
    std::unique_ptr<SpecialFoldersView> makeSpecialFoldersView();
    void applyStarterChoice(const std::optional<Favorites::SidebarSections>& sections);
    /// Shows the alert that the favorites could not be saved to their file, with the system's `reason`.
    void tellSaveFailed(const std::string& reason);

    Platform platform;
    ConfigStore& favorites;
    AppShell* shell;
    Log log;
    PlatformStrategy& strategy;
    std::unique_ptr<ServerShares> shares;
    std::unique_ptr<ClickRouter> router;
    std::unique_ptr<PanelShortcut> shortcut;
    std::unique_ptr<DialogFollower> follower;
    std::unique_ptr<MiddleClickTap> tap;
    std::unique_ptr<SetupState> setup;
    std::unique_ptr<Updater> updates;
    std::unique_ptr<SetupView> setupContent;
    std::unique_ptr<FileActions> files;
    std::unique_ptr<SymbolCatalogue> ownSymbols;
    SymbolCatalogue* symbols;
    std::unique_ptr<SpecialFolders> specialFolders;
    HostedWindow<SettingsView> settingsWindow;
    HostedWindow<SpecialFoldersView> specialFoldersWindow;
    std::unique_ptr<ObservationToken> saveFailureObservation;
    /// What delayed tasks reach the delegate through; ends first.
    Lifetime lifetime;
};

} // namespace quarrow
