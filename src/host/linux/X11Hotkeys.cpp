#include "host/linux/X11Hotkeys.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/linux/X11Connection.h"
#include "host/linux/X11EventCodes.h"
#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"

namespace quarrow {
namespace {

/// How long the reader waits for the display before it looks again anyway.
constexpr int readerWakeMilliseconds = 1000;
/// A press of the held key this soon after its last one, with no release between, is the key repeating.
constexpr Time repeatGapMilliseconds = 1000;

/// The modifier bits the keyboard's map gives Alt, Super and Num Lock.
struct ModifierMasks {
    unsigned int alt = Mod1Mask;
    unsigned int super = Mod4Mask;
    /// 0 when no modifier is Num Lock.
    unsigned int numLock = 0;
};

/// Reads the modifier map: the first of Mod1…Mod5 that holds each key; Alt and Super keep their usual bits when no
/// modifier holds them.
ModifierMasks modifierMasksOf(Display* display)
{
    ModifierMasks masks;
    bool hasAlt = false;
    bool hasSuper = false;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return masks;
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
        const unsigned int bit = 1u << modifier;
        for (int i = 0; i < map->max_keypermod; ++i) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
            if (code == 0)
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(display, code, 0, 0);
            if (!hasAlt && (keysym == XK_Alt_L || keysym == XK_Alt_R)) {
                masks.alt = bit;
                hasAlt = true;
            } else if (!hasSuper && (keysym == XK_Super_L || keysym == XK_Super_R)) {
                masks.super = bit;
                hasSuper = true;
            } else if (masks.numLock == 0 && keysym == XK_Num_Lock) {
                masks.numLock = bit;
            }
        }
    }
    XFreeModifiermap(map);
    return masks;
}

/// How the desktop names a key: "Space", "A", "F5", "Page Up".
std::string keyLabel(std::uint16_t code)
{
    static constexpr std::pair<std::string_view, std::string_view> renamed[]
        = {{"delete", "Backspace"}, {"forward-delete", "Delete"}, {"escape", "Esc"}, {"capslock", "Caps Lock"}};
    const auto name = keyName(code);
    if (!name)
        return "key " + std::to_string(code);
    for (const auto& [from, to] : renamed)
        if (*name == from)
            return std::string(to);
    std::string label(*name);
    for (auto& c : label)
        if (c == '-')
            c = ' ';
    for (std::size_t i = 0; i < label.size(); ++i)
        if (i == 0 || label[i - 1] == ' ')
            label[i] = char(std::toupper(static_cast<unsigned char>(label[i])));
    return label;
}

} // namespace

/** What the program and the reader share: the connection, the grab held and where its presses go. */
class X11Hotkeys::State final : public std::enable_shared_from_this<X11Hotkeys::State> {
public:
    State(std::unique_ptr<X11Connection> connection, Runtime& runtime, LogHub& logs)
        : x11(std::move(connection))
        , runtime(runtime)
        , log(logs, build::bundleIdentifier, "Shortcut")
    {
    }
    ~State()
    {
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    /// Opens the pipe that wakes the reader, and has the server tell a repeating key apart from one pressed again
    /// (no release between the repeats); false when the pipe cannot be opened.
    bool setUp()
    {
        XkbSetDetectableAutoRepeat(x11->display(), True, nullptr);
        return pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) == 0;
    }
    void serve();
    void stop()
    {
        isStopping = true;
        wakeReader();
    }

    std::optional<std::string> hold(const KeyCombination& combination, std::function<void()> pressed);
    void release();

private:
    struct Held {
        KeyCode code = 0;
        /// The modifiers of the combination, and each state of the lock keys they are grabbed with.
        unsigned int modifiers = 0;
        std::vector<unsigned int> locks;
        unsigned generation = 0;
    };

    void wakeReader()
    {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(wake[1], &byte, 1);
    }
    /** Waits until the server has carried out the requests made off the reader's queue (so that a grab let go is
        free for other clients once `hold` or `release` returns), and wakes the reader: what the server sent meanwhile
        may wait in the connection's queue, where the reader, waiting on the socket, would not see it. */
    void sync()
    {
        XSync(x11->display(), False);
        wakeReader();
    }
    void ungrab(const Held& held)
    {
        for (const unsigned int locks : held.locks)
            XUngrabKey(x11->display(), held.code, held.modifiers | locks, x11->root());
    }
    void read(XEvent& event);
    /// Main queue: a press of the grab of `generation` calls its callback, unless another grab replaced it since.
    void pressedWith(unsigned generation);

    std::unique_ptr<X11Connection> x11;
    Runtime& runtime;
    Log log;
    std::array<int, 2> wake{-1, -1};
    std::atomic<bool> isStopping{false};

    /// Held while the grab changes; over `held`.
    std::mutex guard;
    std::optional<Held> held;
    unsigned generations = 0;
    /// The main queue's own.
    std::function<void()> pressedCallback;

    // The reader's own: whether the held key is down, and when it was last pressed (or repeated).
    bool isDown = false;
    Time lastPress = 0;
};

std::optional<std::string> X11Hotkeys::State::hold(const KeyCombination& combination, std::function<void()> pressed)
{
    release();
    const std::string name = describe(combination);
    Display* display = x11->display();
    const auto keysym = X11EventCodes::keysymFor(combination.key);
    const KeyCode code = keysym ? XKeysymToKeycode(display, *keysym) : 0;
    if (code == 0)
        return "The keyboard has no key for " + name + ".";
    const auto masks = modifierMasksOf(display);
    Held wanted;
    wanted.code = code;
    if (combination.modifiers & eventFlag::control)
        wanted.modifiers |= ControlMask;
    if (combination.modifiers & eventFlag::option)
        wanted.modifiers |= masks.alt;
    if (combination.modifiers & eventFlag::shift)
        wanted.modifiers |= ShiftMask;
    if (combination.modifiers & eventFlag::command)
        wanted.modifiers |= masks.super;
    wanted.locks = {0, LockMask};
    if (masks.numLock != 0 && (wanted.modifiers & masks.numLock) == 0)
        wanted.locks.insert(wanted.locks.end(), {masks.numLock, LockMask | masks.numLock});

    std::lock_guard lock(guard);
    const Window root = x11->root();
    // The server answers each grab another client holds with BadAccess; the others are taken meanwhile.
    const int error = x11->errorOf(X_GrabKey, [&] {
        for (const unsigned int locks : wanted.locks)
            XGrabKey(display, code, wanted.modifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
    });
    if (error != Success) {
        ungrab(wanted);
        sync();
        if (error == BadAccess)
            return "Another program already uses " + name + ".";
        return "The X server refused " + name + " (X error " + std::to_string(error) + ").";
    }
    wanted.generation = ++generations;
    held = std::move(wanted);
    pressedCallback = std::move(pressed);
    sync();
    return std::nullopt;
}

void X11Hotkeys::State::release()
{
    std::lock_guard lock(guard);
    if (held) {
        ungrab(*held);
        sync();
    }
    held.reset();
    pressedCallback = nullptr;
}

void X11Hotkeys::State::serve()
{
    Display* display = x11->display();
    while (!isStopping) {
        while (!isStopping && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            read(event);
        }
        if (isStopping)
            break;
        if (XEventsQueued(display, QueuedAlready) > 0)
            continue;
        std::array<pollfd, 2> fds{pollfd{ConnectionNumber(display), POLLIN, 0}, pollfd{wake[0], POLLIN, 0}};
        if (::poll(fds.data(), fds.size(), readerWakeMilliseconds) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            std::array<char, 64> drained{};
            while (::read(wake[0], drained.data(), drained.size()) > 0) { }
        }
    }
    std::lock_guard lock(guard);
    if (held)
        ungrab(*held);
    held.reset();
    XSync(display, False);
}

void X11Hotkeys::State::read(XEvent& event)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    // Whatever else the grab brings while it is active (other keys pressed with the held one) goes nowhere.
    if (event.type != KeyPress && event.type != KeyRelease)
        return;
    std::optional<unsigned> generation;
    {
        std::lock_guard lock(guard);
        if (held && event.xkey.keycode == held->code)
            generation = held->generation;
    }
    if (!generation)
        return;
    if (event.type == KeyRelease) {
        isDown = false;
        return;
    }
    const bool repeats = isDown && event.xkey.time - lastPress < repeatGapMilliseconds;
    isDown = true;
    lastPress = event.xkey.time;
    if (repeats)
        return;
    runtime.mainQueue().async([weak = weak_from_this(), generation = *generation] {
        if (auto self = weak.lock())
            self->pressedWith(generation);
    });
}

void X11Hotkeys::State::pressedWith(unsigned generation)
{
    std::function<void()> callback;
    {
        std::lock_guard lock(guard);
        if (!held || held->generation != generation)
            return;
        callback = pressedCallback;
    }
    if (callback)
        callback();
}

std::unique_ptr<X11Hotkeys> X11Hotkeys::open(Runtime& runtime, LogHub& logs, const std::string& displayName)
{
    auto connection = X11Connection::open(displayName);
    if (!connection)
        return nullptr;
    auto state = std::make_shared<State>(std::move(connection), runtime, logs);
    if (!state->setUp())
        return nullptr;
    auto reader
        = runtime.makeQueue(std::string(build::bundleIdentifier) + ".x11hotkeys", QueuePriority::userInteractive);
    reader->async([state] { state->serve(); });
    return std::unique_ptr<X11Hotkeys>(new X11Hotkeys(std::move(state), std::move(reader)));
}

X11Hotkeys::X11Hotkeys(std::shared_ptr<State> state, std::shared_ptr<Queue> reader)
    : state(std::move(state))
    , reader(std::move(reader))
{
}

X11Hotkeys::~X11Hotkeys()
{
    // The reader lets go of the grab and holds the state until it sees the stop; the connection closes with it.
    state->release();
    state->stop();
}

std::optional<std::string> X11Hotkeys::hold(KeyCombination combination, std::function<void()> pressed)
{
    return state->hold(combination, std::move(pressed));
}

void X11Hotkeys::release()
{
    state->release();
}

std::string X11Hotkeys::describe(const KeyCombination& combination)
{
    std::string text;
    for (const auto& [flag, name] : {std::pair{eventFlag::control, "Ctrl"}, std::pair{eventFlag::option, "Alt"},
             std::pair{eventFlag::shift, "Shift"}, std::pair{eventFlag::command, "Super"}})
        if (combination.modifiers & flag)
            text += std::string(name) + "+";
    return text + keyLabel(combination.key);
}

} // namespace quarrow
