/*
 * Builds descriptions of X11 windows from properties on the windows themselves and on the root
 * window. onScreenWindows walks the root's stacking list, drops what is not shown and has info
 * fill one entry for each window left; windowAt then searches that finished list for a point. No
 * list is kept between calls, so each call reads the properties again and may find other windows
 * than the last.
 */
#include "host/linux/X11WindowList.h"

#include <algorithm>
#include <fstream>

namespace quarrow {
namespace {

/// The command name of a process, as the kernel keeps it.
std::optional<std::string> processName(std::int32_t pid)
{
    // The process may have ended by now; then the file does not open and the name is absent. The
    // kernel cuts this name to 15 characters.
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!file || !std::getline(file, name) || name.empty())
        return std::nullopt;
    return name;
}

bool contains(const std::vector<unsigned long>& list, unsigned long value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

std::optional<WindowInfo> X11WindowList::info(XWindowId window) const
{
    auto rect = x11.rootRect(window);
    if (!rect)
        return std::nullopt;
    WindowInfo result;
    result.number = static_cast<std::uint32_t>(window);
    if (auto pid = x11.number(window, "_NET_WM_PID"))
        result.ownerPid = static_cast<std::int32_t>(*pid);
    if (auto wmClass = x11.windowClass(window); wmClass && !wmClass->second.empty())
        result.ownerName = wmClass->second;
    else if (result.ownerPid)
        result.ownerName = processName(*result.ownerPid);
    result.name = x11.text(window, "_NET_WM_NAME");
    if (!result.name)
        result.name = x11.text(window, "WM_NAME");

    // The frame: the client's rectangle grown by the decorations (left, right, top, bottom).
    Rect frame = *rect;
    if (auto extents = x11.numbers(window, "_NET_FRAME_EXTENTS"); extents && extents->size() == 4) {
        const auto& e = *extents;
        // With extents 1, 1, 30, 1, a client of 800 by 600 at (100, 100) gets a frame of 802 by
        // 631 at (99, 70).
        frame = Rect(frame.minX() - static_cast<double>(e[0]), frame.minY() - static_cast<double>(e[2]),
            frame.size.width + static_cast<double>(e[0] + e[1]), frame.size.height + static_cast<double>(e[2] + e[3]));
    }
    result.bounds = Rect(x11.toGlobal(frame.minX(), frame.minY()), frame.size);

    const auto types = x11.numbers(window, "_NET_WM_WINDOW_TYPE").value_or(std::vector<unsigned long>{});
    const auto states = x11.numbers(window, "_NET_WM_STATE").value_or(std::vector<unsigned long>{});
    // The first match wins, so the order matters: a dock that is also marked "above" stays at the
    // dock level, and a modal dialog marked "above" counts as floating.
    std::int32_t layer = windowLevel::normal;
    if (contains(types, x11.atom("_NET_WM_WINDOW_TYPE_DESKTOP")))
        layer = windowLevel::desktop;
    else if (contains(types, x11.atom("_NET_WM_WINDOW_TYPE_DOCK")))
        layer = windowLevel::dock;
    else if (contains(states, x11.atom("_NET_WM_STATE_ABOVE")))
        layer = windowLevel::floating;
    else if (contains(types, x11.atom("_NET_WM_WINDOW_TYPE_DIALOG"))
        && contains(states, x11.atom("_NET_WM_STATE_MODAL")))
        layer = windowLevel::modalPanel;
    result.layer = layer;
    const auto opacity = x11.number(window, "_NET_WM_WINDOW_OPACITY");
    // The low 32 bits are a fraction of 0xFFFFFFFF, so 0x80000000 gives about 0.5. The mask drops
    // higher bits, as Xlib passes 32-bit values in a long. Without the property the window is
    // opaque.
    result.alpha = opacity ? static_cast<double>(*opacity & 0xFFFF'FFFFul) / 0xFFFF'FFFFu : 1.0;
    return result;
}

std::optional<std::vector<WindowInfo>> X11WindowList::onScreenWindows() const
{
    auto stacking = x11.numbers(x11.root(), "_NET_CLIENT_LIST_STACKING");
    if (!stacking)
        return std::nullopt;
    const auto currentDesktop = x11.number(x11.root(), "_NET_CURRENT_DESKTOP");
    const auto hidden = x11.atom("_NET_WM_STATE_HIDDEN");
    std::vector<WindowInfo> result;
    // The stacking list runs bottom to top.
    for (auto it = stacking->rbegin(); it != stacking->rend(); ++it) {
        const auto window = *it;
        if (!x11.isViewable(window))
            continue;
        if (auto states = x11.numbers(window, "_NET_WM_STATE"); states && contains(*states, hidden))
            continue;
        // EWMH uses 0xFFFFFFFF for a window on all desktops. When either desktop number is
        // unknown, the window is kept.
        if (auto desktop = x11.number(window, "_NET_WM_DESKTOP");
            desktop && currentDesktop && *desktop != 0xFFFF'FFFFul && *desktop != *currentDesktop)
            continue;
        if (auto entry = info(window))
            result.push_back(std::move(*entry));
    }
    // The sort must be stable: windows of the same level keep the front-to-back order they were
    // collected in.
    std::stable_sort(result.begin(), result.end(),
        [](const WindowInfo& a, const WindowInfo& b) { return a.layer.value_or(0) > b.layer.value_or(0); });
    return result;
}

std::optional<WindowInfo> X11WindowList::windowAt(Point point) const
{
    auto windows = onScreenWindows();
    if (!windows)
        return std::nullopt;
    // The list runs front to back, so the first hit is the window on top at that point.
    for (auto& window : *windows)
        if (window.bounds && window.bounds->contains(point))
            return std::move(window);
    return std::nullopt;
}

} // namespace quarrow
