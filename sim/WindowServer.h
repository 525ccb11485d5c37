#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Screens.h"
#include "sim/ElementNode.h"

namespace quarrow::sim {

/** The window server of the simulated Mac: the screens, the windows of every application and which window and
    element of each application has the focus.

    A fresh server has one 1440×900 screen with a 25-point menu bar and no window; `start` opens Finder's desktop and
    the menu bar.

    *Windows* belong to applications and are stacked front to back; a window of a higher layer is always in front of
    one of a lower layer. Each window is the root of an accessibility tree of `ElementNode`s that application models
    build and change. The desktop (id "desktop") is Finder's and lies behind every window; the menu bar (id
    "menubar") lies in front of normal windows at the top of the main screen; each application's menu bar element
    covers it and follows it when the screens change.

    *Focus*: every application connected to the server has a focused window (the desktop for Finder without
    windows), and each window may have a focused element. Opening a window in front, raising it, clicking it and
   focusing an element in it make it its application's focused window; closing it hands the focus to the application's
   next window.

    Thread safety: every method may be called from any queue or from the driver. State is guarded by the world's
    lock, shared with the other rooms. Records handed out (`record`, `recordAt`...) are read under that lock and
    changed only here. */
class WindowServer final {
public:
    /// Reserved window ids.
    static constexpr std::string_view desktopId = "desktop";
    static constexpr std::string_view menuBarId = "menubar";
    /// The process that owns the menu bar window; never an application's.
    static constexpr std::int32_t windowServerPid = 88;

    enum class WindowKind { window, desktop, menuBar };
    /// How the server keeps a window.
    struct WindowRecord {
        std::string id;
        std::uint32_t number = 0;
        std::int32_t pid = 0;
        WindowKind kind = WindowKind::window;
        /// The root of the window's tree; null for the menu bar, whose elements are each application's menu bar.
        std::shared_ptr<ElementNode> root;
        std::int32_t layer = windowLevel::normal;
        double alpha = 1;
        bool isOnScreen = true;
        bool isNonActivating = false;
        std::weak_ptr<ElementNode> focused;
    };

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

    explicit WindowServer(std::recursive_mutex& mutex);
    /// Cuts every window's tree loose: handles to its elements answer that they are invalid.
    ~WindowServer();
    WindowServer(const WindowServer&) = delete;
    WindowServer& operator=(const WindowServer&) = delete;

    /** Opens Finder's desktop (as Finder's focused window) and the menu bar, and notes which process is this
        program's own, for `addProgramWindow`. Called once, by the world, when both applications run. */
    void start(std::int32_t finderPid, std::int32_t programPid);

    // Screens.

    std::vector<Screen> screens() const;
    /// Replaces the screens; the first is the main screen, whose top `menuBarHeight` points hold the menu bar.
    void setScreens(std::vector<Screen> screens);
    /// Adds a screen; without a visible frame, the whole frame (less the menu bar for the first screen).
    void addScreen(Rect frame, std::optional<Rect> visibleFrame = std::nullopt);
    void setMenuBarHeight(double height);
    Rect menuBarFrame() const;

    // Applications, as the application registry connects them.

    /// Connects an application: its windows' trees hang below `element`, the root of its tree.
    void connect(std::int32_t pid, std::shared_ptr<ElementNode> element);
    /// Disconnects an application: its windows close and its menu bar is cut loose (their elements become invalid).
    void disconnect(std::int32_t pid);
    /// Brings an application's windows in front of the others of their layers, keeping their order and its focus.
    void bringForward(std::int32_t pid);
    /** An application's menu bar: an "AXMenuBar" below its element, over the menu bar's strip of the main screen,
        made when first asked for. Null for an application that is not connected. */
    ElementNode* menuBarOf(std::int32_t pid);

    // Windows.

    /** Opens a window and answers the root of its tree (role, subrole, title and frame set; "AXRaise" supported).
        Throws std::invalid_argument for an id in use or an application that does not run. */
    ElementNode& addWindow(WindowSetup setup);
    /** A floating window of the program's own process at the pop-up-menu level that leaves the frontmost application
        as it is (the panel, its menus). */
    ElementNode& addProgramWindow(std::string id, Rect frame, std::string role, std::string subrole);
    /// How a window stands now (id, owner, frame, title, roles, layer, alpha); absent for an unknown id.
    std::optional<WindowSetup> windowSetup(std::string_view id) const;
    /// Closes a window: its elements become invalid. False for an unknown id.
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
    bool windowListFails() const;

    // Focus.

    /** Makes `node` the focused element of its window and that window its application's focused window, without
        activating the application. The node must be attached. */
    void focus(ElementNode& node);
    /// Takes the focus from `node` when it is its window's focused element; the window is then left without one.
    void unfocus(const ElementNode& node);
    /// Makes a window (or the desktop) its application's focused window and leaves the stacking as it is.
    bool focusWindow(std::string_view id);
    /// The focused element of an application (its focused window's element), else that window; null for neither.
    ElementNode* focusedElement(std::int32_t pid);
    /// The root of an application's focused window (the desktop for Finder without windows); null for none.
    ElementNode* focusedWindow(std::int32_t pid);
    /** Makes a non-activating window the key window while its application stays in the background (a panel that
        takes typing): keys go to it ahead of the frontmost application while it is open and on screen. An empty id,
        or closing the window, ends it. False for an unknown id or a window that activates its application. */
    bool setKeyPanel(std::string_view id);

    // Records, for the other rooms: read them under the world's lock.

    /// The open window with that id; null for none.
    std::shared_ptr<const WindowRecord> record(std::string_view id) const;
    /// The window whose tree holds `node`; null for none.
    std::shared_ptr<const WindowRecord> recordOf(const ElementNode& node) const;
    /// The front window on screen at `p`, the menu bar and the desktop included; null for none.
    std::shared_ptr<const WindowRecord> recordAt(Point p) const;
    /// An application's focused window; null for none.
    std::shared_ptr<const WindowRecord> focusedRecord(std::int32_t pid) const;
    /// The key panel set with `setKeyPanel` while it is open and on screen; null for none.
    std::shared_ptr<const WindowRecord> keyPanelRecord() const;
    /// Every open window front to back, the desktop and the menu bar included, on screen or not.
    std::vector<std::shared_ptr<const WindowRecord>> stack() const;

private:
    /// An application connected to the server.
    struct Owner {
        std::shared_ptr<ElementNode> element;
        std::shared_ptr<ElementNode> menuBar;
        std::weak_ptr<WindowRecord> focusedWindow;
    };

    // Under the lock.
    std::shared_ptr<WindowRecord> find(std::string_view id) const;
    std::shared_ptr<WindowRecord> findOf(const ElementNode& node) const;
    Owner* ownerOf(std::int32_t pid);
    void placeInZOrder(const std::shared_ptr<WindowRecord>& window, bool inFront);
    void raiseLocked(const std::shared_ptr<WindowRecord>& window);
    void detachWindow(WindowRecord& window);
    void layOutDesktopAndMenuBar();

    std::recursive_mutex& mutex;
    std::vector<Screen> screenList;
    double menuBarHeight = 25;
    std::map<std::int32_t, Owner> owners;
    std::int32_t program = 0;
    std::vector<std::shared_ptr<WindowRecord>> zOrder;
    std::weak_ptr<WindowRecord> keyPanel;
    std::uint32_t nextWindowNumber = 100;
    bool listFails = false;
};

} // namespace quarrow::sim
