#pragma once

#include "host/HostFiles.h"
#include "platform/Accessibility.h"
#include "platform/Events.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "runtime/NotificationHub.h"
#include "sim/ElementNode.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {
class SimRuntime;
}

namespace quarrow::sim {

class DefaultsStore;
class SimAccessibility;
class SimDefaults;
class SimDisplays;
class SimEvents;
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
class SimVolumes;
class SimWorkspace;

/** The simulated Mac: one object that is a whole machine, with the ports the program runs on and a control surface
    for tests, scenarios and the demo.

    A fresh world has a root folder on disk standing for "/" with the home folder of the user (Desktop, Documents,
    Downloads, Movies, Music, Pictures, Library), /Applications, /Applications/Utilities and /Volumes; the startup
    disk mounted at "/"; the defaults domains stored as property lists under the home's Library/Preferences; one
    1440×900 screen with a 25-point menu bar; a double-click interval of 0.5 s; Finder running with its desktop and
    no windows, frontmost; this program's own process registered as an application; the accessibility permission
    granted and Finder automation consented to; accessibility answering at once; a network with no servers; no login
    item; the update service not started; and Finder's sidebar lists empty.

    The accessibility grant lives in the privacy database (`permissions()`): taps and the trusted check follow it.

    *Windows* belong to applications and are stacked front to back; a window of a higher layer is always in front of
    one of a lower layer. Each window is the root of an accessibility tree of `ElementNode`s that application models
    build and change. The desktop (id "desktop") is Finder's and lies behind every window; the menu bar (id
    "menubar") lies in front of normal windows at the top of the main screen.

    *Input* from the control surface (`mouseDown`, `keyDown`...) changes the hardware state at once (pointer,
    buttons) and enters the event stream as a task on the main queue; so do events the program posts. On its way
    an event passes every enabled tap whose mask holds its type, in the taps' order, each of which may change or
    swallow it; what is left reaches the window under its location (mouse; a window that took a press keeps the
    drags and the release of that button, which go nowhere once it has closed) or the focused element of the frontmost
   application (keys). Every window records what it received. Run the runtime (`runUntilIdle`) to see deliveries.

    *Accessibility* calls cost the latency set for the application that owns the element, spent with the runtime
    clock's `sleepFor` on the calling queue; a latency above the messaging time-out fails the call with
    `cannotComplete` once the time-out has passed.

    Thread safety: every method may be called from any queue or from the driver. World state is guarded by one
    recursive lock, which hooks run under; a hook must therefore never sleep or wait on another queue (schedule
    later work on a queue instead). The lock is never held while the program's tap callbacks run or while an
    accessibility call spends its latency. */
class World final {
public:
    struct Config {
        /// The folder on the host that stands for "/"; empty for a fresh temporary folder, removed with the world.
        std::filesystem::path root;
        /// The runtime the world's queues and clocks come from; null for a `SimRuntime` the world owns.
        Runtime* runtime = nullptr;
        std::string userName = "alex";
        std::optional<std::string> computerName = std::string("Alex\u2019s iMac");
    };

    /// How far apart, in points, two presses may be and still count as one multiple click.
    static constexpr double clickSlop = 4;
    /// Reserved window ids.
    static constexpr std::string_view desktopId = "desktop";
    static constexpr std::string_view menuBarId = "menubar";
    static constexpr std::int32_t windowServerPid = 88;

    World();
    explicit World(Config config);
    /// Stops the owned runtime first, so no simulated thread outlives the state it refers to.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The machine's parts.

    Runtime& runtime();
    /// The runtime the world owns; null when it was given one.
    SimRuntime* simRuntime();
    /// The ports bundle for the program, built from this world's parts.
    Platform platform();
    HostFiles& files();
    DefaultsStore& defaultsStore();
    SimDefaults& defaults();
    NotificationHub& notifications();
    LogHub& logs();
    Localizer& localizer();
    SimSystemInfo& systemInfo();
    SimVolumes& volumes();
    SimUuidGenerator& uuids();
    SimAccessibility& accessibility();
    SimEvents& events();
    SimDisplays& displays();
    SimWorkspace& workspace();
    SimPermissions& permissions();
    SimProcessRunner& processes();
    SimNetwork& network();
    SimNetworkMounts& networkMounts();
    SimLoginItems& loginItems();
    SimUpdateService& updates();
    SimFinderSidebar& finderSidebar();
    SimKnownFolders& knownFolders();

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

    // Screens.

    std::vector<Screen> screens() const;
    /// Replaces the screens; the first is the main screen, whose top `menuBarHeight` points hold the menu bar.
    void setScreens(std::vector<Screen> screens);
    /// Adds a screen; without a visible frame, the whole frame (less the menu bar for the first screen).
    void addScreen(Rect frame, std::optional<Rect> visibleFrame = std::nullopt);
    void setMenuBarHeight(double height);
    Rect menuBarFrame() const;

    // Applications.

    struct NewApp {
        std::string bundleIdentifier;
        std::string name;
        /// Chosen by the world when absent or taken.
        std::optional<std::int32_t> pid;
    };
    /** Starts an application and answers its pid; an application already running with that bundle id answers its.
        An empty bundle id is a process without a bundle: always a new one, described without a bundle id. */
    std::int32_t launchApp(NewApp setup);
    /// Ends an application: its windows close and its elements become invalid. False when it does not run.
    bool quitApp(std::int32_t pid);
    std::optional<std::int32_t> pidOf(std::string_view bundleIdentifier) const;
    std::vector<RunningApplication> runningApps() const;
    std::optional<RunningApplication> app(std::int32_t pid) const;
    /// The application's accessibility element; hooks set on it see the keys no element of the application took.
    ElementNode* appElement(std::int32_t pid);
    /// Makes the application frontmost and brings its windows in front, keeping their order. False when not running.
    bool activate(std::int32_t pid);
    /// 0 when no application is frontmost.
    std::int32_t frontmostPid() const;
    std::int32_t finderPid() const { return finder; }
    /// This program's own process.
    std::int32_t ownPid() const { return self; }

    // Windows.

    struct WindowSetup {
        /// The name tests and scenarios use; unique in the world.
        std::string id;
        std::int32_t pid = 0;
        Rect frame;
        std::string title;
        std::string role = "AXWindow";
        /// "AXStandardWindow", "AXDialog", "AXFloatingWindow"...; empty for none.
        std::string subrole = "AXStandardWindow";
        std::int32_t layer = windowLevel::normal;
        double alpha = 1;
        /// Whether a click in it leaves the frontmost application as it is (the program's panels).
        bool isNonActivating = false;
        /// In front of the other windows of its layer; else behind them.
        bool isInFront = true;
    };
    /** Opens a window and answers the root of its tree (role, subrole, title and frame set; "AXRaise" supported).
        Throws std::invalid_argument for an id in use or an application that does not run. */
    ElementNode& addWindow(WindowSetup setup);
    /** A floating window of the program's own process at the pop-up-menu level that leaves the frontmost application
        as it is (the panel, its menus). */
    ElementNode& addProgramWindow(std::string id, Rect frame, std::string role, std::string subrole);
    /// How a window stands now (id, owner, frame, title, roles, layer, alpha); absent for an unknown id.
    std::optional<WindowSetup> windowSetup(std::string_view id) const;
    /// Closes a window: its elements become invalid. Its deliveries stay readable. False for an unknown id.
    bool closeWindow(std::string_view id);
    /// The root of a window's tree ("desktop" for Finder's desktop); null for an unknown id.
    ElementNode* window(std::string_view id);
    /// The id of the window whose tree holds `node`; absent when it is in none.
    std::optional<std::string> windowIdOf(const ElementNode& node) const;
    /// Window ids front to back; of one application when `pid` is given. The desktop and menu bar are left out.
    std::vector<std::string> windowIds(std::optional<std::int32_t> pid = std::nullopt) const;
    /// Brings a window in front of the others of its layer and makes it its application's focused window.
    bool raiseWindow(std::string_view id);
    /// Moves or resizes a window; its whole tree moves with its origin.
    bool setWindowFrame(std::string_view id, Rect frame);
    bool setWindowAlpha(std::string_view id, double alpha);
    /// A window off screen stays open but is neither listed, hit nor delivered to.
    bool setWindowOnScreen(std::string_view id, bool isOnScreen);
    /// Finder's desktop: an "AXScrollArea" whose parent is Finder's application element, covering every screen.
    ElementNode& desktop();
    /// While set, the on-screen window list cannot be read.
    void setWindowListFails(bool fails);

    // Focus.

    /** Makes `node` the focused element of its window and that window its application's focused window, without
        activating the application. The node must be attached. */
    void focus(ElementNode& node);
    /// The focused element of an application (its focused window's element), else that window; null for neither.
    ElementNode* focusedElement(std::int32_t pid);
    /// The root of an application's focused window (the desktop for Finder without windows); null for none.
    ElementNode* focusedWindow(std::int32_t pid);

    // Input.

    Point pointer() const;
    std::uint32_t pressedButtons() const;
    Duration doubleClickInterval() const;
    void setDoubleClickInterval(Duration interval);
    /// Moves the pointer: a mouse-moved event, or a drag of the lowest button held.
    void movePointer(Point p, EventFlags flags = 0);
    /** Presses a button at `p` (the pointer moves there first). The click state is counted the platform's way:
        a press of the same button within the double-click interval and `clickSlop` points of the previous one
        counts one more; `clickState` forces a value. */
    void mouseDown(std::int64_t button, Point p, EventFlags flags = 0, std::optional<std::int64_t> clickState = {});
    /// Releases a button at `p`; the release carries its press's click state unless one is forced.
    void mouseUp(std::int64_t button, Point p, EventFlags flags = 0, std::optional<std::int64_t> clickState = {});
    /// Moves the pointer with the button held.
    void mouseDrag(std::int64_t button, Point p, EventFlags flags = 0);
    void keyDown(std::uint16_t keyCode, EventFlags flags = 0);
    void keyUp(std::uint16_t keyCode, EventFlags flags = 0);
    /// Down and up. False for a name `keyCodeNamed` does not know.
    bool pressKey(std::string_view name, EventFlags flags = 0);
    /// Presses the keys that type `text` on a US keyboard; false (typing nothing) when a character has no key.
    bool typeText(std::string_view text);
    /** The system switches off every enabled tap and tells each through its callback (`tapDisabledByTimeout` or
        `tapDisabledByUserInput`), on the main queue. */
    void disableTaps(EventType reason);

    // What windows received.

    struct Delivery {
        InputEvent event;
        /// "left-down", "left-up", "left-drag", "right-down", "right-up", "right-drag", "middle-down",
        /// "middle-up", "middle-drag", "button3-down"..., "key:NAME".
        std::string name;
    };
    /// The name a delivery is listed under; empty for events that are not listed (moves, key releases, flags).
    static std::string deliveryName(const InputEvent& event);
    /** What a target received, oldest first. Targets are window ids, and the bundle id of an application for keys
        it received without a window. */
    std::vector<Delivery> deliveries(std::string_view target) const;
    /// What a target received since the previous call for it.
    std::vector<Delivery> takeDeliveries(std::string_view target);
    /// How many events a tap swallowed since the world started.
    std::uint64_t swallowedCount() const;

    // Accessibility controls.

    /// Sets the grant in the privacy database (and the flag a null grant source goes back to).
    void setAccessibilityGranted(bool isGranted);
    /** Makes the grant follow another source, asked at every call (the privacy database until changed); null goes
        back to the flag of `setAccessibilityGranted`. The source is called under the world's lock: it must not call
        into the world. */
    void setAccessibilityGrantSource(std::function<bool()> source);
    bool isAccessibilityGranted() const;
    /// How many times the program asked the system to prompt for the permission.
    std::size_t accessibilityPromptCount() const;
    /// Called (without the world's lock) each time the program asks for the prompt while untrusted.
    void setOnAccessibilityPrompt(std::function<void()> onPrompt);
    /// Every call to an application costs `latency`; for all applications, or one.
    void setAXLatency(Duration latency, std::optional<std::int32_t> pid = std::nullopt);
    /// Calls to an application fail with `error` (after its latency); for all applications, or one.
    void setAXFailure(AXError error, std::optional<std::int32_t> pid = std::nullopt);
    /// Accessibility answers at once again; for all applications (every setting cleared), or one.
    void setAXNormal(std::optional<std::int32_t> pid = std::nullopt);
    /// The process-wide messaging time-out (six seconds until the program sets one).
    Duration messagingTimeout() const;

    struct AXStats {
        /// Calls that messaged an application.
        std::uint64_t calls = 0;
        /// Elements looked at by hit tests.
        std::uint64_t nodesVisited = 0;
        /// Calls that gave up at the messaging time-out.
        std::uint64_t timeouts = 0;
    };
    AXStats axStats() const;
    void resetAXStats();

private:
    friend class SimAccessibility;
    friend class SimEvents;
    friend class SimDisplays;
    friend class SimWorkspace;

    enum class WindowKind { window, desktop, menuBar };
    struct WindowRecord {
        std::string id;
        std::uint32_t number = 0;
        std::int32_t pid = 0;
        WindowKind kind = WindowKind::window;
        std::shared_ptr<ElementNode> root;
        std::int32_t layer = windowLevel::normal;
        double alpha = 1;
        bool isOnScreen = true;
        bool isNonActivating = false;
        std::weak_ptr<ElementNode> focused;
    };
    struct App {
        std::int32_t pid = 0;
        std::string bundleIdentifier;
        std::string name;
        std::shared_ptr<ElementNode> element;
        std::shared_ptr<ElementNode> menuBar;
        std::weak_ptr<WindowRecord> focusedWindow;
        std::optional<Duration> latency;
        /// Whether `failure` overrides the setting for all applications.
        bool hasOwnFailure = false;
        std::optional<AXError> failure;
    };
    struct Press {
        MonotonicTime time;
        Point location;
        std::int64_t button = 0;
        std::int64_t clickState = 0;
    };
    /// What an accessibility call to one application costs and whether it fails.
    struct CallCost {
        Duration latency{};
        std::optional<AXError> failure;
    };

    // Under the lock.
    App* appWithPid(std::int32_t pid);
    const App* appWithPid(std::int32_t pid) const;
    /// How the workspace describes an application.
    RunningApplication describe(const App& app) const;
    std::shared_ptr<WindowRecord> record(std::string_view id) const;
    std::shared_ptr<WindowRecord> recordOf(const ElementNode& node) const;
    /// The front window on screen at `p`, the menu bar and the desktop included.
    std::shared_ptr<WindowRecord> recordAt(Point p) const;
    void placeInZOrder(const std::shared_ptr<WindowRecord>& window, bool inFront);
    void raiseLocked(const std::shared_ptr<WindowRecord>& window);
    bool activateLocked(std::int32_t pid, bool bringsWindowsForward);
    void detachWindow(WindowRecord& window);
    void layOutDesktopAndMenuBar();
    CallCost callCost(std::int32_t pid) const;
    bool isTrustedLocked() const { return grantSource ? grantSource() : isTrusted; }
    ElementNode& menuBarOf(App& app);

    // The event stream.
    void enterEvent(InputEvent event, EventTapLocation location);
    /// On the main queue: the taps, then delivery.
    void processEvent(InputEvent event, EventTapLocation location);
    void deliver(const InputEvent& event);
    void deliverMouse(const InputEvent& event);
    void deliverKey(const InputEvent& event);
    void noteDelivery(const std::string& target, const InputEvent& event);
    void sendHardware(InputEvent event);

    mutable std::recursive_mutex mutex;

    std::filesystem::path root;
    bool ownsRoot = false;
    std::string user;
    std::unique_ptr<SimRuntime> ownedRuntime;
    Runtime* rt = nullptr;
    LogHub logHub;
    NotificationHub notificationHub;
    BaseLocalizer baseLocalizer;
    std::unique_ptr<HostFiles> hostFiles;
    std::unique_ptr<DefaultsStore> store;
    std::unique_ptr<SimDefaults> simDefaults;
    std::unique_ptr<SimSystemInfo> simSystemInfo;
    std::unique_ptr<SimVolumes> simVolumes;
    std::unique_ptr<SimUuidGenerator> uuidGenerator;
    std::unique_ptr<SimAccessibility> ax;
    std::unique_ptr<SimEvents> simEvents;
    std::unique_ptr<SimDisplays> simDisplays;
    std::unique_ptr<SimWorkspace> simWorkspace;
    std::unique_ptr<SimPermissions> simPermissions;
    std::unique_ptr<SimProcessRunner> simProcesses;
    std::unique_ptr<SimNetwork> simNetwork;
    std::unique_ptr<SimNetworkMounts> simNetworkMounts;
    std::unique_ptr<SimLoginItems> simLoginItems;
    std::unique_ptr<SimUpdateService> simUpdates;
    std::unique_ptr<SimFinderSidebar> simFinderSidebar;
    std::unique_ptr<SimKnownFolders> simKnownFolders;

    std::vector<Screen> screenList;
    double menuBarHeight = 25;
    Point pointerLocation;
    std::uint32_t buttons = 0;
    Duration doubleClick = seconds(0.5);
    std::optional<Press> lastPress;
    std::map<std::int64_t, std::int64_t> pressState;
    std::map<std::int64_t, std::weak_ptr<WindowRecord>> capture;

    std::vector<App> apps;
    std::int32_t nextPid = 300;
    std::int32_t frontmost = 0;
    std::int32_t finder = 0;
    std::int32_t self = 0;
    std::vector<std::shared_ptr<WindowRecord>> zOrder;
    std::uint32_t nextWindowNumber = 100;
    bool windowListFails = false;
    std::shared_ptr<ElementNode> systemWideNode;

    std::map<std::string, std::vector<Delivery>, std::less<>> delivered;
    std::map<std::string, std::size_t, std::less<>> deliveryCursor;
    std::uint64_t swallowed = 0;

    bool isTrusted = true;
    std::function<bool()> grantSource;
    std::size_t prompts = 0;
    std::function<void()> onPrompt;
    Duration globalLatency{};
    std::optional<AXError> globalFailure;
    Duration timeout = seconds(6);
    AXStats stats;
};

} // namespace quarrow::sim
