#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "runtime/NotificationHub.h"
#include "sim/AppRegistry.h"
#include "sim/SimAccessibility.h"
#include "sim/SimEvents.h"
#include "sim/WindowServer.h"
#include "storage/HostFiles.h"

namespace quarrow {
class DefaultsStore;
class SimRuntime;
class StoredDefaults;
} // namespace quarrow

namespace quarrow::sim {

class SimApplicationInfo;
class SimDialogs;
class SimDisplays;
class SimFinderSidebar;
class SimKnownFolders;
class SimLoginItems;
class SimNetwork;
class SimNetworkMounts;
class SimPermissions;
class SimProcessRunner;
class SimSystemInfo;
class SimUpdateService;
class SimUuidGenerator;
class ShareFolders;
class SimVolumes;
class SimWorkspace;

/** The simulated Mac: one object that is a whole machine, with the ports the program runs on and a control surface
    for tests, scenarios and the demo. It owns the machine's rooms (the window server, the application registry, the
    input and accessibility) and its services, builds them in order and hands them out.

    A fresh world has a root folder on disk standing for "/" with the home folder of the user (Desktop, Documents,
    Downloads, Movies, Music, Pictures, Library), /Applications, /Applications/Utilities and /Volumes; the system's
    symbol catalogue in its CoreGlyphs bundle (when the build generated one); the startup
    disk mounted at "/"; the defaults domains stored as property lists under the home's Library/Preferences; one
    1440×900 screen with a 25-point menu bar; a double-click interval of 0.5 s; Finder running with its desktop and
    no windows, frontmost; this program's own process registered as an application; the accessibility permission
    granted and Finder automation consented to; accessibility answering at once; a network with no servers; no login
    item; the update service not started; and Finder's sidebar lists empty.

    The accessibility grant lives in the privacy database (`permissions()`): taps and the trusted check follow it.

    Thread safety: every method of the world and of its rooms may be called from any queue or from the driver. The
    rooms' state is guarded by one recursive lock they share, which hooks run under; a hook must therefore never
    sleep or wait on another queue (schedule later work on a queue instead). The lock is never held while the
    program's tap callbacks run or while an accessibility call spends its latency. */
class World final {
public:
    struct Config {
        /// The folder on the host that stands for "/"; empty for a fresh temporary folder, removed with the world.
        std::filesystem::path root;
        /// The runtime the world's queues and clocks come from; null for a `SimRuntime` the world owns.
        Runtime* runtime = nullptr;
        std::string userName = "alex";
        std::optional<std::string> computerName = std::string("Alex\u2019s iMac");
        /** A folder holding the system's symbol catalogue files ("symbol_order.plist" and "symbol_search.plist"),
            which the world links into /System/Library/CoreServices/CoreGlyphs.bundle/Contents/Resources; empty for a
            machine without them. */
        std::filesystem::path symbolSet = builtInSymbolSet();
    };

    /// The symbol set generated with the build; empty when the build had no icon package to generate it from.
    static std::filesystem::path builtInSymbolSet();
    /// Where the system keeps its symbol catalogue files.
    static constexpr const char* symbolResourcesFolder
        = "/System/Library/CoreServices/CoreGlyphs.bundle/Contents/Resources";

    World();
    explicit World(Config config);
    /// Stops the owned runtime first, so no simulated thread outlives the state it refers to.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The rooms.

    /// Screens, windows, their stacking and the focus.
    WindowServer& windows();
    /// The running applications and which one is frontmost.
    AppRegistry& apps();
    /// The pointer, the keyboard, event taps and what windows received.
    SimEvents& events();
    /// The accessibility port and its controls: the grant, latencies, failures, statistics.
    SimAccessibility& accessibility();

    // The machine's services.

    Runtime& runtime();
    /// The runtime the world owns; null when it was given one.
    SimRuntime* simRuntime();
    /// The ports bundle for the program, built from this world's parts.
    Platform platform();
    HostFiles& files();
    DefaultsStore& defaultsStore();
    StoredDefaults& defaults();
    NotificationHub& notifications();
    LogHub& logs();
    Localizer& localizer();
    SimSystemInfo& systemInfo();
    SimVolumes& volumes();
    SimUuidGenerator& uuids();
    SimDisplays& displays();
    SimWorkspace& workspace();
    SimPermissions& permissions();
    SimProcessRunner& processes();
    SimNetwork& network();
    SimNetworkMounts& networkMounts();
    /// The servers' shares' folders, shown at their mount points.
    ShareFolders& shareFolders();
    SimLoginItems& loginItems();
    SimUpdateService& updates();
    SimFinderSidebar& finderSidebar();
    /// The program's bundle and the system's version.
    SimApplicationInfo& applicationInfo();
    SimKnownFolders& knownFolders();
    /// The system's alerts and Open/Save panels.
    SimDialogs& dialogs();
    /** The machine's scripting system, which `platform()` hands out: the scripting model registers itself when it
        starts (it needs Finder running) and unregisters when it ends; null while there is none. */
    void setScripting(Scripting* scripting);

    /** Makes writes inside `folder` (at any depth) fail as in a folder the user may not write to: new or replaced
        files, new folders and deletions answer "Permission denied"; reads still work. */
    void setWriteProtected(const std::string& folder, bool isProtected);

    /// The host folder standing for "/".
    const std::filesystem::path& rootFolder() const { return root; }
    /// The host path of a path of the simulated Mac.
    std::filesystem::path hostPath(const std::string& path) const;
    const std::string& userName() const { return user; }
    /// "/Users/<name>".
    std::string homeFolder() const;

    /// Runs the owned runtime until nothing is runnable now (throws std::logic_error with a runtime of its own).
    void runUntilIdle();
    /// Moves the owned runtime's virtual time on by `d`, running what falls due.
    void advance(Duration d);

    /// Holds the world's lock: for reading or changing element trees from outside a hook.
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex); }

private:
    /// Where the servers' shares keep their folders: next to the root folder, outside the simulated disk.
    std::filesystem::path serversFolder() const;

    /// Shared by the rooms; declared first so it outlives them.
    mutable std::recursive_mutex mutex;

    std::filesystem::path root;
    bool ownsRoot = false;
    std::string user;
    Scripting* scriptingSystem = nullptr;
    std::unique_ptr<SimRuntime> ownedRuntime;
    Runtime* rt = nullptr;
    LogHub logHub;
    NotificationHub notificationHub;
    BaseLocalizer baseLocalizer;
    std::unique_ptr<HostFiles> hostFiles;
    /// The folders `setWriteProtected` protects; guarded by `mutex`.
    std::vector<std::string> writeProtected;
    std::unique_ptr<DefaultsStore> store;
    std::unique_ptr<StoredDefaults> simDefaults;
    std::unique_ptr<SimSystemInfo> simSystemInfo;
    std::unique_ptr<SimVolumes> simVolumes;
    std::unique_ptr<SimUuidGenerator> uuidGenerator;
    std::unique_ptr<SimPermissions> simPermissions;
    std::unique_ptr<WindowServer> windowServer;
    std::unique_ptr<AppRegistry> appRegistry;
    std::unique_ptr<SimAccessibility> ax;
    std::unique_ptr<SimEvents> simEvents;
    std::unique_ptr<SimDisplays> simDisplays;
    std::unique_ptr<SimWorkspace> simWorkspace;
    std::unique_ptr<SimProcessRunner> simProcesses;
    std::unique_ptr<SimNetwork> simNetwork;
    std::unique_ptr<ShareFolders> shares;
    std::unique_ptr<SimNetworkMounts> simNetworkMounts;
    std::unique_ptr<SimLoginItems> simLoginItems;
    std::unique_ptr<SimUpdateService> simUpdates;
    std::unique_ptr<SimFinderSidebar> simFinderSidebar;
    std::unique_ptr<SimKnownFolders> simKnownFolders;
    std::unique_ptr<SimApplicationInfo> simApplicationInfo;
    std::unique_ptr<SimDialogs> simDialogs;
};

} // namespace quarrow::sim
