#include "sim/World.h"

#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"
#include "runtime/SimRuntime.h"
#include "sim/DefaultsStore.h"
#include "sim/FolderStorage.h"
#include "sim/SimAccessibility.h"
#include "sim/SimDefaults.h"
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

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <utf8proc.h>

namespace quarrow::sim {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder.
fs::path makeTemporaryRoot()
{
    auto pattern = (fs::temp_directory_path() / "quarrow-world-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create the simulated root folder");
    return pattern;
}

bool isMouseType(EventType type)
{
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDown:
    case EventType::otherMouseUp:
    case EventType::otherMouseDragged:
    case EventType::mouseMoved:
        return true;
    default:
        return false;
    }
}

enum class Phase { down, up, drag, move };

Phase phaseOf(EventType type)
{
    switch (type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
        return Phase::down;
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
        return Phase::up;
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
        return Phase::drag;
    default:
        return Phase::move;
    }
}

/// The button an event is about: left and right events name theirs by type, the others by number.
std::int64_t buttonOf(const InputEvent& event)
{
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::leftMouseUp:
    case EventType::leftMouseDragged:
        return mouseButton::left;
    case EventType::rightMouseDown:
    case EventType::rightMouseUp:
    case EventType::rightMouseDragged:
        return mouseButton::right;
    default:
        return event.buttonNumber;
    }
}

EventType mouseType(std::int64_t button, Phase phase)
{
    switch (phase) {
    case Phase::down:
        return button == mouseButton::left ? EventType::leftMouseDown
            : button == mouseButton::right ? EventType::rightMouseDown
                                           : EventType::otherMouseDown;
    case Phase::up:
        return button == mouseButton::left ? EventType::leftMouseUp
            : button == mouseButton::right ? EventType::rightMouseUp
                                           : EventType::otherMouseUp;
    case Phase::drag:
        return button == mouseButton::left ? EventType::leftMouseDragged
            : button == mouseButton::right ? EventType::rightMouseDragged
                                           : EventType::otherMouseDragged;
    case Phase::move:
        break;
    }
    return EventType::mouseMoved;
}

std::uint32_t buttonBit(std::int64_t button)
{
    return button >= 0 && button < 32 ? 1u << button : 0;
}

bool isTextRole(const std::string& role)
{
    return role == "AXTextField" || role == "AXTextArea" || role == "AXComboBox" || role == "AXSearchField";
}

/// Decodes UTF-8; absent for malformed text.
std::optional<std::u32string> decodeUtf8(std::string_view text)
{
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + std::size_t(extra) >= text.size() + (extra == 0 ? 1 : 0))
            return std::nullopt;
        char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next >> 6) != 0x2)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        out += c;
        i += std::size_t(extra) + 1;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t c)
{
    utf8proc_uint8_t bytes[4];
    auto length = utf8proc_encode_char(utf8proc_int32_t(c), bytes);
    out.append(reinterpret_cast<const char*>(bytes), std::size_t(length));
}

/// Drops the last character of UTF-8 text.
void dropLastCharacter(std::string& text)
{
    while (!text.empty()) {
        auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte >> 6) != 0x2)
            break;
    }
}

/// The smallest rectangle holding every screen.
Rect unionOf(const std::vector<Screen>& screens)
{
    if (screens.empty())
        return {};
    double minX = screens[0].frame.minX(), minY = screens[0].frame.minY();
    double maxX = screens[0].frame.maxX(), maxY = screens[0].frame.maxY();
    for (const auto& screen : screens) {
        minX = std::min(minX, screen.frame.minX());
        minY = std::min(minY, screen.frame.minY());
        maxX = std::max(maxX, screen.frame.maxX());
        maxY = std::max(maxY, screen.frame.maxY());
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

World::World()
    : World(Config{})
{
}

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
    if (config.runtime) {
        rt = config.runtime;
    } else {
        ownedRuntime = std::make_unique<SimRuntime>();
        rt = ownedRuntime.get();
    }
    logHub.setClock(&rt->clock());
    hostFiles = std::make_unique<HostFiles>(root.string());

    auto home = homeFolder();
    for (auto folder : {"Desktop", "Documents", "Downloads", "Movies", "Music", "Pictures", "Library"})
        hostFiles->createDirectories(home + "/" + folder);
    for (auto folder : {"/Applications/Utilities", "/Volumes"})
        hostFiles->createDirectories(folder);

    // The simulated disk is a temporary folder: its saves are whole (written aside, then renamed) but not flushed.
    store = std::make_unique<DefaultsStore>(
        std::make_unique<FolderStorage>(
            FolderStorage::preferencesFolder(hostPath(home)), FolderStorage::RenameStep{}, false),
        notificationHub, logHub);
    simDefaults = std::make_unique<SimDefaults>(*store);
    simSystemInfo = std::make_unique<SimSystemInfo>(home, config.computerName);
    simVolumes = std::make_unique<SimVolumes>();
    simVolumes->addMount({"/", "/dev/disk3s1s1", true, "apfs"});
    simVolumes->addDisk("disk3s1s1", {true, false, "Macintosh HD"});
    uuidGenerator = std::make_unique<SimUuidGenerator>();
    ax = std::make_unique<SimAccessibility>(*this);
    simEvents = std::make_unique<SimEvents>(*this);
    simDisplays = std::make_unique<SimDisplays>(*this);
    simWorkspace = std::make_unique<SimWorkspace>(*this);
    simPermissions = std::make_unique<SimPermissions>(*rt);
    simPermissions->setAccessibilityGranted(true);
    simPermissions->setAutomationConsent("com.apple.finder", AutomationConsent::granted);
    grantSource = [permissions = simPermissions.get()] { return permissions->isAccessibilityGranted(); };
    simProcesses = std::make_unique<SimProcessRunner>(rt->clock(), *simPermissions);
    simNetwork = std::make_unique<SimNetwork>();
    simNetworkMounts = std::make_unique<SimNetworkMounts>(*rt, notificationHub, *simVolumes, *simNetwork);
    simLoginItems = std::make_unique<SimLoginItems>();
    simUpdates = std::make_unique<SimUpdateService>(*rt, simDefaults->standard());
    simFinderSidebar = std::make_unique<SimFinderSidebar>();
    simKnownFolders = std::make_unique<SimKnownFolders>(home);

    systemWideNode = ElementNode::make("AXSystemWide");
    systemWideNode->nodeKind = ElementNode::Kind::systemWide;
    systemWideNode->setOwner(0, true);

    screenList.push_back({{0, 0, 1440, 900}, {0, menuBarHeight, 1440, 900 - menuBarHeight}});
    pointerLocation = {720, 450};

    finder = launchApp({"com.apple.finder", "Finder", std::nullopt});
    self = launchApp({build::bundleIdentifier, build::productName, std::nullopt});

    auto desktopRecord = std::make_shared<WindowRecord>();
    desktopRecord->id = std::string(desktopId);
    desktopRecord->number = nextWindowNumber++;
    desktopRecord->pid = finder;
    desktopRecord->kind = WindowKind::desktop;
    desktopRecord->layer = windowLevel::desktopIcon;
    desktopRecord->root = ElementNode::make("AXScrollArea");
    desktopRecord->root->setDescription("desktop");
    desktopRecord->root->addChild("AXGroup");
    desktopRecord->root->adopt(appWithPid(finder)->element.get(), finder, true);
    placeInZOrder(desktopRecord, false);
    appWithPid(finder)->focusedWindow = desktopRecord;

    auto menuBarRecord = std::make_shared<WindowRecord>();
    menuBarRecord->id = std::string(menuBarId);
    menuBarRecord->number = nextWindowNumber++;
    menuBarRecord->pid = windowServerPid;
    menuBarRecord->kind = WindowKind::menuBar;
    menuBarRecord->layer = windowLevel::mainMenu;
    placeInZOrder(menuBarRecord, true);

    layOutDesktopAndMenuBar();
    activateLocked(finder, true);
}

World::~World()
{
    ownedRuntime.reset();
    logHub.setClock(nullptr);
    std::lock_guard guard(mutex);
    for (auto& window : zOrder)
        if (window->root)
            window->root->adopt(nullptr, 0, false);
    zOrder.clear();
    for (auto& app : apps)
        app.element->setOwner(0, false);
    apps.clear();
    if (ownsRoot) {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
}

// The machine's parts.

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
    return bundle;
}

HostFiles& World::files()
{
    return *hostFiles;
}

DefaultsStore& World::defaultsStore()
{
    return *store;
}

SimDefaults& World::defaults()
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

SimAccessibility& World::accessibility()
{
    return *ax;
}

SimEvents& World::events()
{
    return *simEvents;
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

// Screens.

std::vector<Screen> World::screens() const
{
    std::lock_guard guard(mutex);
    return screenList;
}

void World::setScreens(std::vector<Screen> screens)
{
    std::lock_guard guard(mutex);
    screenList = std::move(screens);
    layOutDesktopAndMenuBar();
}

void World::addScreen(Rect frame, std::optional<Rect> visibleFrame)
{
    std::lock_guard guard(mutex);
    Rect visible = frame;
    if (screenList.empty())
        visible = {frame.minX(), frame.minY() + menuBarHeight, frame.size.width, frame.size.height - menuBarHeight};
    screenList.push_back({frame, visibleFrame.value_or(visible)});
    layOutDesktopAndMenuBar();
}

void World::setMenuBarHeight(double height)
{
    std::lock_guard guard(mutex);
    menuBarHeight = height;
    layOutDesktopAndMenuBar();
}

Rect World::menuBarFrame() const
{
    std::lock_guard guard(mutex);
    if (screenList.empty())
        return {};
    auto main = screenList.front().frame;
    return {main.minX(), main.minY(), main.size.width, menuBarHeight};
}

void World::layOutDesktopAndMenuBar()
{
    auto desk = record(desktopId);
    if (!desk)
        return;
    auto old = desk->root->frame();
    auto frame = unionOf(screenList);
    desk->root->setFrame(frame);
    for (auto& child : desk->root->children())
        if (child->frame() == old)
            child->setFrame(frame);
    if (auto menu = record(menuBarId); menu && !screenList.empty())
        for (auto& app : apps)
            if (app.menuBar)
                app.menuBar->setFrame(menuBarFrame());
}

// Applications.

std::int32_t World::launchApp(NewApp setup)
{
    std::lock_guard guard(mutex);
    if (auto running = pidOf(setup.bundleIdentifier))
        return *running;
    auto pid = setup.pid.value_or(0);
    if (pid <= 0 || appWithPid(pid) || pid == windowServerPid) {
        while (appWithPid(nextPid) || nextPid == windowServerPid)
            ++nextPid;
        pid = nextPid++;
    }
    App app;
    app.pid = pid;
    app.bundleIdentifier = setup.bundleIdentifier;
    app.name = setup.name.empty() ? setup.bundleIdentifier : setup.name;
    app.element = ElementNode::make("AXApplication");
    app.element->nodeKind = ElementNode::Kind::application;
    app.element->setTitle(app.name);
    app.element->setOwner(pid, true);
    apps.push_back(std::move(app));
    return pid;
}

bool World::quitApp(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto it = std::find_if(apps.begin(), apps.end(), [&](const App& app) { return app.pid == pid; });
    if (it == apps.end())
        return false;
    auto windows = zOrder;
    for (auto& window : windows)
        if (window->pid == pid)
            detachWindow(*window);
    it->element->setOwner(0, false);
    if (it->menuBar)
        it->menuBar->adopt(nullptr, 0, false);
    apps.erase(it);
    if (pid == finder)
        finder = 0;
    if (frontmost == pid)
        frontmost = appWithPid(finder) ? finder : 0;
    return true;
}

std::optional<std::int32_t> World::pidOf(std::string_view bundleIdentifier) const
{
    std::lock_guard guard(mutex);
    if (bundleIdentifier.empty())
        return std::nullopt;
    for (const auto& app : apps)
        if (app.bundleIdentifier == bundleIdentifier)
            return app.pid;
    return std::nullopt;
}

RunningApplication World::describe(const App& app) const
{
    std::optional<std::string> bundle;
    if (!app.bundleIdentifier.empty())
        bundle = app.bundleIdentifier;
    return {app.pid, std::move(bundle), app.name, app.pid == frontmost};
}

std::vector<RunningApplication> World::runningApps() const
{
    std::lock_guard guard(mutex);
    std::vector<RunningApplication> out;
    for (const auto& app : apps)
        out.push_back(describe(app));
    return out;
}

std::optional<RunningApplication> World::app(std::int32_t pid) const
{
    std::lock_guard guard(mutex);
    if (auto found = appWithPid(pid))
        return describe(*found);
    return std::nullopt;
}

ElementNode* World::appElement(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto found = appWithPid(pid);
    return found ? found->element.get() : nullptr;
}

bool World::activate(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    return activateLocked(pid, true);
}

std::int32_t World::frontmostPid() const
{
    std::lock_guard guard(mutex);
    return frontmost;
}

World::App* World::appWithPid(std::int32_t pid)
{
    for (auto& app : apps)
        if (app.pid == pid)
            return &app;
    return nullptr;
}

const World::App* World::appWithPid(std::int32_t pid) const
{
    for (const auto& app : apps)
        if (app.pid == pid)
            return &app;
    return nullptr;
}

bool World::activateLocked(std::int32_t pid, bool bringsWindowsForward)
{
    auto app = appWithPid(pid);
    if (!app)
        return false;
    frontmost = pid;
    if (bringsWindowsForward) {
        auto focused = app->focusedWindow;
        std::vector<std::shared_ptr<WindowRecord>> own;
        for (auto& window : zOrder)
            if (window->pid == pid && window->kind == WindowKind::window)
                own.push_back(window);
        for (auto it = own.rbegin(); it != own.rend(); ++it)
            placeInZOrder(*it, true);
        app->focusedWindow = focused;
    }
    return true;
}

ElementNode& World::menuBarOf(App& app)
{
    if (!app.menuBar) {
        app.menuBar = ElementNode::make("AXMenuBar");
        app.menuBar->adopt(app.element.get(), app.pid, true);
        if (!screenList.empty()) {
            auto main = screenList.front().frame;
            app.menuBar->setFrame({main.minX(), main.minY(), main.size.width, menuBarHeight});
        }
    }
    return *app.menuBar;
}

// Windows.

ElementNode& World::addWindow(WindowSetup setup)
{
    std::lock_guard guard(mutex);
    if (setup.id.empty() || record(setup.id))
        throw std::invalid_argument("window id \"" + setup.id + "\" is empty or in use");
    auto app = appWithPid(setup.pid);
    if (!app)
        throw std::invalid_argument("no application runs with pid " + std::to_string(setup.pid));
    auto window = std::make_shared<WindowRecord>();
    window->id = setup.id;
    window->number = nextWindowNumber++;
    window->pid = setup.pid;
    window->layer = setup.layer;
    window->alpha = setup.alpha;
    window->isNonActivating = setup.isNonActivating;
    window->root = ElementNode::make(setup.role, setup.frame);
    window->root->nodeKind = ElementNode::Kind::window;
    if (!setup.subrole.empty())
        window->root->setSubrole(setup.subrole);
    window->root->setTitle(setup.title);
    window->root->addAction("AXRaise");
    window->root->adopt(app->element.get(), setup.pid, true);
    placeInZOrder(window, setup.isInFront);
    auto focused = app->focusedWindow.lock();
    if (setup.isInFront || !focused || focused->kind != WindowKind::window)
        app->focusedWindow = window;
    return *window->root;
}

ElementNode& World::addProgramWindow(std::string id, Rect frame, std::string role, std::string subrole)
{
    WindowSetup setup;
    setup.id = std::move(id);
    setup.pid = ownPid();
    setup.frame = frame;
    setup.role = std::move(role);
    setup.subrole = std::move(subrole);
    setup.layer = windowLevel::popUpMenu;
    setup.isNonActivating = true;
    return addWindow(std::move(setup));
}

std::optional<World::WindowSetup> World::windowSetup(std::string_view id) const
{
    std::lock_guard guard(mutex);
    auto window = record(id);
    if (!window || !window->root)
        return std::nullopt;
    WindowSetup setup;
    setup.id = window->id;
    setup.pid = window->pid;
    setup.frame = window->root->frame();
    setup.title = window->root->text("AXTitle").value_or("");
    setup.role = window->root->role();
    setup.subrole = window->root->text("AXSubrole").value_or("");
    setup.layer = window->layer;
    setup.alpha = window->alpha;
    setup.isNonActivating = window->isNonActivating;
    return setup;
}

bool World::closeWindow(std::string_view id)
{
    std::lock_guard guard(mutex);
    auto window = record(id);
    if (!window || window->kind != WindowKind::window)
        return false;
    detachWindow(*window);
    return true;
}

void World::detachWindow(WindowRecord& window)
{
    if (window.root)
        window.root->adopt(nullptr, 0, false);
    zOrder.erase(
        std::remove_if(zOrder.begin(), zOrder.end(), [&](const auto& w) { return w.get() == &window; }), zOrder.end());
    if (auto app = appWithPid(window.pid); app && app->focusedWindow.expired()) {
        app->focusedWindow.reset();
        for (auto& other : zOrder)
            if (other->pid == window.pid && other->kind == WindowKind::window) {
                app->focusedWindow = other;
                break;
            }
        if (app->focusedWindow.expired() && window.pid == finder)
            app->focusedWindow = record(desktopId);
    }
}

ElementNode* World::window(std::string_view id)
{
    std::lock_guard guard(mutex);
    auto found = record(id);
    return found ? found->root.get() : nullptr;
}

std::optional<std::string> World::windowIdOf(const ElementNode& node) const
{
    std::lock_guard guard(mutex);
    if (auto found = recordOf(node))
        return found->id;
    return std::nullopt;
}

std::vector<std::string> World::windowIds(std::optional<std::int32_t> pid) const
{
    std::lock_guard guard(mutex);
    std::vector<std::string> ids;
    for (const auto& window : zOrder)
        if (window->kind == WindowKind::window && (!pid || window->pid == *pid))
            ids.push_back(window->id);
    return ids;
}

bool World::raiseWindow(std::string_view id)
{
    std::lock_guard guard(mutex);
    auto window = record(id);
    if (!window || window->kind != WindowKind::window)
        return false;
    raiseLocked(window);
    return true;
}

bool World::setWindowFrame(std::string_view id, Rect frame)
{
    std::lock_guard guard(mutex);
    auto window = record(id);
    if (!window || window->kind != WindowKind::window)
        return false;
    auto old = window->root->frame();
    window->root->moveBy(frame.minX() - old.minX(), frame.minY() - old.minY());
    window->root->setFrame(frame);
    return true;
}

bool World::setWindowAlpha(std::string_view id, double alpha)
{
    std::lock_guard guard(mutex);
    auto window = record(id);
    if (!window)
        return false;
    window->alpha = alpha;
    return true;
}

bool World::setWindowOnScreen(std::string_view id, bool isOnScreen)
{
    std::lock_guard guard(mutex);
    auto window = record(id);
    if (!window)
        return false;
    window->isOnScreen = isOnScreen;
    return true;
}

ElementNode& World::desktop()
{
    std::lock_guard guard(mutex);
    return *record(desktopId)->root;
}

void World::setWindowListFails(bool fails)
{
    std::lock_guard guard(mutex);
    windowListFails = fails;
}

std::shared_ptr<World::WindowRecord> World::record(std::string_view id) const
{
    for (const auto& window : zOrder)
        if (window->id == id)
            return window;
    return nullptr;
}

std::shared_ptr<World::WindowRecord> World::recordOf(const ElementNode& node) const
{
    const ElementNode* top = &node;
    while (top->up && top->up->nodeKind != ElementNode::Kind::application)
        top = top->up;
    for (const auto& window : zOrder)
        if (window->root.get() == top)
            return window;
    return nullptr;
}

std::shared_ptr<World::WindowRecord> World::recordAt(Point p) const
{
    for (const auto& window : zOrder) {
        if (!window->isOnScreen || window->alpha <= 0)
            continue;
        auto frame = window->kind == WindowKind::menuBar ? menuBarFrame() : window->root->frame();
        if (frame.contains(p))
            return window;
    }
    return nullptr;
}

void World::placeInZOrder(const std::shared_ptr<WindowRecord>& window, bool inFront)
{
    zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), window), zOrder.end());
    auto at = inFront
        ? std::find_if(zOrder.begin(), zOrder.end(), [&](const auto& w) { return w->layer <= window->layer; })
        : std::find_if(zOrder.begin(), zOrder.end(), [&](const auto& w) { return w->layer < window->layer; });
    zOrder.insert(at, window);
}

void World::raiseLocked(const std::shared_ptr<WindowRecord>& window)
{
    placeInZOrder(window, true);
    if (auto app = appWithPid(window->pid))
        app->focusedWindow = window;
}

// Focus.

void World::focus(ElementNode& node)
{
    std::lock_guard guard(mutex);
    auto window = recordOf(node);
    if (!window || !node.isAttached())
        return;
    window->focused = node.weak_from_this();
    if (auto app = appWithPid(window->pid); app && window->kind != WindowKind::menuBar)
        app->focusedWindow = window;
}

ElementNode* World::focusedWindow(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto app = appWithPid(pid);
    if (!app)
        return nullptr;
    if (auto window = app->focusedWindow.lock())
        return window->root.get();
    return nullptr;
}

ElementNode* World::focusedElement(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto app = appWithPid(pid);
    if (!app)
        return nullptr;
    auto window = app->focusedWindow.lock();
    if (!window)
        return nullptr;
    if (auto element = window->focused.lock(); element && element->isAttached() && recordOf(*element) == window)
        return element.get();
    return window->root.get();
}

// Input.

Point World::pointer() const
{
    std::lock_guard guard(mutex);
    return pointerLocation;
}

std::uint32_t World::pressedButtons() const
{
    std::lock_guard guard(mutex);
    return buttons;
}

Duration World::doubleClickInterval() const
{
    std::lock_guard guard(mutex);
    return doubleClick;
}

void World::setDoubleClickInterval(Duration interval)
{
    std::lock_guard guard(mutex);
    doubleClick = interval;
}

void World::movePointer(Point p, EventFlags flags)
{
    std::lock_guard guard(mutex);
    pointerLocation = p;
    InputEvent event;
    event.location = p;
    event.flags = flags;
    event.type = EventType::mouseMoved;
    for (std::int64_t button = 0; button < 32; ++button)
        if (buttons & buttonBit(button)) {
            event.type = mouseType(button, Phase::drag);
            event.buttonNumber = button;
            event.clickState = pressState[button];
            break;
        }
    sendHardware(event);
}

void World::mouseDown(std::int64_t button, Point p, EventFlags flags, std::optional<std::int64_t> clickState)
{
    std::lock_guard guard(mutex);
    pointerLocation = p;
    buttons |= buttonBit(button);
    auto now = rt->clock().now();
    std::int64_t state = 1;
    if (clickState)
        state = *clickState;
    else if (lastPress && lastPress->button == button && now - lastPress->time <= doubleClick
        && distance(lastPress->location, p) <= clickSlop)
        state = lastPress->clickState + 1;
    lastPress = Press{now, p, button, state};
    pressState[button] = state;
    InputEvent event;
    event.type = mouseType(button, Phase::down);
    event.location = p;
    event.buttonNumber = button;
    event.clickState = state;
    event.flags = flags;
    sendHardware(event);
}

void World::mouseUp(std::int64_t button, Point p, EventFlags flags, std::optional<std::int64_t> clickState)
{
    std::lock_guard guard(mutex);
    pointerLocation = p;
    buttons &= ~buttonBit(button);
    InputEvent event;
    event.type = mouseType(button, Phase::up);
    event.location = p;
    event.buttonNumber = button;
    event.clickState = clickState.value_or(pressState.count(button) ? pressState[button] : 1);
    event.flags = flags;
    sendHardware(event);
}

void World::mouseDrag(std::int64_t button, Point p, EventFlags flags)
{
    std::lock_guard guard(mutex);
    pointerLocation = p;
    InputEvent event;
    event.type = mouseType(button, Phase::drag);
    event.location = p;
    event.buttonNumber = button;
    event.clickState = pressState.count(button) ? pressState[button] : 1;
    event.flags = flags;
    sendHardware(event);
}

void World::keyDown(std::uint16_t keyCode, EventFlags flags)
{
    std::lock_guard guard(mutex);
    InputEvent event;
    event.type = EventType::keyDown;
    event.location = pointerLocation;
    event.keyCode = keyCode;
    event.flags = flags;
    sendHardware(event);
}

void World::keyUp(std::uint16_t keyCode, EventFlags flags)
{
    std::lock_guard guard(mutex);
    InputEvent event;
    event.type = EventType::keyUp;
    event.location = pointerLocation;
    event.keyCode = keyCode;
    event.flags = flags;
    sendHardware(event);
}

bool World::pressKey(std::string_view name, EventFlags flags)
{
    auto code = keyCodeNamed(name);
    if (!code)
        return false;
    keyDown(*code, flags);
    keyUp(*code, flags);
    return true;
}

bool World::typeText(std::string_view text)
{
    auto characters = decodeUtf8(text);
    if (!characters)
        return false;
    std::vector<KeyStroke> strokes;
    for (auto c : *characters) {
        auto stroke = keyStrokeFor(c);
        if (!stroke)
            return false;
        strokes.push_back(*stroke);
    }
    for (const auto& stroke : strokes) {
        EventFlags flags = stroke.needsShift ? eventFlag::shift : 0;
        keyDown(stroke.keyCode, flags);
        keyUp(stroke.keyCode, flags);
    }
    return true;
}

void World::disableTaps(EventType reason)
{
    std::vector<std::shared_ptr<SimEvents::Tap>> notified;
    {
        std::lock_guard guard(mutex);
        notified = simEvents->disableAll();
    }
    for (auto& tap : notified) {
        rt->mainQueue().async([this, tap, reason] {
            InputEvent event;
            event.type = reason;
            event.timestamp = rt->clock().now();
            simEvents->notifyDisabled(*tap, event);
        });
    }
}

void World::sendHardware(InputEvent event)
{
    event.timestamp = rt->clock().now();
    enterEvent(event, EventTapLocation::hid);
}

void World::enterEvent(InputEvent event, EventTapLocation location)
{
    rt->mainQueue().async([this, event, location] { processEvent(event, location); });
}

void World::processEvent(InputEvent event, EventTapLocation location)
{
    std::vector<std::shared_ptr<SimEvents::Tap>> taps;
    {
        std::lock_guard guard(mutex);
        taps = simEvents->chainFor(event.type, location);
    }
    for (auto& tap : taps) {
        auto passed = simEvents->runTap(*tap, event);
        if (!passed) {
            std::lock_guard guard(mutex);
            ++swallowed;
            return;
        }
        event = *passed;
    }
    deliver(event);
}

void World::deliver(const InputEvent& event)
{
    std::lock_guard guard(mutex);
    if (isMouseType(event.type))
        deliverMouse(event);
    else if (event.type == EventType::keyDown || event.type == EventType::keyUp)
        deliverKey(event);
}

void World::deliverMouse(const InputEvent& event)
{
    auto phase = phaseOf(event.type);
    if (phase == Phase::move)
        return;
    auto button = buttonOf(event);
    std::shared_ptr<WindowRecord> target;
    if (phase != Phase::down)
        if (auto it = capture.find(button); it != capture.end()) {
            target = it->second.lock();
            if (target && std::find(zOrder.begin(), zOrder.end(), target) == zOrder.end())
                target.reset();
            // The window that took the press is gone: its drags and release go nowhere.
            if (!target) {
                if (phase == Phase::up)
                    capture.erase(it);
                return;
            }
        }
    if (!target)
        target = recordAt(event.location);
    if (phase == Phase::down && target)
        capture[button] = target;
    if (phase == Phase::up)
        capture.erase(button);
    if (!target)
        return;
    noteDelivery(target->id, event);

    if (phase == Phase::down && (button == mouseButton::left || button == mouseButton::right)
        && !target->isNonActivating) {
        if (target->kind == WindowKind::window) {
            activateLocked(target->pid, false);
            raiseLocked(target);
        } else if (target->kind == WindowKind::desktop) {
            activateLocked(target->pid, false);
            if (auto app = appWithPid(target->pid))
                app->focusedWindow = target;
        }
    }
    if (!target->root)
        return;
    std::uint64_t visited = 0;
    auto& hit = target->root->frame().contains(event.location) ? target->root->deepestAt(event.location, visited)
                                                               : *target->root;
    auto keep = hit.shared_from_this();
    for (auto node = &hit; node; node = node->parent())
        if (node->onMouse && node->onMouse(hit, event))
            break;
}

void World::deliverKey(const InputEvent& event)
{
    auto app = appWithPid(frontmost);
    if (!app)
        return;
    auto window = app->focusedWindow.lock();
    ElementNode* element = window ? focusedElement(app->pid) : nullptr;
    if (!element)
        element = app->element.get();
    noteDelivery(window ? window->id : app->bundleIdentifier, event);

    auto keep = element->shared_from_this();
    for (auto node = element; node; node = node->parent())
        if (node->onKey && node->onKey(*element, event))
            return;
    if (event.type != EventType::keyDown || !element->isAttached())
        return;
    if (!isTextRole(element->role()) && !element->isSettable("AXValue"))
        return;
    auto value = element->attribute("AXValue");
    if (value && !std::holds_alternative<std::string>(*value))
        return;
    auto text = value ? std::get<std::string>(*value) : std::string();
    if (event.keyCode == keyCode::deleteKey && !(event.flags & (eventFlag::command | eventFlag::control)))
        dropLastCharacter(text);
    else if (auto c = typedCharacter(event.keyCode, event.flags); c && *c != U'\r' && *c != U'\t')
        appendUtf8(text, *c);
    else
        return;
    element->setValue(text);
}

void World::noteDelivery(const std::string& target, const InputEvent& event)
{
    auto name = deliveryName(event);
    if (!name.empty())
        delivered[target].push_back({event, std::move(name)});
}

std::string World::deliveryName(const InputEvent& event)
{
    if (event.type == EventType::keyDown) {
        auto name = keyName(event.keyCode);
        return "key:" + (name ? std::string(*name) : "#" + std::to_string(event.keyCode));
    }
    if (!isMouseType(event.type))
        return {};
    auto phase = phaseOf(event.type);
    if (phase == Phase::move)
        return {};
    auto button = buttonOf(event);
    std::string prefix = button == mouseButton::left ? "left"
        : button == mouseButton::right               ? "right"
        : button == mouseButton::middle              ? "middle"
                                                     : "button" + std::to_string(button);
    return prefix + (phase == Phase::down ? "-down" : phase == Phase::up ? "-up" : "-drag");
}

std::vector<World::Delivery> World::deliveries(std::string_view target) const
{
    std::lock_guard guard(mutex);
    auto it = delivered.find(target);
    return it == delivered.end() ? std::vector<Delivery>{} : it->second;
}

std::vector<World::Delivery> World::takeDeliveries(std::string_view target)
{
    std::lock_guard guard(mutex);
    auto it = delivered.find(target);
    if (it == delivered.end())
        return {};
    auto& cursor = deliveryCursor[std::string(target)];
    std::vector<Delivery> out(
        it->second.begin() + std::ptrdiff_t(std::min(cursor, it->second.size())), it->second.end());
    cursor = it->second.size();
    return out;
}

std::uint64_t World::swallowedCount() const
{
    std::lock_guard guard(mutex);
    return swallowed;
}

// Accessibility controls.

void World::setAccessibilityGranted(bool isGranted)
{
    std::lock_guard guard(mutex);
    isTrusted = isGranted;
    simPermissions->setAccessibilityGranted(isGranted);
}

void World::setAccessibilityGrantSource(std::function<bool()> source)
{
    std::lock_guard guard(mutex);
    grantSource = std::move(source);
}

bool World::isAccessibilityGranted() const
{
    std::lock_guard guard(mutex);
    return isTrustedLocked();
}

std::size_t World::accessibilityPromptCount() const
{
    std::lock_guard guard(mutex);
    return prompts;
}

void World::setOnAccessibilityPrompt(std::function<void()> onPromptShown)
{
    std::lock_guard guard(mutex);
    onPrompt = std::move(onPromptShown);
}

void World::setAXLatency(Duration latency, std::optional<std::int32_t> pid)
{
    std::lock_guard guard(mutex);
    if (!pid)
        globalLatency = latency;
    else if (auto app = appWithPid(*pid))
        app->latency = latency;
}

void World::setAXFailure(AXError error, std::optional<std::int32_t> pid)
{
    std::lock_guard guard(mutex);
    if (!pid)
        globalFailure = error;
    else if (auto app = appWithPid(*pid)) {
        app->hasOwnFailure = true;
        app->failure = error;
    }
}

void World::setAXNormal(std::optional<std::int32_t> pid)
{
    std::lock_guard guard(mutex);
    if (pid) {
        if (auto app = appWithPid(*pid)) {
            app->latency = Duration::zero();
            app->hasOwnFailure = true;
            app->failure.reset();
        }
        return;
    }
    globalLatency = Duration::zero();
    globalFailure.reset();
    for (auto& app : apps) {
        app.latency.reset();
        app.hasOwnFailure = false;
        app.failure.reset();
    }
}

Duration World::messagingTimeout() const
{
    std::lock_guard guard(mutex);
    return timeout;
}

World::AXStats World::axStats() const
{
    std::lock_guard guard(mutex);
    return stats;
}

void World::resetAXStats()
{
    std::lock_guard guard(mutex);
    stats = {};
}

World::CallCost World::callCost(std::int32_t pid) const
{
    CallCost cost{globalLatency, globalFailure};
    if (auto app = appWithPid(pid)) {
        if (app->latency)
            cost.latency = *app->latency;
        if (app->hasOwnFailure)
            cost.failure = app->failure;
    }
    return cost;
}

} // namespace quarrow::sim
