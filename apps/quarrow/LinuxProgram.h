#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/linux/SessionInstance.h"

namespace quarrow {
class ApplicationInfo;
class AppDelegate;
class AtspiAccessibility;
class AtspiPermissions;
class DBusFileManager;
class DesktopColorScheme;
class GtkWindowActions;
class DefaultsStore;
class FinderSidebar;
class Files;
class KnownFolders;
class LinuxStrategy;
class LogHub;
class LoginItems;
class NameResolution;
class NetworkMounts;
class NotificationHub;
class ObservationToken;
class ProcessRunner;
class ProgramParts;
class QuarrowApp;
class RealRuntime;
class StoredDefaults;
class SystemInfo;
class TextMeasurer;
class ThemeFolderIcons;
class UuidGenerator;
class Volumes;
class X11Connection;
class X11EventTaps;
class X11ActivationWatch;
class X11Hotkeys;
namespace WaylandSession {
class CommandBoundHotkeys;
}
class X11InputState;
class X11Screens;
class X11WindowList;
class AtspiWorkspace;
class X11Workspace;
class BaseLocalizer;
struct Platform;
} // namespace quarrow

namespace quarrow::gui {
class IconPickerWindow;
class QtAppShell;
class QtContextMenus;
class QtDialogs;
class QtMainQueue;
class QtPanel;
class QtTrayIcon;
} // namespace quarrow::gui

namespace quarrow {

/** The program on the Linux X11 desktop it runs on: the Qt event loop as its main queue, the machine's ports (files,
    volumes, names, processes, the autostart entry that opens it at login), the X11 session's (screens, windows,
    input, event taps, keyboard shortcuts, AT-SPI accessibility and the session's switch for it), the Linux strategy and
   the Qt front end's adapters (the drawn panel, its context menus and icon picker, the program's windows, its icon in
   the notification area), handed to `ProgramParts`, which builds the rest. The favorites are in "config.json" and the
    settings are property lists, both in the user's configuration folder ("quarrow" in $XDG_CONFIG_HOME, else in
    ~/.config). The symbol set's catalogue is read from where the program is installed with it (see
    `ProgramDataFolder`); folder rows in the standard style draw the desktop icon theme's folder icons.

    Build it after the application object, on its thread; quitting (from a menu or a window) ends the event loop. */
class LinuxProgram final {
public:
    /// The program on the display named by DISPLAY; null, with the reason in `error`, when the display, its XInput
    /// and XTest extensions or the accessibility bus cannot be reached.
    static std::unique_ptr<LinuxProgram> open(std::string& error);
    ~LinuxProgram();
    LinuxProgram(const LinuxProgram&) = delete;
    LinuxProgram& operator=(const LinuxProgram&) = delete;

    /** Runs the launch sequence: the tool-tip defaults, the services, the grants and the taps, the setup window;
        with `showsSettings`, then the settings as a later start asks for them. From then on the session's later
        starts reach it through the instance `claim` owns; a claim without one is logged. */
    void launch(SessionInstance::Claim claim, bool showsSettings = false);

    QuarrowApp& app();
    gui::QtPanel& panel() { return *drawnPanel; }

private:
    LinuxProgram();
    /// Does what a later start of the program asks for.
    void handle(SessionInstance::Request request);
    /// Shows or hides the notification-area icon as the program wants it now.
    void followIcon();
    /** Takes the light or dark appearance the desktop asks for now, where it says, for the program's windows, menus
        and icon picker; what it took, or nothing. */
    std::optional<bool> followAppearance();

    QObject context;
    std::shared_ptr<gui::QtMainQueue> mainQueue;
    std::unique_ptr<RealRuntime> runtime;
    std::unique_ptr<LogHub> logs;
    std::unique_ptr<NotificationHub> notifications;
    std::unique_ptr<BaseLocalizer> localizer;
    std::unique_ptr<SystemInfo> system;
    std::unique_ptr<DefaultsStore> defaultsStore;
    std::unique_ptr<StoredDefaults> defaults;
    std::unique_ptr<Volumes> volumes;
    std::unique_ptr<UuidGenerator> uuids;
    std::unique_ptr<Files> files;
    std::unique_ptr<ProcessRunner> processes;
    std::unique_ptr<NameResolution> names;
    std::unique_ptr<KnownFolders> knownFolders;
    std::unique_ptr<FinderSidebar> sidebar;
    std::unique_ptr<NetworkMounts> networkMounts;
    std::unique_ptr<LoginItems> loginItems;
    std::unique_ptr<ApplicationInfo> application;
    std::unique_ptr<X11Connection> x11;
    std::unique_ptr<AtspiAccessibility> accessibility;
    std::unique_ptr<X11EventTaps> taps;
    std::unique_ptr<X11Hotkeys> hotkeys;
    std::unique_ptr<WaylandSession::CommandBoundHotkeys> commandHotkeys;
    std::unique_ptr<X11InputState> input;
    std::unique_ptr<X11Screens> screens;
    std::unique_ptr<X11WindowList> windowList;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<X11ActivationWatch> activationWatch;
    /// On a Wayland session: the applications as the accessibility bus shows them (XWayland shows none of theirs).
    std::unique_ptr<AtspiWorkspace> waylandWorkspace;
    std::unique_ptr<AtspiPermissions> permissions;
    std::unique_ptr<gui::QtDialogs> dialogs;
    std::unique_ptr<DBusFileManager> fileManager;
    std::unique_ptr<DesktopColorScheme> colorScheme;
    std::unique_ptr<ThemeFolderIcons> themeIcons;
    std::optional<bool> showsDark;
    std::unique_ptr<GtkWindowActions> windowActions;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<LinuxStrategy> strategy;
    std::unique_ptr<TextMeasurer> measurer;
    std::unique_ptr<gui::QtContextMenus> menus;
    std::unique_ptr<gui::QtAppShell> shell;
    std::unique_ptr<ProgramParts> parts;
    std::unique_ptr<gui::QtPanel> drawnPanel;
    std::unique_ptr<gui::IconPickerWindow> pickerWindow;
    std::unique_ptr<gui::QtTrayIcon> tray;
    std::vector<std::unique_ptr<ObservationToken>> observations;
    std::unique_ptr<SessionInstance> instance;
};

} // namespace quarrow
