#include "app/AppDelegate.h"

#include "favorites/ConfigStore.h"
#include "platform/BuildSettings.h"
#include "platform/Permissions.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"

namespace quarrow {

AppDelegate::AppDelegate(Dependencies dependencies)
    : platform(dependencies.platform)
    , favorites(dependencies.favorites)
    , log(platform.logs, build::bundleIdentifier, "App")
    , folderInfo(platform.system, platform.volumes, platform.localizer, platform.runtime.makeLock())
    , systemWide(platform.accessibility, platform.runtime)
    , detector{platform.accessibility, platform.workspace, platform.scripting, folderInfo, platform.logs, systemWide}
    , router(std::make_unique<ClickRouter>(ClickRouter::Dependencies{platform, detector, dependencies.favorites,
          dependencies.panel, dependencies.navigator, dependencies.menus, dependencies.shares}))
    , self(std::make_shared<AppDelegate*>(this))
{
}

AppDelegate::~AppDelegate()
{
    *self = nullptr;
    // The taps call into the router: they go first.
    tap.reset();
    router.reset();
}

void AppDelegate::applicationWillFinishLaunching()
{
    platform.defaults.standard().registerDefaults({{"NSInitialToolTipDelay", PlistValue(initialToolTipDelay)},
        {"NSToolTipsFontSize", PlistValue(toolTipsFontSize)}});
}

void AppDelegate::applicationDidFinishLaunching()
{
    favorites.start();
    if (isReady())
        startTap();
}

bool AppDelegate::startTap()
{
    if (tap)
        return true;
    auto made = std::make_unique<MiddleClickTap>(platform.eventTaps, platform.logs,
        [this](EventType type, InputEvent& event) { return router->handle(type, event); });
    if (!made->start()) {
        log.error("Failed to create event tap; retrying");
        std::weak_ptr<AppDelegate*> owner = self;
        platform.runtime.mainQueue().asyncAfter(tapRetryDelay, [owner] {
            if (auto held = owner.lock(); held && *held && (*held)->isReady())
                (*held)->startTap();
        });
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
        && platform.permissions->automationPermission("com.apple.finder", false) == automationStatus::granted;
}

} // namespace quarrow
