#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

// Xlib's types, without its macros in every file that names a connection.
using Display = struct _XDisplay;

namespace quarrow {

/// An X window id.
using XWindowId = unsigned long;

/** One connection to an X server, with the property reads every X11 port needs. Safe to use from any thread (Xlib
    locks each call); nothing here reads events from the connection, so several ports may share it.

    Global points are X root coordinates moved so that the main screen's top-left corner is the origin. A window
    that vanishes between two calls makes the later reads answer nothing; X errors never end the process. */
class X11Connection final {
public:
    /// The display named by `name`, or by DISPLAY when empty; null when it cannot be opened.
    static std::unique_ptr<X11Connection> open(const std::string& name = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return connection; }
    XWindowId root() const { return rootWindow; }
    /// The display's name, as another connection would open it.
    const std::string& name() const { return displayName; }
    /// The atom of a name, made when missing.
    unsigned long atom(const char* name) const;
    /** Sends the requests `send` makes and waits for the server's answer: the error code it answered the one with
        the major opcode `requestCode` with, or 0 when it took them. Requests other threads make meanwhile on this
        connection count only when they have the same opcode. Any thread. */
    int errorOf(unsigned char requestCode, const std::function<void()>& send) const;

    /// A CARDINAL or WINDOW list property; absent when the window or the property is missing.
    std::optional<std::vector<unsigned long>> numbers(XWindowId window, const char* property) const;
    /// The first value of a CARDINAL, WINDOW or ATOM property.
    std::optional<unsigned long> number(XWindowId window, const char* property) const;
    /// A text property: UTF8_STRING, STRING or a compound text, as UTF-8.
    std::optional<std::string> text(XWindowId window, const char* property) const;
    /// WM_CLASS: the instance name and the class name.
    std::optional<std::pair<std::string, std::string>> windowClass(XWindowId window) const;
    /// The window's rectangle in root coordinates, without decorations.
    std::optional<Rect> rootRect(XWindowId window) const;
    /// Whether the window is mapped and all its ancestors are.
    bool isViewable(XWindowId window) const;
    /// Whether a compositing manager runs on the default screen (`_NET_WM_CM_S<n>` has an owner), so windows may
    /// show what lies beneath their clear pixels.
    bool hasCompositingManager() const;

    /// Where the main screen's top-left corner is, in root coordinates (read again by `refreshOrigin`).
    Point origin() const;
    /// Reads the main screen's corner again; answers the screens' frames in root coordinates, the main one first.
    std::vector<Rect> refreshOrigin();
    Point toGlobal(double rootX, double rootY) const
    {
        auto o = origin();
        return {rootX - o.x, rootY - o.y};
    }
    Point toRoot(Point global) const
    {
        auto o = origin();
        return {global.x + o.x, global.y + o.y};
    }

private:
    X11Connection(Display* display, std::string name);

    Display* connection;
    XWindowId rootWindow;
    std::string displayName;
    mutable std::mutex originGuard;
    Point mainOrigin;
};

} // namespace quarrow
