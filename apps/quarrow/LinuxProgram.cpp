#include "LinuxProgram.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>

#include "app/AppDelegate.h"
#include "app/ProgramParts.h"
#include "app/QuarrowApp.h"
#include "capture/PanelShortcut.h"
#include "gui/FormControls.h"
#include "gui/IconPickerWindow.h"
#include "gui/PanelAppearance.h"
#include "gui/QtAppShell.h"
#include "gui/QtContextMenus.h"
#include "gui/QtDialogs.h"
#include "gui/QtMainQueue.h"
#include "gui/QtPanel.h"
#include "gui/QtTextMeasurer.h"
#include "gui/QtTrayIcon.h"
#include "gui/SymbolImages.h"
#include "host/GtkBookmarks.h"
#include "host/ProgramDataFolder.h"
#include "host/ProgramInfo.h"
#include "host/RealNameResolution.h"
#include "host/RealProcessRunner.h"
#include "host/RealSystemInfo.h"
#include "host/RealUuid.h"
#include "host/RealVolumes.h"
#include "host/ThemeFolderIcons.h"
#include "host/UserConfigFiles.h"
#include "host/XdgAutostartLoginItems.h"
#include "host/XdgKnownFolders.h"
#include "host/linux/AtspiAccessibility.h"
#include "host/linux/AtspiPermissions.h"
#include "host/linux/AtspiWorkspace.h"
#include "host/linux/DBusFileManager.h"
#include "host/linux/DesktopColorScheme.h"
#include "host/linux/DesktopFileManager.h"
#include "host/linux/GioNetworkMounts.h"
#include "host/linux/GtkWindowActions.h"
#include "host/linux/WaylandSession.h"
#include "host/linux/X11ActivationWatch.h"
#include "host/linux/X11Connection.h"
#include "host/linux/X11EventTaps.h"
#include "host/linux/X11Hotkeys.h"
#include "host/linux/X11InputState.h"
#include "host/linux/X11Screens.h"
#include "host/linux/X11WindowList.h"
#include "host/linux/X11Workspace.h"
#include "linux/LinuxStrategy.h"
#include "platform/BuildSettings.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "runtime/NotificationHub.h"
#include "runtime/RealRuntime.h"
#include "storage/DefaultsStore.h"
#include "storage/FolderStorage.h"
#include "storage/HostFiles.h"
#include "storage/StoredDefaults.h"
#include "ui/SetupState.h"

namespace quarrow {

// Makes only the parts that need no display or bus, so open() has a working runtime and logs to
// hand to the connections it tries next. The initializers rely on the declaration order in the
// class: the queue needs the context object, and the runtime needs the queue.
LinuxProgram::LinuxProgram()
    : mainQueue(std::make_shared<gui::QtMainQueue>(&context))
    , runtime(std::make_unique<RealRuntime>(mainQueue))
    , logs(std::make_unique<LogHub>())
    , notifications(std::make_unique<NotificationHub>())
    , localizer(std::make_unique<BaseLocalizer>())
    , system(makeRealSystemInfo())
{
    logs->addSink(std::make_shared<StderrLogSink>());
    logs->setClock(&runtime->clock());
}

std::unique_ptr<LinuxProgram> LinuxProgram::open(std::string& error)
{
    std::unique_ptr<LinuxProgram> made(new LinuxProgram());
    auto& p = *made;
    p.x11 = X11Connection::open();
    if (!p.x11) {
        error = "cannot open the X11 display";
        return nullptr;
    }
    p.taps = X11EventTaps::open(*p.runtime, *p.logs);
    if (!p.taps) {
        error = "the X11 display lacks the XInput 2.2 or XTest extension";
        return nullptr;
    }
    // On a Wayland session the display is XWayland's, where only the program's own windows are: the other
    // applications' windows are known through the accessibility bus alone.
    const bool onWayland = WaylandSession::isWaylandSession();
    p.accessibility = onWayland ? AtspiAccessibility::openOnWayland(*p.x11) : AtspiAccessibility::open(*p.x11);
    if (!p.accessibility) {
        error = "cannot reach the accessibility bus (at-spi2-core) on the session bus";
        return nullptr;
    }
    // A key grab on XWayland's root window sees the keys only while one of its own windows has the keyboard: there
    // the panel's shortcut is refused, and the desktop's own shortcut settings run `quarrow --show-panel`. Without
    // the grab's connection the shortcut is refused too, and the rest works.
    if (!onWayland) {
        p.hotkeys = X11Hotkeys::open(*p.runtime, *p.logs);
        if (!p.hotkeys)
            Log(*p.logs, build::bundleIdentifier, "Shortcut")
                .error("Cannot open the X11 display for keyboard shortcuts");
    } else {
        p.commandHotkeys = std::make_unique<WaylandSession::CommandBoundHotkeys>();
    }

    // Settings and favorites live together in the program's own folder of the user's configuration folder.
    p.defaultsStore = std::make_unique<DefaultsStore>(
        std::make_unique<FolderStorage>(p.system->programFilesDirectory()), *p.notifications, *p.logs);
    p.defaults = std::make_unique<StoredDefaults>(*p.defaultsStore);
    p.volumes = makeRealVolumes();
    p.uuids = makeRealUuidGenerator();
    p.files = std::make_unique<HostFiles>();
    p.processes = makeRealProcessRunner();
    p.names = makeRealNameResolution();
    auto userFolders = std::make_unique<XdgKnownFolders>(XdgKnownFolders::forSession(*p.files));
    // The file managers' sidebars list the user folders above the bookmarks.
    p.sidebar = std::make_unique<GtkBookmarks>(GtkBookmarks::forSession(*p.files, *userFolders));
    p.knownFolders = std::move(userFolders);
    p.networkMounts = std::make_unique<GioNetworkMounts>(*p.runtime, *p.notifications, *p.logs);
    p.loginItems = std::make_unique<XdgAutostartLoginItems>(XdgAutostartLoginItems::forSession());
    p.application = std::make_unique<ProgramInfo>();
    p.input = std::make_unique<X11InputState>(*p.x11);
    p.screens = std::make_unique<X11Screens>(*p.x11);
    p.windowList = std::make_unique<X11WindowList>(*p.x11);
    // The file manager service shows files for the workspace as well as folders for the navigator.
    p.fileManager = DBusFileManager::open(*p.logs);
    p.workspace = std::make_unique<X11Workspace>(*p.x11, p.fileManager.get(), p.logs.get());
    if (onWayland)
        p.waylandWorkspace = std::make_unique<AtspiWorkspace>(*p.accessibility, *p.workspace);
    Workspace& workspace = p.waylandWorkspace ? static_cast<Workspace&>(*p.waylandWorkspace) : *p.workspace;
    // The window manager's active window tells of activations (dialogs that follow the file manager).
    if (!onWayland)
        p.activationWatch = std::make_unique<X11ActivationWatch>(*p.workspace, *p.runtime, *p.notifications);
    p.permissions = std::make_unique<AtspiPermissions>();
    p.dialogs = std::make_unique<gui::QtDialogs>();
    p.colorScheme = std::make_unique<DesktopColorScheme>();
    // Qt names the icon theme where its platform theme knows the desktop; elsewhere the desktop's settings say it.
    if (const auto theme = p.colorScheme->iconTheme();
        !theme.empty() && (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")))
        QIcon::setThemeName(QString::fromStdString(theme));
    p.themeIcons = std::make_unique<ThemeFolderIcons>(*p.knownFolders, UserConfigFiles::homeFolder());
    p.windowActions = GtkWindowActions::open(*p.x11, *p.logs);

    p.platform = std::make_unique<Platform>(
        Platform{*p.runtime, *p.defaults, *p.notifications, *p.localizer, *p.logs, *p.system, *p.volumes, *p.uuids,
            *p.accessibility, *p.taps, *p.input, *p.screens, *p.windowList, workspace, *p.files});
    auto& platform = *p.platform;
    platform.permissions = p.permissions.get();
    platform.processes = p.processes.get();
    platform.nameResolution = p.names.get();
    platform.knownFolders = p.knownFolders.get();
    platform.finderSidebar = p.sidebar.get();
    platform.networkMounts = p.networkMounts.get();
    platform.loginItems = p.loginItems.get();
    platform.application = p.application.get();
    platform.dialogs = p.dialogs.get();
    platform.fileManager = p.fileManager.get();
    platform.windowActions = p.windowActions.get();
    platform.hotkeys = p.hotkeys ? static_cast<Hotkeys*>(p.hotkeys.get()) : p.commandHotkeys.get();

    // The program's words name the file manager the desktop opens folders with.
    p.strategy = std::make_unique<LinuxStrategy>(LinuxStrategy::portsOf(platform), DesktopFileManager::forFolders());
    p.measurer = std::make_unique<gui::QtTextMeasurer>(gui::PanelAppearance::light().menuFont);
    p.menus = std::make_unique<gui::QtContextMenus>(gui::QtMenuFill::KeyNames::control);
    p.shell = std::make_unique<gui::QtAppShell>();
    const auto symbolFolder = ProgramDataFolder::symbolSetFolder(
        *p.files, QCoreApplication::applicationDirPath().toStdString(), QUARROW_DATA_FROM_EXECUTABLE);
    if (!symbolFolder)
        Log(*p.logs, build::bundleIdentifier, "Symbols")
            .error("No symbol set beside the program or in %{public}s: icon search finds nothing",
                std::string(QUARROW_DATA_FROM_EXECUTABLE));
    p.parts = std::make_unique<ProgramParts>(platform, *p.strategy,
        ProgramParts::FrontEnd{.measurer = *p.measurer,
            .menus = *p.menus,
            .shell = p.shell.get(),
            .drawsSymbol = [](std::string_view name) { return gui::symbolImage(name).has_value(); },
            .symbolFolder = symbolFolder.value_or("")});
    p.pickerWindow = std::make_unique<gui::IconPickerWindow>(p.parts->picker());
    p.pickerWindow->setShowsTranslucency(p.x11->hasCompositingManager());
    return made;
}

LinuxProgram::~LinuxProgram()
{
    // No later start's request reaches the program as it ends.
    instance.reset();
    observations.clear();
    tray.reset();
    if (menus)
        menus->cancelTracking();
    if (parts)
        parts->endApplication();
    if (shell)
        shell->closeAll();
    shell.reset();
    pickerWindow.reset();
    drawnPanel.reset();
    parts.reset();
    menus.reset();
    measurer.reset();
    strategy.reset();
    platform.reset();
    windowActions.reset();
    themeIcons.reset();
    dialogs.reset();
    networkMounts.reset();
    loginItems.reset();
    permissions.reset();
    activationWatch.reset();
    waylandWorkspace.reset();
    workspace.reset();
    fileManager.reset();
    windowList.reset();
    screens.reset();
    input.reset();
    // The taps and the hotkeys go before the runtime whose main queue runs their callbacks.
    hotkeys.reset();
    taps.reset();
    accessibility.reset();
    x11.reset();
    defaults.reset();
    defaultsStore.reset();
    logs->setClock(nullptr);
}

QuarrowApp& LinuxProgram::app()
{
    return parts->app();
}

void LinuxProgram::launch(SessionInstance::Claim claim, bool showsSettings)
{
    // The drawn panel reads the tool-tip defaults, registered by the time it is made.
    parts->launch([this] {
        auto options = gui::QtPanel::optionsFrom(defaults->standard());
        options.showsTranslucency = x11->hasCompositingManager();
        pickerWindow->setToolTipDelay(options.toolTipDelay);
        // The panel is drawn in the appearance the desktop asks for when it opens; so are the windows from then on.
        followAppearance();
        options.prefersDark = [this] { return followAppearance(); };
        options.themeIconName = [this](const std::string& url) { return themeIcons->iconName(url); };
        drawnPanel = std::make_unique<gui::QtPanel>(parts->panel(), options);
    });

    tray = std::make_unique<gui::QtTrayIcon>(
        gui::QtTrayIcon::Source{[this] { return app().menu(); }, [this] { return app().isIconInserted(); }});
    observations.push_back(notifications->observe(
        userDefaultsDidChange, &runtime->mainQueue(), [this](const Notification&) { followIcon(); }));
    observations.push_back(parts->delegate().setupState().observe([this] { followIcon(); }));

    instance = std::move(claim.instance);
    if (instance)
        instance->serve(runtime->mainQueue(), [this](SessionInstance::Request request) { handle(request); });
    else
        Log(*logs, build::bundleIdentifier, "Session")
            .error("No session bus to meet later starts on; each start runs a program of its own: %{public}s",
                claim.reason);
    if (showsSettings)
        handle(SessionInstance::Request::showSettings);
}

void LinuxProgram::handle(SessionInstance::Request request)
{
    if (!parts || !parts->isRunning())
        return;
    auto& delegate = parts->delegate();
    // Until the program is ready the setup window comes first, as when it is started again.
    if (request == SessionInstance::Request::showSettings && delegate.isReady())
        delegate.showSettingsWindow();
    else if (request == SessionInstance::Request::showPanel && delegate.isReady())
        delegate.panelShortcut().press();
    else
        delegate.applicationShouldHandleReopen(false);
}

// Answers what the desktop says now, even when nothing had to be changed. If it says dark twice,
// the first call sets the palette and the second only returns true; if it then says nothing, the
// windows stay dark and the answer is empty.
std::optional<bool> LinuxProgram::followAppearance()
{
    const auto dark = colorScheme->prefersDark();
    // An empty `showsDark` differs from both true and false, so the first known answer is applied
    // even when it is light.
    if (dark && dark != showsDark) {
        showsDark = dark;
        QApplication::setPalette(gui::FormControls::windowPalette(*dark));
        pickerWindow->setDark(*dark);
    }
    return dark;
}

void LinuxProgram::followIcon()
{
    if (tray && parts && parts->isRunning())
        tray->refresh();
}

} // namespace quarrow
