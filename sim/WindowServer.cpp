/*
 * Keeps the simulated screens, the stacking of windows and each application's focus. One vector,
 * zOrder, holds the open windows front to back and owns their records; lookups by id, by element
 * and by point walk it. An application must be connected before windows can be added for it, and
 * start must run before the desktop is asked for. Focus is held through weak pointers, so it does
 * not keep a closed window or a removed element alive. Public calls take the shared recursive
 * mutex and may call one another; the private helpers expect it to be held.
 */
#include "sim/WindowServer.h"

#include <algorithm>
#include <stdexcept>

namespace quarrow::sim {
namespace {

/// The smallest rectangle holding every screen.
Rect unionOf(const std::vector<Screen>& screens)
{
    // Without screens the result is an empty rectangle; the check also protects the reads of
    // screens[0] below.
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
    // Gaps between screens count as covered. A 1440×900 screen at (0, 0) and a 1920×1080 one at
    // (1440, 0) give (0, 0, 3360, 1080).
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

WindowServer::WindowServer(std::recursive_mutex& mutex)
    : mutex(mutex)
{
    // The visible frame starts below the menu bar: with the default height of 25 it is (0, 25,
    // 1440, 875).
    screenList.push_back({{0, 0, 1440, 900}, {0, menuBarHeight, 1440, 900 - menuBarHeight}});
}

WindowServer::~WindowServer()
{
    // The mutex belongs to the creator of the server and must still exist here. Trees are cut
    // loose explicitly because others may hold shared pointers to their nodes, which then outlive
    // the records.
    std::lock_guard guard(mutex);
    for (auto& window : zOrder)
        if (window->root)
            window->root->adopt(nullptr, 0, false);
    zOrder.clear();
}

void WindowServer::start(std::int32_t finderPid, std::int32_t programPid)
{
    std::lock_guard guard(mutex);
    program = programPid;
    // The result is used without a null check, so Finder must have been connected before start is
    // called.
    auto finder = ownerOf(finderPid);

    auto desktopRecord = std::make_shared<WindowRecord>();
    desktopRecord->id = std::string(desktopId);
    // Numbers count up from 100 and are not reused. When start runs before any window is added,
    // the desktop gets 100, the menu bar 101 and the first window 102.
    desktopRecord->number = nextWindowNumber++;
    desktopRecord->pid = finderPid;
    desktopRecord->kind = WindowKind::desktop;
    desktopRecord->layer = windowLevel::desktopIcon;
    desktopRecord->root = ElementNode::make("AXScrollArea");
    desktopRecord->root->setDescription("desktop");
    desktopRecord->root->addChild("AXGroup");
    desktopRecord->root->adopt(finder->element.get(), finderPid, true);
    placeInZOrder(desktopRecord, false);
    finder->focusedWindow = desktopRecord;

    auto menuBarRecord = std::make_shared<WindowRecord>();
    menuBarRecord->id = std::string(menuBarId);
    menuBarRecord->number = nextWindowNumber++;
    // This record has no root, so code that walks zOrder must check the kind or the pointer before
    // it reads a frame.
    menuBarRecord->pid = windowServerPid;
    menuBarRecord->kind = WindowKind::menuBar;
    menuBarRecord->layer = windowLevel::mainMenu;
    placeInZOrder(menuBarRecord, true);

    // Runs last because it finds the desktop and the menu bar through zOrder, and returns early
    // when the desktop is not there yet.
    layOutDesktopAndMenuBar();
}

// Screens.

std::vector<Screen> WindowServer::screens() const
{
    std::lock_guard guard(mutex);
    return screenList;
}

void WindowServer::setScreens(std::vector<Screen> screens)
{
    std::lock_guard guard(mutex);
    screenList = std::move(screens);
    layOutDesktopAndMenuBar();
}

void WindowServer::addScreen(Rect frame, std::optional<Rect> visibleFrame)
{
    std::lock_guard guard(mutex);
    // For a first screen of 1000×800 at (0, 0) and a menu bar of 25 points, the default visible
    // frame is (0, 25, 1000, 775). Later screens carry no menu bar and are visible in full.
    Rect visible = frame;
    if (screenList.empty())
        visible = {frame.minX(), frame.minY() + menuBarHeight, frame.size.width, frame.size.height - menuBarHeight};
    screenList.push_back({frame, visibleFrame.value_or(visible)});
    layOutDesktopAndMenuBar();
}

void WindowServer::setMenuBarHeight(double height)
{
    std::lock_guard guard(mutex);
    menuBarHeight = height;
    layOutDesktopAndMenuBar();
}

Rect WindowServer::menuBarFrame() const
{
    std::lock_guard guard(mutex);
    if (screenList.empty())
        return {};
    auto main = screenList.front().frame;
    return {main.minX(), main.minY(), main.size.width, menuBarHeight};
}

void WindowServer::layOutDesktopAndMenuBar()
{
    auto desk = find(desktopId);
    if (!desk)
        return;
    // The old frame is read before it is replaced, because it tells which children filled the
    // desktop. Those follow the new size; a child with a frame of its own stays where it is.
    auto old = desk->root->frame();
    auto frame = unionOf(screenList);
    desk->root->setFrame(frame);
    for (auto& child : desk->root->children())
        if (child->frame() == old)
            child->setFrame(frame);
    // Reaches only the menu bars made so far; menuBarOf gives later ones their frame when it makes
    // them.
    if (auto menu = find(menuBarId); menu && !screenList.empty())
        for (auto& [pid, owner] : owners)
            if (owner.menuBar)
                owner.menuBar->setFrame(menuBarFrame());
}

// Applications.

void WindowServer::connect(std::int32_t pid, std::shared_ptr<ElementNode> element)
{
    std::lock_guard guard(mutex);
    // Connecting a pid again replaces its whole entry, so an earlier menu bar and focus are
    // forgotten.
    owners[pid] = Owner{std::move(element), nullptr, {}};
}

void WindowServer::disconnect(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto it = owners.find(pid);
    if (it == owners.end())
        return;
    // Works on a copy because detachWindow erases from zOrder, which would invalidate the
    // iterators of a loop over it.
    auto windows = zOrder;
    for (auto& window : windows)
        if (window->pid == pid)
            detachWindow(*window);
    if (it->second.menuBar)
        it->second.menuBar->adopt(nullptr, 0, false);
    // Comes last because `it` is still needed for the menu bar, and detachWindow looks the owner
    // up again.
    owners.erase(it);
}

void WindowServer::bringForward(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto owner = ownerOf(pid);
    if (!owner)
        return;
    auto focused = owner->focusedWindow;
    std::vector<std::shared_ptr<WindowRecord>> own;
    for (auto& window : zOrder)
        if (window->pid == pid && window->kind == WindowKind::window)
            own.push_back(window);
    // Each placement puts a window in front of its layer, so going back to front keeps the order.
    // With A in front of B, B is placed first and then A, which leaves A in front again.
    for (auto it = own.rbegin(); it != own.rend(); ++it)
        placeInZOrder(*it, true);
    owner->focusedWindow = focused;
}

// The server keeps ownership of the node it returns. Later calls answer the same node until the
// application is disconnected or connected anew.
ElementNode* WindowServer::menuBarOf(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto owner = ownerOf(pid);
    if (!owner)
        return nullptr;
    if (!owner->menuBar) {
        owner->menuBar = ElementNode::make("AXMenuBar");
        owner->menuBar->adopt(owner->element.get(), pid, true);
        // Without screens the new menu bar gets no frame here; layOutDesktopAndMenuBar sets it
        // once there is a screen.
        if (!screenList.empty()) {
            auto main = screenList.front().frame;
            owner->menuBar->setFrame({main.minX(), main.minY(), main.size.width, menuBarHeight});
        }
    }
    return owner->menuBar.get();
}

WindowServer::Owner* WindowServer::ownerOf(std::int32_t pid)
{
    // The pointer leads into a std::map, so it survives the adding of other applications but not
    // the erasing of this one.
    auto it = owners.find(pid);
    return it == owners.end() ? nullptr : &it->second;
}

// Windows.

ElementNode& WindowServer::addWindow(WindowSetup setup)
{
    std::lock_guard guard(mutex);
    // Once start has run, this also refuses the ids of the desktop and the menu bar, since both
    // are in zOrder. Both checks come before any change, so a refused setup leaves the server as
    // it was.
    if (setup.id.empty() || find(setup.id))
        throw std::invalid_argument("window id \"" + setup.id + "\" is empty or in use");
    auto owner = ownerOf(setup.pid);
    if (!owner)
        throw std::invalid_argument("no application runs with pid " + std::to_string(setup.pid));
    auto window = std::make_shared<WindowRecord>();
    window->id = setup.id;
    window->number = nextWindowNumber++;
    window->pid = setup.pid;
    window->layer = setup.layer;
    window->alpha = setup.alpha;
    window->isNonActivating = setup.isNonActivating;
    window->root = ElementNode::make(setup.role, setup.frame);
    window->root->setKind(ElementNode::Kind::window);
    if (!setup.subrole.empty())
        window->root->setSubrole(setup.subrole);
    window->root->setTitle(setup.title);
    window->root->addAction("AXRaise");
    // The root must hang directly below the application's element: findOf recognises the top of a
    // window's tree by that parent.
    window->root->adopt(owner->element.get(), setup.pid, true);
    placeInZOrder(window, setup.isInFront);
    // A window opened behind takes the focus only if no ordinary window has it. For Finder with
    // its desktop in focus, even a window opened behind becomes the focused one.
    auto focused = owner->focusedWindow.lock();
    if (setup.isInFront || !focused || focused->kind != WindowKind::window)
        owner->focusedWindow = window;
    return *window->root;
}

ElementNode& WindowServer::addProgramWindow(std::string id, Rect frame, std::string role, std::string subrole)
{
    std::lock_guard guard(mutex);
    WindowSetup setup;
    setup.id = std::move(id);
    setup.pid = program;
    setup.frame = frame;
    setup.role = std::move(role);
    setup.subrole = std::move(subrole);
    setup.layer = windowLevel::popUpMenu;
    setup.isNonActivating = true;
    // The setup keeps its default isInFront, so the window also becomes the program's focused
    // window. The nested call locks the mutex a second time, which a recursive mutex allows.
    return addWindow(std::move(setup));
}

std::optional<WindowServer::WindowSetup> WindowServer::windowSetup(std::string_view id) const
{
    std::lock_guard guard(mutex);
    auto window = find(id);
    // The menu bar is found but has no root, so it is answered as absent. The isInFront field of
    // the result keeps its default and says nothing about the stacking.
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

bool WindowServer::closeWindow(std::string_view id)
{
    std::lock_guard guard(mutex);
    auto window = find(id);
    // The desktop and the menu bar cannot be closed this way.
    if (!window || window->kind != WindowKind::window)
        return false;
    detachWindow(*window);
    return true;
}

// The caller must hold a shared pointer to the record: the erase drops the reference in zOrder,
// and the record is read again afterwards.
void WindowServer::detachWindow(WindowRecord& window)
{
    if (window.root)
        window.root->adopt(nullptr, 0, false);
    zOrder.erase(
        std::remove_if(zOrder.begin(), zOrder.end(), [&](const auto& w) { return w.get() == &window; }), zOrder.end());
    if (auto owner = ownerOf(window.pid); owner && owner->focusedWindow.expired()) {
        owner->focusedWindow.reset();
        for (auto& other : zOrder)
            if (other->pid == window.pid && other->kind == WindowKind::window) {
                owner->focusedWindow = other;
                break;
            }
        // Finder without windows has its desktop in focus.
        if (auto desk = find(desktopId); owner->focusedWindow.expired() && desk && desk->pid == window.pid)
            owner->focusedWindow = desk;
    }
}

ElementNode* WindowServer::window(std::string_view id)
{
    std::lock_guard guard(mutex);
    auto found = find(id);
    return found ? found->root.get() : nullptr;
}

std::optional<std::string> WindowServer::windowIdOf(const ElementNode& node) const
{
    std::lock_guard guard(mutex);
    if (auto found = findOf(node))
        return found->id;
    return std::nullopt;
}

std::vector<std::string> WindowServer::windowIds(std::optional<std::int32_t> pid) const
{
    std::lock_guard guard(mutex);
    std::vector<std::string> ids;
    // Windows that are off screen or fully transparent are listed too.
    for (const auto& window : zOrder)
        if (window->kind == WindowKind::window && (!pid || window->pid == *pid))
            ids.push_back(window->id);
    return ids;
}

bool WindowServer::raiseWindow(std::string_view id)
{
    std::lock_guard guard(mutex);
    auto window = find(id);
    if (!window || window->kind != WindowKind::window)
        return false;
    raiseLocked(window);
    return true;
}

bool WindowServer::setWindowFrame(std::string_view id, Rect frame)
{
    std::lock_guard guard(mutex);
    auto window = find(id);
    if (!window || window->kind != WindowKind::window)
        return false;
    auto old = window->root->frame();
    // Moves the tree by the change of origin, then gives the root its new size. From (100, 100) to
    // (150, 120) everything shifts by (50, 20); the children are not resized.
    window->root->moveBy(frame.minX() - old.minX(), frame.minY() - old.minY());
    window->root->setFrame(frame);
    return true;
}

bool WindowServer::setWindowAlpha(std::string_view id, double alpha)
{
    std::lock_guard guard(mutex);
    auto window = find(id);
    if (!window)
        return false;
    // The value is stored unclamped, and the desktop and menu bar are accepted too. At 0 or below,
    // recordAt looks through the window.
    window->alpha = alpha;
    return true;
}

bool WindowServer::setWindowOnScreen(std::string_view id, bool isOnScreen)
{
    std::lock_guard guard(mutex);
    auto window = find(id);
    if (!window)
        return false;
    window->isOnScreen = isOnScreen;
    return true;
}

ElementNode& WindowServer::desktop()
{
    std::lock_guard guard(mutex);
    // Needs a desktop in zOrder: call it only after start and while Finder is connected, since
    // disconnecting Finder removes the desktop with its other windows.
    return *find(desktopId)->root;
}

void WindowServer::setWindowListFails(bool fails)
{
    std::lock_guard guard(mutex);
    // Only stores the flag; windowIds and stack answer as usual while it is set.
    listFails = fails;
}

bool WindowServer::windowListFails() const
{
    std::lock_guard guard(mutex);
    return listFails;
}

// Keeps zOrder sorted by falling layer. With layers 5, 3, 3, 0, a window of layer 3 goes to index
// 1 when placed in front and to index 3 when placed behind.
void WindowServer::placeInZOrder(const std::shared_ptr<WindowRecord>& window, bool inFront)
{
    // Taking the window out first makes this serve for moves as well as for new windows. Pass a
    // pointer held outside zOrder, because the removal shifts the elements of the vector.
    zOrder.erase(std::remove(zOrder.begin(), zOrder.end(), window), zOrder.end());
    auto at = inFront
        ? std::find_if(zOrder.begin(), zOrder.end(), [&](const auto& w) { return w->layer <= window->layer; })
        : std::find_if(zOrder.begin(), zOrder.end(), [&](const auto& w) { return w->layer < window->layer; });
    zOrder.insert(at, window);
}

// Unlike placeInZOrder alone, this also moves the focus, which is why bringForward does not use
// it.
void WindowServer::raiseLocked(const std::shared_ptr<WindowRecord>& window)
{
    placeInZOrder(window, true);
    if (auto owner = ownerOf(window->pid))
        owner->focusedWindow = window;
}

// Focus.

void WindowServer::focus(ElementNode& node)
{
    std::lock_guard guard(mutex);
    auto window = findOf(node);
    // A node that is detached or in no window is ignored silently.
    if (!window || !node.isAttached())
        return;
    // The node must be owned by a shared pointer; otherwise weak_from_this is empty and no element
    // gets the focus.
    window->focused = node.weak_from_this();
    if (auto owner = ownerOf(window->pid); owner && window->kind != WindowKind::menuBar)
        owner->focusedWindow = window;
}

void WindowServer::unfocus(const ElementNode& node)
{
    std::lock_guard guard(mutex);
    // Compares identity, so a late call for an element that has already lost the focus does not
    // take it from its successor.
    if (auto window = findOf(node); window && window->focused.lock().get() == &node)
        window->focused.reset();
}

bool WindowServer::focusWindow(std::string_view id)
{
    std::lock_guard guard(mutex);
    auto window = find(id);
    if (!window)
        return false;
    if (auto owner = ownerOf(window->pid))
        owner->focusedWindow = window;
    return true;
}

ElementNode* WindowServer::focusedWindow(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto owner = ownerOf(pid);
    if (!owner)
        return nullptr;
    if (auto window = owner->focusedWindow.lock())
        return window->root.get();
    return nullptr;
}

ElementNode* WindowServer::focusedElement(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto owner = ownerOf(pid);
    if (!owner)
        return nullptr;
    auto window = owner->focusedWindow.lock();
    if (!window)
        return nullptr;
    // The remembered element may since have been removed or moved into another window's tree. It
    // counts only while it is attached and still inside this window; otherwise the window's root
    // answers.
    if (auto element = window->focused.lock(); element && element->isAttached() && findOf(*element) == window)
        return element.get();
    return window->root.get();
}

// Records.

std::shared_ptr<const WindowServer::WindowRecord> WindowServer::record(std::string_view id) const
{
    std::lock_guard guard(mutex);
    return find(id);
}

std::shared_ptr<const WindowServer::WindowRecord> WindowServer::recordOf(const ElementNode& node) const
{
    std::lock_guard guard(mutex);
    return findOf(node);
}

std::shared_ptr<const WindowServer::WindowRecord> WindowServer::recordAt(Point p) const
{
    std::lock_guard guard(mutex);
    // The walk goes front to back, so the first hit is the topmost window.
    for (const auto& window : zOrder) {
        if (!window->isOnScreen || window->alpha <= 0)
            continue;
        // The menu bar has no root to ask for a frame, so its strip is computed from the main
        // screen.
        auto frame = window->kind == WindowKind::menuBar ? menuBarFrame() : window->root->frame();
        if (frame.contains(p))
            return window;
    }
    return nullptr;
}

std::shared_ptr<const WindowServer::WindowRecord> WindowServer::focusedRecord(std::int32_t pid) const
{
    std::lock_guard guard(mutex);
    // Searches the map directly because ownerOf is not const.
    auto it = owners.find(pid);
    return it == owners.end() ? nullptr : it->second.focusedWindow.lock();
}

bool WindowServer::setKeyPanel(std::string_view id)
{
    std::lock_guard guard(mutex);
    if (id.empty()) {
        keyPanel.reset();
        return true;
    }
    auto window = find(id);
    // A refused id leaves the earlier key panel in place. The desktop and the menu bar are refused
    // too, as start does not mark them non-activating.
    if (!window || !window->isNonActivating)
        return false;
    keyPanel = window;
    return true;
}

std::shared_ptr<const WindowServer::WindowRecord> WindowServer::keyPanelRecord() const
{
    std::lock_guard guard(mutex);
    auto window = keyPanel.lock();
    // A closed record can live on while someone holds it, and its id may by then belong to a new
    // window. Comparing the pointers rejects both cases. A panel that is merely off screen is not
    // forgotten and counts again once it is back.
    if (!window || !window->isOnScreen || find(window->id) != window)
        return nullptr;
    return window;
}

std::vector<std::shared_ptr<const WindowServer::WindowRecord>> WindowServer::stack() const
{
    std::lock_guard guard(mutex);
    // The list is a snapshot, but its records are the live ones and change with later calls.
    return {zOrder.begin(), zOrder.end()};
}

std::shared_ptr<WindowServer::WindowRecord> WindowServer::find(std::string_view id) const
{
    for (const auto& window : zOrder)
        if (window->id == id)
            return window;
    return nullptr;
}

std::shared_ptr<WindowServer::WindowRecord> WindowServer::findOf(const ElementNode& node) const
{
    // Climbs to the node just below the application's element, or to the top of a detached tree.
    // An element of a menu bar ends at a node that is no window's root, so the answer is null.
    const ElementNode* top = &node;
    while (top->parent() && top->parent()->kind() != ElementNode::Kind::application)
        top = top->parent();
    for (const auto& window : zOrder)
        if (window->root.get() == top)
            return window;
    return nullptr;
}

} // namespace quarrow::sim
