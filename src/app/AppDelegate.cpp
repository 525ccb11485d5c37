#include "app/AppDelegate.h"

#include "app/PlatformStrategy.h"
#include "favorites/ConfigStore.h"
#include "navigation/ServerShares.h"
#include "platform/BuildSettings.h"
#include "platform/Permissions.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "values/BundleIdentifiers.h"

namespace quarrow {

AppDelegate::AppDelegate(Dependencies dependencies)
    : platform(dependencies.platform)
    , favorites(dependencies.favorites)
    , log(platform.logs, build::bundleIdentifier, "App")
    , strategy(dependencies.strategy)
    , shares(std::make_unique<ServerShares>(platform))
    , router(
          std::make_unique<ClickRouter>(ClickRouter::Dependencies{platform, strategy.detector(), dependencies.favorites,
              dependencies.panel, strategy.navigator(), dependencies.menus, shares.get(), dependencies.picker}))
{
}

AppDelegate::~AppDelegate()
{
    lifetime.end();
    // The taps call into the router, the router into the navigator and the shares: they go in that order.
    tap.reset();
    router.reset();
    shares.reset();
}

const ContextDetector::Ports& AppDelegate::detectorPorts() const
{
    return strategy.detector();
}

void AppDelegate::applicationWillFinishLaunching()
{
    platform.defaults.standard().registerDefaults({{"NSInitialToolTipDelay", PlistValue(initialToolTipDelay)},
        {"NSToolTipsFontSize", PlistValue(toolTipsFontSize)}});
}

void AppDelegate::applicationDidFinishLaunching()
{
    favorites.start();
    shares->start();
    if (isReady())
        startTap();
}

bool AppDelegate::startTap()
{
    if (tap)
        return true;
    auto made = std::make_unique<MiddleClickTap>(platform.eventTaps, platform.logs, platform.runtime,
        [this](EventType type, InputEvent& event) { return router->handle(type, event); });
    if (!made->start()) {
        log.error("Failed to create event tap; retrying");
        platform.runtime.mainQueue().asyncAfter(tapRetryDelay, lifetime.guard([this] {
            if (isReady())
                startTap();
        }));
        return false;
    }
    tap = std::move(made);
    router->setWatchKeys([this](bool isOn) {
        if (tap)
            tap->setWatchingKeys(isOn);
    });
    log.notice("Middle-click event tap started");
    return true;
}

bool AppDelegate::isReady() const
{
    if (!platform.permissions)
        return platform.accessibility.isProcessTrusted(false);
    return platform.permissions->isProcessTrusted(false)
        && platform.permissions->automationPermission(std::string(bundleId::finder), false)
        == automationStatus::granted;
}

} // namespace quarrow
