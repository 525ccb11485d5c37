#pragma once

#include <memory>

#include "capture/ClickRouter.h"
#include "capture/MiddleClickTap.h"
#include "context/ContextDetector.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace quarrow {

class ConfigStore;
class ContextMenus;
class FolderPanelInterface;
class IconPickerPanel;
class PlatformStrategy;
class ServerShares;

/** The application: owns the click router for the life of the process and the event taps while they run, and starts
    the background services at launch (the favorites, the registry of network shares). The front end (or a simulated
    Mac) hands it the panel and the context menus it shows; clicks are read and windows moved through the platform's
    strategy.

    The taps run when the program has both grants (accessibility and Finder automation) at launch. Main queue only;
    everything referred to must outlive it. */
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
    };

    /// Tool tips show after this many milliseconds, at this font size.
    static constexpr int initialToolTipDelay = 400;
    static constexpr int toolTipsFontSize = 13;
    /// How long after a refused tap the next attempt is made.
    static constexpr Duration tapRetryDelay = seconds(2.0);

    explicit AppDelegate(Dependencies dependencies);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    /// Registers the tool-tip defaults, before any window exists.
    void applicationWillFinishLaunching();
    /// Loads the favorites, starts remembering network shares and, when the program has both grants, the taps.
    void applicationDidFinishLaunching();
    /** Installs the taps wired to the router; nothing when they run already. When the system refuses them, tries
        again every `tapRetryDelay` while the program is ready, and answers false. */
    bool startTap();

    /// Whether the program has the accessibility grant and may control Finder.
    bool isReady() const;
    /// Whether the event taps are installed.
    bool hasTap() const { return tap != nullptr; }

    ClickRouter& clickRouter() { return *router; }
    const ContextDetector::Ports& detectorPorts() const;

private:
    Platform platform;
    ConfigStore& favorites;
    Log log;
    PlatformStrategy& strategy;
    std::unique_ptr<ServerShares> shares;
    std::unique_ptr<ClickRouter> router;
    std::unique_ptr<MiddleClickTap> tap;
    /// What delayed tasks reach the delegate through; ends first.
    Lifetime lifetime;
};

} // namespace quarrow
