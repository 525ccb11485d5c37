/*
 * Holds a connection to an X display and reads window properties, geometry and the monitor layout
 * through it, giving an absent value where a read fails. Errors the server sends reach one handler
 * for the whole process, which notes them in a list shared by all connections; `errorOf` picks its
 * own out of it, and the destructor clears what is left. The main monitor's origin is read once on
 * construction and again at each `refreshOrigin`, and is kept under a lock of its own for
 * `origin`.
 */
#include "host/linux/X11Connection.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace quarrow {
namespace {

/// An error the server answered a request with, kept for `X11Connection::errorOf`.
struct AnsweredError {
    // Compared as an address only; the connection may be closed by the time the entry is looked
    // at.
    Display* display;
    unsigned long serial;
    unsigned char requestCode;
    unsigned char errorCode;
};

std::mutex answeredGuard;
/// The latest errors of every connection, oldest first; a few are enough for requests waited on one at a time.
std::deque<AnsweredError> answered;
constexpr std::size_t answeredKept = 32;

/** A window that vanishes while it is read is an ordinary race on a desktop; the reads report it as absence. The
    error is only noted, for whoever waits on its request. */
int ignoreError(Display* display, XErrorEvent* error)
{
    std::lock_guard lock(answeredGuard);
    answered.push_back({display, error->serial, error->request_code, error->error_code});
    if (answered.size() > answeredKept)
        answered.pop_front();
    return 0;
}

/// Frees what Xlib allocated when it goes out of scope.
template <class T> struct XFreed {
    T* data = nullptr;
    ~XFreed()
    {
        if (data)
            XFree(data);
    }
};

} // namespace

std::unique_ptr<X11Connection> X11Connection::open(const std::string& name)
{
    // Given null, Xlib takes the display from the DISPLAY variable.
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return nullptr;
    // Xlib's default handler ends the process at the first error. This one is set before the
    // object is built, because the constructor already queries the server.
    XSetErrorHandler(ignoreError);
    return std::unique_ptr<X11Connection>(new X11Connection(display, DisplayString(display)));
}

X11Connection::X11Connection(Display* display, std::string name)
    : connection(display)
    , rootWindow(DefaultRootWindow(display))
    , displayName(std::move(name))
{
    refreshOrigin();
}

X11Connection::~X11Connection()
{
    // Closing still syncs with the server and may run `ignoreError`, which takes `answeredGuard`;
    // taking that lock before this line would deadlock.
    XCloseDisplay(connection);
    // A later connection may get the same address: it must not find this one's errors.
    std::lock_guard lock(answeredGuard);
    std::erase_if(answered, [&](const AnsweredError& error) { return error.display == connection; });
}

unsigned long X11Connection::atom(const char* name) const
{
    // False creates an atom the server does not know yet, so a property nobody has set reads as
    // missing rather than as a bad atom.
    return XInternAtom(connection, name, False);
}

// Runs `send` and gives the error code of a request of kind `requestCode` made in it, or Success.
// If the next serial is 120, a noted error with serial 118 belongs to an earlier read and is
// passed over, while one with 121 and the same request code is taken out and returned.
int X11Connection::errorOf(unsigned char requestCode, const std::function<void()>& send) const
{
    XLockDisplay(connection);
    const unsigned long first = NextRequest(connection);
    XUnlockDisplay(connection);
    send();
    // Waits until the server has dealt with everything sent, so the errors are noted before the
    // search. The lock comes after it, since the handler takes the same one.
    XSync(connection, False);
    std::lock_guard lock(answeredGuard);
    auto found = std::find_if(answered.begin(), answered.end(), [&](const AnsweredError& error) {
        return error.display == connection && error.serial >= first && error.requestCode == requestCode;
    });
    if (found == answered.end())
        return Success;
    const int code = found->errorCode;
    answered.erase(found);
    return code;
}

std::optional<std::vector<unsigned long>> X11Connection::numbers(XWindowId window, const char* property) const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    XFreed<unsigned char> data;
    // The length counts 32-bit units, so at most 65536 values are read. A missing property still
    // returns Success, with type None.
    if (XGetWindowProperty(connection, window, atom(property), 0, 1L << 16, False, AnyPropertyType, &type, &format,
            &count, &after, &data.data)
            != Success
        || type == None || format != 32 || !data.data)
        return std::nullopt;
    // Format 32 properties come as longs, whatever their width on the wire.
    const auto* values = reinterpret_cast<const unsigned long*>(data.data);
    return std::vector<unsigned long>(values, values + count);
}

std::optional<unsigned long> X11Connection::number(XWindowId window, const char* property) const
{
    auto values = numbers(window, property);
    // A property can exist and hold no values; that counts as absent too.
    if (!values || values->empty())
        return std::nullopt;
    return values->front();
}

std::optional<std::string> X11Connection::text(XWindowId window, const char* property) const
{
    XTextProperty value{};
    if (!XGetTextProperty(connection, window, &value, atom(property)) || !value.value)
        return std::nullopt;
    // Owned from here on, so every return below frees it.
    XFreed<unsigned char> owned{value.value};
    if (value.encoding == atom("UTF8_STRING") || value.encoding == XA_STRING) {
        if (value.format != 8)
            return std::nullopt;
        // A STRING is Latin-1; its ASCII part, which is what titles of this kind hold, reads the same in UTF-8.
        return std::string(reinterpret_cast<const char*>(value.value), value.nitems);
    }
    // Other encodings, such as COMPOUND_TEXT, are converted by Xlib; of several strings the first
    // is kept.
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(connection, &value, &list, &count) != Success || count < 1 || !list)
        return std::nullopt;
    std::string result = list[0];
    XFreeStringList(list);
    return result;
}

std::optional<std::pair<std::string, std::string>> X11Connection::windowClass(XWindowId window) const
{
    XClassHint hint{};
    if (!XGetClassHint(connection, window, &hint))
        return std::nullopt;
    std::pair<std::string, std::string> result{
        hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return result;
}

std::optional<Rect> X11Connection::rootRect(XWindowId window) const
{
    // The position in the attributes is relative to the parent, often the window manager's frame,
    // so only the size is used. The window's own corner is translated instead: at (1, 30) inside a
    // borderless frame at (200, 100), it gives (201, 130).
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection, window, &attributes))
        return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(connection, window, rootWindow, 0, 0, &x, &y, &child))
        return std::nullopt;
    return Rect(x, y, attributes.width, attributes.height);
}

Point X11Connection::origin() const
{
    std::lock_guard guard(originGuard);
    return mainOrigin;
}

bool X11Connection::hasCompositingManager() const
{
    // Each screen has its own selection, `_NET_WM_CM_S0` for screen 0, which a compositing manager
    // owns while it runs.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(connection));
    return XGetSelectionOwner(connection, atom(selection.c_str())) != 0;
}

bool X11Connection::isViewable(XWindowId window) const
{
    XWindowAttributes attributes{};
    // IsViewable needs the ancestors mapped as well; a window that is gone counts as not viewable.
    return XGetWindowAttributes(connection, window, &attributes) && attributes.map_state == IsViewable;
}

// Gives the active monitors' frames, the primary one first, and keeps the first one's origin. With
// monitors at (0, 0) and (1920, 0), the second primary, the origin becomes (1920, 0).
std::vector<Rect> X11Connection::refreshOrigin()
{
    std::vector<Rect> frames;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(connection, rootWindow, True, &count);
    for (int i = 0; monitors && i < count; ++i) {
        Rect frame(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
        if (monitors[i].primary)
            frames.insert(frames.begin(), frame);
        else
            frames.push_back(frame);
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    // Without any monitor reported, the whole screen stands in, so the list is never empty and
    // `front` below is valid.
    if (frames.empty()) {
        const int screen = DefaultScreen(connection);
        frames.emplace_back(0, 0, DisplayWidth(connection, screen), DisplayHeight(connection, screen));
    }
    // Locked only now, so `origin` on another thread does not wait for the server.
    std::lock_guard guard(originGuard);
    mainOrigin = frames.front().origin;
    return frames;
}

} // namespace quarrow
