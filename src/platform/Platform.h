#pragma once

namespace quarrow {

class Accessibility;
class ApplicationInfo;
class DefaultsSystem;
class Dialogs;
class EventTaps;
class FileManagerService;
class Files;
class FinderSidebar;
class InputState;
class KnownFolders;
class LogHub;
class Localizer;
class LoginItems;
class NameResolution;
class NetworkMounts;
class NotificationCenter;
class PrivacyPermissions;
class ProcessRunner;
class Runtime;
class Screens;
class Scripting;
class SystemInfo;
class UpdateService;
class UuidGenerator;
class Volumes;
class WindowActions;
class Hotkeys;
class WindowList;
class Workspace;

/** The ports the program runs on, chosen in one place (the executable, a test, a scenario) and handed to the
    builder of the program's parts, which gives each coordinator only the ports it uses (its `Ports`, picked out
    of the bundle by its `portsOf`). The bundle only refers; whoever builds it owns the implementations and outlives
    it. */
struct Platform {
    Runtime& runtime;
    DefaultsSystem& defaults;
    NotificationCenter& notifications;
    Localizer& localizer;
    LogHub& logs;
    SystemInfo& system;
    Volumes& volumes;
    UuidGenerator& uuids;
    Accessibility& accessibility;
    EventTaps& eventTaps;
    InputState& input;
    Screens& screens;
    WindowList& windowList;
    Workspace& workspace;
    Files& files;

    // Services a platform may lack: null when it has none.
    PrivacyPermissions* permissions = nullptr;
    ProcessRunner* processes = nullptr;
    NetworkMounts* networkMounts = nullptr;
    NameResolution* nameResolution = nullptr;
    LoginItems* loginItems = nullptr;
    UpdateService* updates = nullptr;
    Scripting* scripting = nullptr;
    FinderSidebar* finderSidebar = nullptr;
    KnownFolders* knownFolders = nullptr;
    ApplicationInfo* application = nullptr;
    /// Alerts and Open/Save panels.
    Dialogs* dialogs = nullptr;
    /// The file manager asked to open windows at folders (desktop picks on Linux).
    FileManagerService* fileManager = nullptr;
    /// The actions applications offer for their windows (a Nautilus window asked to show a folder).
    WindowActions* windowActions = nullptr;
    /// Null: no keyboard shortcut can be held.
    Hotkeys* hotkeys = nullptr;
};

} // namespace quarrow
