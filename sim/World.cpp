/*
 * Assembles a simulated Mac in the constructor and hands out its parts by reference. A host folder
 * stands for the disk, and a runtime, made here or supplied by the caller, gives the queues and
 * clock. The window server, application registry, accessibility and events share the world's
 * recursive mutex, and platform() gathers the parts into the ports the program runs on. The world
 * can drive time only on a runtime it owns, and it stops that runtime before its other parts are
 * destroyed.
 */
#include "sim/World.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "runtime/SimRuntime.h"
#include "sim/AppRegistry.h"
#include "sim/ShareFolders.h"
#include "sim/SimAccessibility.h"
#include "sim/SimApplicationInfo.h"
#include "sim/SimDialogs.h"
#include "sim/SimDisplays.h"
#include "sim/SimEvents.h"
#include "sim/SimFinderSidebar.h"
#include "sim/SimKnownFolders.h"
#include "sim/SimLoginItems.h"
#include "sim/SimNetwork.h"
#include "sim/SimNetworkMounts.h"
#include "sim/SimPermissions.h"
#include "sim/SimProcessRunner.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUpdateService.h"
#include "sim/SimUuidGenerator.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/WindowServer.h"
#include "storage/DefaultsStore.h"
#include "storage/FolderStorage.h"
#include "storage/StoredDefaults.h"

namespace quarrow::sim {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder.
fs::path makeTemporaryRoot()
{
    // mkdtemp overwrites the six trailing X characters in place, so the template must be a
    // writable string; after success that same string holds the new folder's path.
    auto pattern = (fs::temp_directory_path() / "quarrow-world-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create the simulated root folder");
    return pattern;
}

/// Links the catalogue files of `symbolSet` into the system's CoreGlyphs bundle under `root`; the files that are
/// missing stay missing, as on a system without them.
void installSymbolSet(const fs::path& root, const fs::path& symbolSet)
{
    if (symbolSet.empty())
        return;
    // relative_path() drops the leading slash. Joining an absolute path with operator/ would
    // discard root and point at the host's own /System.
    const auto resources = root / fs::path(World::symbolResourcesFolder).relative_path();
    std::error_code error;
    fs::create_directories(resources, error);
    for (auto file : {"symbol_order.plist", "symbol_search.plist"}) {
        // A relative link target is resolved from the folder holding the link, not from the
        // working directory, so the source is made absolute first.
        const auto source = fs::absolute(symbolSet / file, error);
        if (fs::exists(source, error))
            fs::create_symlink(source, resources / file, error);
    }
}

} // namespace

fs::path World::builtInSymbolSet()
{
    return QUARROW_SYMBOL_SET_DIR;
}

World::World()
    : World(Config{})
{
}

// The order of construction matters, because parts are passed by reference to later ones: the
// window server goes into the registry, and both go into accessibility, events and displays. A new
// part belongs after everything it takes, since dereferencing a still empty unique_ptr is
// undefined.
World::World(Config config)
    : user(config.userName)
{
    if (config.root.empty()) {
        root = makeTemporaryRoot();
        ownsRoot = true;
    } else {
        root = config.root;
        fs::create_directories(root);
    }
    // The rest of the world uses rt in both cases. ownedRuntime stays null for a supplied runtime,
    // and that null is what runUntilIdle() and advance() test.
    if (config.runtime) {
        rt = config.runtime;
    } else {
        ownedRuntime = std::make_unique<SimRuntime>();
        rt = ownedRuntime.get();
    }
    logHub.setClock(&rt->clock());
    // hostPath() goes through this object, so it must exist before the preferences folder is
    // resolved below.
    hostFiles = std::make_unique<HostFiles>(root.string());

    auto home = homeFolder();
    for (auto folder : {"Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Library"})
        hostFiles->createDirectories(home + "/" + folder);
    for (auto folder : {"/Applications/Utilities", "/Volumes"})
        hostFiles->createDirectories(folder);
    installSymbolSet(root, config.symbolSet);

    // The simulated disk is a temporary folder: its saves are whole (written aside, then renamed) but not flushed.
    store = std::make_unique<DefaultsStore>(
        std::make_unique<FolderStorage>(
            FolderStorage::preferencesFolder(hostPath(home)), FolderStorage::RenameStep{}, false),
        notificationHub, logHub);
    simDefaults = std::make_unique<StoredDefaults>(*store);
    simSystemInfo = std::make_unique<SimSystemInfo>(home, config.computerName);
    simVolumes = std::make_unique<SimVolumes>();
    simVolumes->addMount({"/", "/dev/disk3s1s1", true, "apfs"});
    simVolumes->addDisk("disk3s1s1", {true, false, "Macintosh HD"});
    uuidGenerator = std::make_unique<SimUuidGenerator>();
    simPermissions = std::make_unique<SimPermissions>(*rt);
    simPermissions->setAccessibilityGranted(true);
    simPermissions->setAutomationConsent("com.apple.finder", AutomationConsent::granted);
    windowServer = std::make_unique<WindowServer>(mutex);
    appRegistry = std::make_unique<AppRegistry>(mutex, *windowServer, *rt);
    // The workspace tells of each activation on the main queue, as the system's workspace does.
    appRegistry->onFrontmostChange = [this](std::int32_t pid) {
        rt->mainQueue().async([this, pid] {
            // The pid is captured by value, so the notification names the application that was
            // activated even if another has come to the front before the task runs.
            notificationHub.post(
                Notification{workspaceDidActivateApplication, {{activatedProcessKey, PlistValue(std::int64_t(pid))}}});
        });
    };
    // The registry takes a reference to the window server, which in turn needs process ids from
    // the registry. Starting the server as a separate step resolves that circle.
    windowServer->start(appRegistry->finderPid(), appRegistry->ownPid());
    ax = std::make_unique<SimAccessibility>(mutex, rt->clock(), *windowServer, *appRegistry, *simPermissions);
    simEvents = std::make_unique<SimEvents>(mutex, *rt, *windowServer, *appRegistry, *ax);
    simDisplays = std::make_unique<SimDisplays>(mutex, *windowServer, *appRegistry);
    simWorkspace = std::make_unique<SimWorkspace>(*appRegistry, *hostFiles);
    simDialogs = std::make_unique<SimDialogs>(*rt, *windowServer, *appRegistry, *hostFiles, home);
    simProcesses = std::make_unique<SimProcessRunner>(rt->clock(), *simPermissions);
    simNetwork = std::make_unique<SimNetwork>();
    shares = std::make_unique<ShareFolders>(root, serversFolder(), *simNetwork);
    simNetworkMounts = std::make_unique<SimNetworkMounts>(*rt, notificationHub, *simVolumes, *simNetwork, shares.get());
    simLoginItems = std::make_unique<SimLoginItems>();
    simUpdates = std::make_unique<SimUpdateService>(*rt, simDefaults->standard());
    simApplicationInfo = std::make_unique<SimApplicationInfo>();
    simFinderSidebar = std::make_unique<SimFinderSidebar>();
    simKnownFolders = std::make_unique<SimKnownFolders>(home);
}

World::~World()
{
    // Members are destroyed in reverse order of declaration, which would keep the owned runtime
    // until after the services declared below it. Resetting it by hand reverses that.
    ownedRuntime.reset();
    logHub.setClock(nullptr);
    // A folder named in the config is kept, as is the servers folder beside it. Errors go into a
    // code because an exception leaving a destructor would end the process.
    if (ownsRoot) {
        std::error_code ignored;
        fs::remove_all(root, ignored);
        fs::remove_all(serversFolder(), ignored);
    }
}

std::filesystem::path World::serversFolder() const
{
    // A root of /tmp/quarrow-world-a1B2c3 gives /tmp/quarrow-world-a1B2c3-servers.
    return root.parent_path() / (root.filename().string() + "-servers");
}

ShareFolders& World::shareFolders()
{
    return *shares;
}

// The rooms.

WindowServer& World::windows()
{
    return *windowServer;
}

AppRegistry& World::apps()
{
    return *appRegistry;
}

SimEvents& World::events()
{
    return *simEvents;
}

SimAccessibility& World::accessibility()
{
    return *ax;
}

// The machine's services.

Runtime& World::runtime()
{
    return *rt;
}

SimRuntime* World::simRuntime()
{
    return ownedRuntime.get();
}

Platform World::platform()
{
    // The events and displays objects are passed twice because each fills two ports. The fields
    // set below are plain pointers, so the world must outlive the bundle.
    Platform bundle{*rt, *simDefaults, notificationHub, baseLocalizer, logHub, *simSystemInfo, *simVolumes,
        *uuidGenerator, *ax, *simEvents, *simEvents, *simDisplays, *simDisplays, *simWorkspace, *hostFiles};
    bundle.permissions = simPermissions.get();
    bundle.processes = simProcesses.get();
    bundle.networkMounts = simNetworkMounts.get();
    bundle.nameResolution = simNetwork.get();
    bundle.loginItems = simLoginItems.get();
    bundle.updates = simUpdates.get();
    bundle.finderSidebar = simFinderSidebar.get();
    bundle.knownFolders = simKnownFolders.get();
    bundle.application = simApplicationInfo.get();
    bundle.dialogs = simDialogs.get();
    bundle.hotkeys = simEvents.get();
    // setScripting() writes this pointer under the same lock. The bundle takes a copy, so one
    // handed out earlier doesn't notice a later registration.
    auto guard = lock();
    bundle.scripting = scriptingSystem;
    return bundle;
}

void World::setScripting(Scripting* scripting)
{
    auto guard = lock();
    scriptingSystem = scripting;
}

void World::setWriteProtected(const std::string& folder, bool isProtected)
{
    auto guard = lock();
    // Removing first keeps a folder from being listed twice, so a single call with false lifts the
    // protection however often it was set. The match is on the exact string.
    std::erase(writeProtected, folder);
    if (isProtected)
        writeProtected.push_back(folder);
    // The hook reads the list when a file step happens, so installing it again on later calls
    // changes nothing, and with an empty list it reports no fault.
    hostFiles->setFaultHook([this](FileStep step, const std::string& path) -> std::optional<HostFiles::Fault> {
        if (step != FileStep::write && step != FileStep::createDirectory && step != FileStep::remove
            && step != FileStep::move)
            return std::nullopt;
        // Asking for a folder that already exists changes nothing on disk, so it succeeds even
        // inside a protected folder.
        if (step == FileStep::createDirectory && hostFiles->isDirectory(path))
            return std::nullopt;
        auto held = lock();
        // The added slash limits the match to whole path components: with /Volumes/A protected,
        // /Volumes/A/x fails, while /Volumes/AB/x and /Volumes/A itself pass.
        for (const auto& folder : writeProtected)
            if (path.starts_with(folder + "/"))
                return HostFiles::Fault{"cannot write " + path + ": Permission denied", false};
        return std::nullopt;
    });
}

SimDialogs& World::dialogs()
{
    return *simDialogs;
}

HostFiles& World::files()
{
    return *hostFiles;
}

DefaultsStore& World::defaultsStore()
{
    return *store;
}

StoredDefaults& World::defaults()
{
    return *simDefaults;
}

NotificationHub& World::notifications()
{
    return notificationHub;
}

LogHub& World::logs()
{
    return logHub;
}

Localizer& World::localizer()
{
    return baseLocalizer;
}

SimSystemInfo& World::systemInfo()
{
    return *simSystemInfo;
}

SimVolumes& World::volumes()
{
    return *simVolumes;
}

SimUuidGenerator& World::uuids()
{
    return *uuidGenerator;
}

SimDisplays& World::displays()
{
    return *simDisplays;
}

SimWorkspace& World::workspace()
{
    return *simWorkspace;
}

SimPermissions& World::permissions()
{
    return *simPermissions;
}

SimProcessRunner& World::processes()
{
    return *simProcesses;
}

SimNetwork& World::network()
{
    return *simNetwork;
}

SimNetworkMounts& World::networkMounts()
{
    return *simNetworkMounts;
}

SimLoginItems& World::loginItems()
{
    return *simLoginItems;
}

SimApplicationInfo& World::applicationInfo()
{
    return *simApplicationInfo;
}

SimUpdateService& World::updates()
{
    return *simUpdates;
}

SimFinderSidebar& World::finderSidebar()
{
    return *simFinderSidebar;
}

SimKnownFolders& World::knownFolders()
{
    return *simKnownFolders;
}

std::filesystem::path World::hostPath(const std::string& path) const
{
    return hostFiles->hostPath(path);
}

std::string World::homeFolder() const
{
    return "/Users/" + user;
}

void World::runUntilIdle()
{
    // A supplied runtime is left for its owner to drive; here ownedRuntime is null and must not be
    // dereferenced.
    if (!ownedRuntime)
        throw std::logic_error("the world runs on a runtime it does not own");
    ownedRuntime->runUntilIdle();
}

void World::advance(Duration d)
{
    if (!ownedRuntime)
        throw std::logic_error("the world runs on a runtime it does not own");
    ownedRuntime->advance(d);
}

} // namespace quarrow::sim
