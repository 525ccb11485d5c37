#include "host/linux/X11EventTaps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/linux/X11Connection.h"
#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"

namespace quarrow {
namespace {

constexpr int middleButton = 2;
/// How far apart, in points, two presses may be and still count as one multiple click.
constexpr double multiClickDistance = 4;
/// The longest gap between the presses of a multiple click (the desktop's usual setting).
constexpr auto multiClickInterval = std::chrono::milliseconds(400);
/// How long the reader waits for the display before it looks at the taps again anyway.
constexpr int readerWakeMilliseconds = 250;
/// How long a press may stay frozen waiting for the callbacks' answer before it is let through and the taps are
/// switched off, as a system does with a tap whose callback is too slow.
constexpr auto frozenLimit = std::chrono::milliseconds(1000);
/// How long a posted event may take to come back from the server. One that has not come back by then was dropped
/// there (a press of a button already down, a release of one already up), and no longer marks the next event of the
/// XTest device as the program's own.
constexpr auto ownEventLimit = frozenLimit * 2;

EventFlags flagsOf(unsigned int state)
{
    EventFlags flags = 0;
    if (state & ShiftMask)
        flags |= eventFlag::shift;
    if (state & LockMask)
        flags |= eventFlag::capsLock;
    if (state & ControlMask)
        flags |= eventFlag::control;
    if (state & Mod1Mask)
        flags |= eventFlag::option;
    if (state & Mod4Mask)
        flags |= eventFlag::command;
    return flags;
}

/// The X button of an event's button number: left 1, middle 2, right 3, then the buttons after the wheel's.
unsigned int xButton(std::int64_t number)
{
    switch (number) {
    case mouseButton::left:
        return 1;
    case mouseButton::right:
        return 3;
    case mouseButton::middle:
        return 2;
    default:
        return static_cast<unsigned int>(std::max<std::int64_t>(number, 3) + 5);
    }
}

/// The keysym a key code stands for on a US keyboard; absent for keys X11 has no counterpart of.
std::optional<KeySym> keysymFor(std::uint16_t code)
{
    static constexpr std::pair<std::string_view, KeySym> named[] = {{"return", XK_Return}, {"tab", XK_Tab},
        {"space", XK_space}, {"delete", XK_BackSpace}, {"escape", XK_Escape}, {"command", XK_Super_L},
        {"right-command", XK_Super_R}, {"shift", XK_Shift_L}, {"right-shift", XK_Shift_R}, {"capslock", XK_Caps_Lock},
        {"option", XK_Alt_L}, {"right-option", XK_Alt_R}, {"control", XK_Control_L}, {"right-control", XK_Control_R},
        {"enter", XK_KP_Enter}, {"home", XK_Home}, {"end", XK_End}, {"page-up", XK_Prior}, {"page-down", XK_Next},
        {"forward-delete", XK_Delete}, {"left", XK_Left}, {"right", XK_Right}, {"up", XK_Up}, {"down", XK_Down}};
    auto name = keyName(code);
    if (!name)
        return std::nullopt;
    for (const auto& [text, keysym] : named)
        if (*name == text)
            return keysym;
    if (name->size() == 1 && (*name)[0] >= 0x20 && (*name)[0] < 0x7F)
        return static_cast<KeySym>((*name)[0]);
    if (name->size() >= 2 && (*name)[0] == 'f') {
        const int n = std::atoi(std::string(name->substr(1)).c_str());
        if (n >= 1 && n <= 12)
            return static_cast<KeySym>(XK_F1 + n - 1);
    }
    return std::nullopt;
}

/// The modifier keys of a set of flags, in the order they are pressed.
std::vector<KeySym> modifierKeys(EventFlags flags)
{
    std::vector<KeySym> keys;
    if (flags & eventFlag::control)
        keys.push_back(XK_Control_L);
    if (flags & eventFlag::option)
        keys.push_back(XK_Alt_L);
    if (flags & eventFlag::command)
        keys.push_back(XK_Super_L);
    if (flags & eventFlag::shift)
        keys.push_back(XK_Shift_L);
    return keys;
}

/// The types a tap sees through the middle button's grab.
constexpr EventMask middleTypes = eventMaskBit(EventType::otherMouseDown) | eventMaskBit(EventType::otherMouseUp)
    | eventMaskBit(EventType::otherMouseDragged);

/// What the enabled taps need from the server.
struct Grabs {
    bool middle = false;
    bool raw = false;
    bool escape = false;
    friend bool operator==(const Grabs&, const Grabs&) = default;
};

class X11Tap;

} // namespace

class X11EventTaps::State final : public std::enable_shared_from_this<X11EventTaps::State> {
public:
    State(std::unique_ptr<X11Connection> connection, Runtime& runtime, LogHub& logs)
        : x11(std::move(connection))
        , runtime(runtime)
        , log(logs, build::bundleIdentifier, "EventTap")
    {
    }
    ~State()
    {
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    bool setUp();
    void serve();
    void stop()
    {
        isStopping = true;
        wakeReader();
    }
    void wakeReader()
    {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(wake[1], &byte, 1);
    }
    /** Sends the requests made off the reader's queue. Writing reads whatever the server has sent meanwhile into
        the connection's queue, where the reader, waiting on the socket, would not see it until it next wakes: the
        reader is woken to look. */
    void flush()
    {
        XFlush(x11->display());
        wakeReader();
    }

    void addTap(const std::shared_ptr<X11Tap>& tap, bool atHead);
    void post(const InputEvent& event);
    bool installed() const { return isInstalled.load(); }
    /** Whether the middle button's grabs can be had: no other client holds XInput 2's (this connection may) or the
        core protocol's. What is taken to find out is let go again at once: the reader takes the grab when a tap
        that wants it is enabled. A refusal is logged. Any queue; a few round trips to the server. */
    bool canGrabMiddle();
    MonotonicTime now() { return runtime.clock().now(); }
    /// A tap was added, switched or removed: the reader brings the grabs in line.
    void tapsChanged()
    {
        isInstalled = false;
        ++changes;
        wakeReader();
    }

private:
    struct Pending {
        EventType type;
        InputEvent event;
        enum class Answer { none, pointer, keyboard } answer;
        /// Set by whoever answers a frozen device first: the main queue, or the reader when the answer is late.
        std::shared_ptr<std::atomic<bool>> answered;
        /// The release of a middle press the callbacks swallowed: it reached only the taps.
        bool isHeldRelease = false;
    };

    /** A middle press the callbacks swallowed, from their answer until they have decided its release. The server
        took the press and will take its release from the taps; a press posted meanwhile reaches the application only
        if it is followed there by a release the taps post themselves. */
    struct HeldMiddle {
        bool isHeld = false;
        /// A press was posted after the button came up at the server: the application holds it until a release.
        bool isPressPosted = false;
        /// Middle-button events posted while the button was still down at the server, which drops a second press
        /// of a button that is down: posted in order once the release has been decided.
        std::vector<InputEvent> keptBack;
    };

    /// Lets each frozen device go whose answer the main queue has not given in time, and tells the taps.
    void answerLate();
    /// Lets one device go unanswered (its event goes through) and switches off the taps that wanted `type`.
    void letGoLate(Pending::Answer device, EventType type);
    void allow(Pending::Answer answer, bool isSwallowed);

    Grabs wantedGrabs();
    void applyGrabs();
    /// Asks for the middle button's passive grab on the root window; false when the server refuses it. `grabGuard`.
    bool grabMiddle();
    void ungrabMiddle();
    /// Logs that the middle button's grab was refused.
    void logMiddleRefused();
    void read(XEvent& event);
    void readDevice(const XIDeviceEvent& event);
    void readRaw(const XIRawEvent& event);
    void readKey(const XKeyEvent& event);
    std::int64_t clickCount(std::int64_t button, Point where, MonotonicTime when);
    void deliver(Pending pending);
    bool dispatch(EventType type, const InputEvent& event);
    /// Carries on what a held middle press's release leaves to post: main queue.
    void releaseDecided(const InputEvent& release, bool isSwallowed);
    /// Sends one event through XTest.
    void send(const InputEvent& event);
    /// Whether an event of the XTest device is one the program posted: the next of the posted ones not seen yet.
    bool takeOwn(std::atomic<int>& posted);

    std::unique_ptr<X11Connection> x11;
    Runtime& runtime;
    Log log;
    std::array<int, 2> wake{-1, -1};
    std::atomic<bool> isStopping{false};
    std::atomic<bool> isInstalled{false};

    int xiOpcode = 0;
    int masterPointer = 0;
    int xtestPointer = -1;
    int xtestKeyboard = -1;
    KeyCode escapeKeyCode = 0;

    std::mutex guard;
    std::vector<std::weak_ptr<X11Tap>> taps;
    std::atomic<unsigned> changes{0};
    unsigned appliedChanges = 0;
    unsigned loggedFailureAt = ~0u;
    /// Held while grabs are asked for or let go, and over `applied`.
    std::mutex grabGuard;
    Grabs applied;

    /// Marked presses posted and not seen yet, by X button.
    std::array<std::atomic<int>, 16> ownPresses{};
    std::array<std::atomic<int>, 16> ownReleases{};
    /// When a marked event was last sent, on the monotonic clock.
    std::atomic<MonotonicTime> ownSentAt{};

    std::mutex middleGuard;
    HeldMiddle held;

    // The reader's own record of the last press, for click counts.
    std::int64_t lastButton = -1;
    Point lastPoint;
    MonotonicTime lastTime{};
    std::int64_t lastCount = 0;
    /// Whether the middle button's press was kept, so that its drags and release reach the taps.
    std::atomic<bool> isHoldingMiddle{false};

    /// The reader's record of one device frozen for an answer. The pointer and the keyboard freeze apart, so each
    /// has its own record and its own limit.
    struct Frozen {
        const Pending::Answer device;
        /// The answer the device waits for; empty while the device is not frozen.
        std::shared_ptr<std::atomic<bool>> answered;
        EventType type = EventType::null;
        MonotonicTime since{};
    };
    std::array<Frozen, 2> frozen{Frozen{Pending::Answer::pointer, nullptr, EventType::null, MonotonicTime{}},
        Frozen{Pending::Answer::keyboard, nullptr, EventType::null, MonotonicTime{}}};
    Frozen& frozenOf(Pending::Answer device) { return frozen[device == Pending::Answer::pointer ? 0 : 1]; }
};

namespace {

class X11Tap final : public EventTap {
public:
    X11Tap(std::weak_ptr<X11EventTaps::State> state, EventMask mask, bool isListener, EventTaps::Callback callback)
        : mask(mask)
        , isListener(isListener)
        , callback(std::move(callback))
        , state(std::move(state))
    {
    }
    void setEnabled(bool on) override
    {
        if (!valid)
            return;
        if (enabled.exchange(on) != on)
            changed();
    }
    bool isEnabled() const override { return enabled; }
    void invalidate() override
    {
        if (!valid.exchange(false))
            return;
        enabled = false;
        changed();
    }
    bool isValid() const override { return valid; }

    const EventMask mask;
    const bool isListener;
    const EventTaps::Callback callback;

private:
    void changed();

    std::weak_ptr<X11EventTaps::State> state;
    std::atomic<bool> enabled{false};
    std::atomic<bool> valid{true};
};

} // namespace

bool X11EventTaps::State::setUp()
{
    Display* display = x11->display();
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &xiOpcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success)
        return false;
    int xtestEvent = 0;
    int xtestError = 0;
    int xtestMajor = 0;
    int xtestMinor = 0;
    if (!XTestQueryExtension(display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor))
        return false;
    // The pointer this client's core requests use; a client that never chose one gets the first master.
    XIGetClientPointer(display, None, &masterPointer);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; devices && i < count; ++i) {
        const std::string_view name = devices[i].name ? devices[i].name : "";
        if (masterPointer <= 0 && devices[i].use == XIMasterPointer)
            masterPointer = devices[i].deviceid;
        // The server names the devices XTest input comes from after their master.
        if (name.find("XTEST pointer") != std::string_view::npos)
            xtestPointer = devices[i].deviceid;
        else if (name.find("XTEST keyboard") != std::string_view::npos)
            xtestKeyboard = devices[i].deviceid;
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    if (masterPointer <= 0)
        return false;
    escapeKeyCode = XKeysymToKeycode(display, XK_Escape);
    if (pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    return true;
}

void X11EventTaps::State::addTap(const std::shared_ptr<X11Tap>& tap, bool atHead)
{
    std::lock_guard lock(guard);
    if (atHead)
        taps.insert(taps.begin(), tap);
    else
        taps.push_back(tap);
}

void X11Tap::changed()
{
    if (auto owner = state.lock())
        owner->tapsChanged();
}

Grabs X11EventTaps::State::wantedGrabs()
{
    constexpr EventMask rawTypes = eventMaskBit(EventType::leftMouseDown) | eventMaskBit(EventType::leftMouseUp)
        | eventMaskBit(EventType::rightMouseDown) | eventMaskBit(EventType::rightMouseUp);
    Grabs grabs;
    std::lock_guard lock(guard);
    for (const auto& weak : taps) {
        auto tap = weak.lock();
        if (!tap || !tap->isEnabled())
            continue;
        grabs.middle = grabs.middle || (tap->mask & middleTypes);
        grabs.raw = grabs.raw || (tap->mask & rawTypes);
        grabs.escape = grabs.escape || (tap->mask & eventMaskBit(EventType::keyDown));
    }
    return grabs;
}

bool X11EventTaps::State::grabMiddle()
{
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_ButtonPress);
    XISetMask(bits.data(), XI_ButtonRelease);
    XISetMask(bits.data(), XI_Motion);
    XIEventMask mask{masterPointer, static_cast<int>(bits.size()), bits.data()};
    XIGrabModifiers modifiers{static_cast<int>(XIAnyModifier), 0};
    // The server names no client in its answer: a refusal says only that another one holds the button.
    const int failed = XIGrabButton(x11->display(), masterPointer, middleButton, x11->root(), None, XIGrabModeSync,
        XIGrabModeAsync, False, &mask, 1, &modifiers);
    if (failed == 0)
        return true;
    ungrabMiddle();
    return false;
}

void X11EventTaps::State::ungrabMiddle()
{
    XIGrabModifiers modifiers{static_cast<int>(XIAnyModifier), 0};
    XIUngrabButton(x11->display(), masterPointer, middleButton, x11->root(), 1, &modifiers);
}

void X11EventTaps::State::logMiddleRefused()
{
    log.error("Couldn't grab the middle button: another program holds it");
}

bool X11EventTaps::State::canGrabMiddle()
{
    bool isFree = true;
    {
        std::lock_guard lock(grabGuard);
        if (!applied.middle) {
            isFree = grabMiddle();
            if (isFree)
                ungrabMiddle();
        }
    }
    if (isFree) {
        // A grab of the core protocol is kept apart from XInput 2's: the server lets both stand, and only one of
        // them takes a press. Asking for the core one finds out whether another client holds it.
        Display* display = x11->display();
        const Window root = x11->root();
        const int error = x11->errorOf(X_GrabButton, [&] {
            XGrabButton(display, middleButton, AnyModifier, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                None, None);
        });
        if (error == Success)
            XUngrabButton(display, middleButton, AnyModifier, root);
        isFree = error != BadAccess;
    }
    flush();
    if (!isFree)
        logMiddleRefused();
    return isFree;
}

void X11EventTaps::State::applyGrabs()
{
    const unsigned seen = changes.load();
    if (seen == appliedChanges && isInstalled)
        return;
    const Grabs wanted = wantedGrabs();
    Display* display = x11->display();
    const Window root = x11->root();
    std::lock_guard lock(grabGuard);
    bool ok = true;
    if (wanted.middle != applied.middle) {
        if (!wanted.middle) {
            ungrabMiddle();
        } else if (!grabMiddle()) {
            // Tried again whenever the reader wakes; said once for each change of the taps.
            if (loggedFailureAt != seen)
                logMiddleRefused();
            loggedFailureAt = seen;
            ok = false;
        }
    }
    if (wanted.raw != applied.raw) {
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        if (wanted.raw) {
            XISetMask(bits.data(), XI_RawButtonPress);
            XISetMask(bits.data(), XI_RawButtonRelease);
        }
        XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
        XISelectEvents(display, root, &mask, 1);
    }
    if (wanted.escape != applied.escape && escapeKeyCode != 0) {
        // Escape alone, whatever the lock keys: a grab with any modifier would collide with window managers' own
        // bindings (Alt+Escape) and fail as a whole.
        for (unsigned int locks : {0u, static_cast<unsigned int>(LockMask), static_cast<unsigned int>(Mod2Mask),
                 static_cast<unsigned int>(LockMask | Mod2Mask)}) {
            if (wanted.escape)
                XGrabKey(display, escapeKeyCode, locks, root, False, GrabModeAsync, GrabModeSync);
            else
                XUngrabKey(display, escapeKeyCode, locks, root);
        }
    }
    XSync(display, False);
    applied = wanted;
    if (!ok)
        applied.middle = false;
    appliedChanges = seen;
    isInstalled = ok && changes.load() == seen;
}

void X11EventTaps::State::serve()
{
    Display* display = x11->display();
    while (!isStopping) {
        applyGrabs();
        while (!isStopping && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            read(event);
        }
        if (isStopping)
            break;
        std::array<pollfd, 2> fds{pollfd{ConnectionNumber(display), POLLIN, 0}, pollfd{wake[0], POLLIN, 0}};
        if (XEventsQueued(display, QueuedAlready) > 0)
            continue;
        int wait = readerWakeMilliseconds;
        for (const auto& device : frozen) {
            if (!device.answered)
                continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(device.since + frozenLimit - now());
            wait = static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 0, wait));
        }
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR)
            break;
        answerLate();
        if (fds[1].revents & POLLIN) {
            std::array<char, 64> drained{};
            while (::read(wake[0], drained.data(), drained.size()) > 0) { }
        }
    }
    // A press still waiting for its answer goes on to the application rather than being lost with the connection.
    for (auto& device : frozen)
        if (device.answered && !device.answered->exchange(true))
            allow(device.device, false);
    XSync(display, False);
}

void X11EventTaps::State::read(XEvent& event)
{
    if (event.type == KeyPress) {
        readKey(event.xkey);
        return;
    }
    if (event.type != GenericEvent || event.xcookie.extension != xiOpcode)
        return;
    if (!XGetEventData(x11->display(), &event.xcookie))
        return;
    switch (event.xcookie.evtype) {
    case XI_ButtonPress:
    case XI_ButtonRelease:
    case XI_Motion:
        readDevice(*static_cast<const XIDeviceEvent*>(event.xcookie.data));
        break;
    case XI_RawButtonPress:
    case XI_RawButtonRelease:
        readRaw(*static_cast<const XIRawEvent*>(event.xcookie.data));
        break;
    default:
        break;
    }
    XFreeEventData(x11->display(), &event.xcookie);
}

std::int64_t X11EventTaps::State::clickCount(std::int64_t button, Point where, MonotonicTime when)
{
    const bool continues = button == lastButton && when - lastTime <= multiClickInterval
        && distance(where, lastPoint) <= multiClickDistance;
    lastCount = continues ? lastCount + 1 : 1;
    lastButton = button;
    lastPoint = where;
    lastTime = when;
    return lastCount;
}

void X11EventTaps::State::readDevice(const XIDeviceEvent& device)
{
    if (device.detail != middleButton && device.evtype != XI_Motion)
        return;
    InputEvent event;
    event.location = x11->toGlobal(device.root_x, device.root_y);
    event.buttonNumber = mouseButton::middle;
    event.flags = flagsOf(static_cast<unsigned int>(device.mods.effective));
    event.timestamp = runtime.clock().now();
    if (device.evtype == XI_ButtonPress) {
        event.type = EventType::otherMouseDown;
        event.clickState = clickCount(mouseButton::middle, event.location, event.timestamp);
        if (device.sourceid == xtestPointer && takeOwn(ownPresses[middleButton]))
            event.sourceUserData = ownEventMarker;
        deliver({event.type, event, Pending::Answer::pointer, nullptr});
        return;
    }
    if (!isHoldingMiddle)
        return;
    if (device.evtype == XI_Motion) {
        event.type = EventType::otherMouseDragged;
        deliver({event.type, event, Pending::Answer::none, nullptr});
        return;
    }
    event.type = EventType::otherMouseUp;
    event.clickState = lastCount;
    // The button is up at the server from here on: a press posted now is taken.
    isHoldingMiddle = false;
    deliver({event.type, event, Pending::Answer::none, nullptr, true});
}

bool X11EventTaps::State::takeOwn(std::atomic<int>& posted)
{
    if (posted.load() <= 0)
        return false;
    if (now() - ownSentAt.load() > ownEventLimit) {
        for (auto& count : ownPresses)
            count = 0;
        for (auto& count : ownReleases)
            count = 0;
        return false;
    }
    --posted;
    return true;
}

void X11EventTaps::State::readRaw(const XIRawEvent& raw)
{
    const bool isPress = raw.evtype == XI_RawButtonPress;
    std::int64_t button = 0;
    if (raw.detail == 1)
        button = mouseButton::left;
    else if (raw.detail == 3)
        button = mouseButton::right;
    else
        return;
    InputEvent event;
    event.type = button == mouseButton::left ? (isPress ? EventType::leftMouseDown : EventType::leftMouseUp)
                                             : (isPress ? EventType::rightMouseDown : EventType::rightMouseUp);
    event.buttonNumber = button;
    event.timestamp = runtime.clock().now();
    Window rootReturn = None;
    Window child = None;
    double rootX = 0;
    double rootY = 0;
    double windowX = 0;
    double windowY = 0;
    XIButtonState buttons{};
    XIModifierState modifiers{};
    XIGroupState group{};
    if (XIQueryPointer(x11->display(), masterPointer, x11->root(), &rootReturn, &child, &rootX, &rootY, &windowX,
            &windowY, &buttons, &modifiers, &group)) {
        event.location = x11->toGlobal(rootX, rootY);
        event.flags = flagsOf(static_cast<unsigned int>(modifiers.effective));
        if (buttons.mask)
            XFree(buttons.mask);
    }
    event.clickState = isPress ? clickCount(button, event.location, event.timestamp) : lastCount;
    auto& own = isPress ? ownPresses[raw.detail] : ownReleases[raw.detail];
    if (raw.sourceid == xtestPointer && takeOwn(own))
        event.sourceUserData = ownEventMarker;
    deliver({event.type, event, Pending::Answer::none, nullptr});
}

void X11EventTaps::State::readKey(const XKeyEvent& key)
{
    if (key.keycode != escapeKeyCode)
        return;
    InputEvent event;
    event.type = EventType::keyDown;
    event.keyCode = keyCode::escape;
    event.flags = flagsOf(key.state);
    event.location = x11->toGlobal(key.x_root, key.y_root);
    event.timestamp = runtime.clock().now();
    deliver({event.type, event, Pending::Answer::keyboard, nullptr});
}

void X11EventTaps::State::deliver(Pending pending)
{
    if (pending.answer != Pending::Answer::none) {
        pending.answered = std::make_shared<std::atomic<bool>>(false);
        auto& device = frozenOf(pending.answer);
        device.answered = pending.answered;
        device.type = pending.type;
        device.since = now();
    }
    // The answer comes from the main queue; until then a frozen device holds every later event of its own.
    runtime.mainQueue().async([weak = weak_from_this(), pending] {
        auto self = weak.lock();
        if (!self)
            return;
        // An event let through already for want of an answer is not decided any more.
        if (pending.answered && pending.answered->load())
            return;
        const bool isSwallowed = self->dispatch(pending.type, pending.event);
        if (pending.isHeldRelease)
            self->releaseDecided(pending.event, isSwallowed);
        if (pending.answered && pending.answered->exchange(true))
            return;
        self->allow(pending.answer, isSwallowed);
    });
}

void X11EventTaps::State::releaseDecided(const InputEvent& release, bool isSwallowed)
{
    HeldMiddle decided;
    {
        std::lock_guard lock(middleGuard);
        decided = std::exchange(held, {});
    }
    if (!decided.isHeld)
        return;
    auto carried = release;
    carried.sourceUserData = 0;
    if (isSwallowed) {
        // What was kept back never reached the application; a press posted in time did, and is let go.
        if (decided.isPressPosted)
            send(carried);
        return;
    }
    // Passed: the release goes on to the application behind any press posted since, or alone when none was: the
    // server drops a release of a button that is up.
    bool hasRelease = false;
    for (const auto& event : decided.keptBack) {
        send(event);
        hasRelease = hasRelease || event.type == EventType::otherMouseUp;
    }
    if (!hasRelease && (decided.isPressPosted || !decided.keptBack.empty()))
        send(carried);
}

void X11EventTaps::State::allow(Pending::Answer answer, bool isSwallowed)
{
    Display* display = x11->display();
    switch (answer) {
    case Pending::Answer::pointer:
        if (isSwallowed) {
            std::lock_guard lock(middleGuard);
            held = {true, false, {}};
        }
        isHoldingMiddle = isSwallowed;
        XIAllowEvents(display, masterPointer, isSwallowed ? XIAsyncDevice : XIReplayDevice, CurrentTime);
        flush();
        break;
    case Pending::Answer::keyboard:
        XAllowEvents(display, isSwallowed ? AsyncKeyboard : ReplayKeyboard, CurrentTime);
        flush();
        break;
    case Pending::Answer::none:
        break;
    }
}

void X11EventTaps::State::answerLate()
{
    for (auto& device : frozen) {
        if (!device.answered)
            continue;
        if (device.answered->load()) {
            device.answered.reset();
            continue;
        }
        if (now() - device.since < frozenLimit)
            continue;
        const bool isLate = !device.answered->exchange(true);
        device.answered.reset();
        if (isLate)
            letGoLate(device.device, device.type);
    }
}

void X11EventTaps::State::letGoLate(Pending::Answer device, EventType type)
{
    allow(device, false);
    log.notice("Event tap callback didn't answer in time; the event went through and the tap was switched off");
    runtime.mainQueue().async([weak = weak_from_this(), type] {
        auto self = weak.lock();
        if (!self)
            return;
        std::vector<std::shared_ptr<X11Tap>> late;
        {
            std::lock_guard lock(self->guard);
            for (const auto& weakTap : self->taps)
                if (auto tap = weakTap.lock(); tap && tap->isEnabled() && (tap->mask & eventMaskBit(type)))
                    late.push_back(std::move(tap));
        }
        InputEvent notice;
        notice.type = EventType::tapDisabledByTimeout;
        notice.timestamp = self->now();
        for (const auto& tap : late)
            tap->setEnabled(false);
        for (const auto& tap : late)
            tap->callback(EventType::tapDisabledByTimeout, notice);
    });
}

bool X11EventTaps::State::dispatch(EventType type, const InputEvent& event)
{
    std::vector<std::shared_ptr<X11Tap>> current;
    {
        std::lock_guard lock(guard);
        for (const auto& weak : taps)
            if (auto tap = weak.lock(); tap && tap->isEnabled() && (tap->mask & eventMaskBit(type)))
                current.push_back(std::move(tap));
    }
    InputEvent passed = event;
    for (const auto& tap : current) {
        auto result = tap->callback(type, passed);
        if (tap->isListener)
            continue;
        if (!result)
            return true;
        passed = *result;
    }
    return false;
}

void X11EventTaps::State::post(const InputEvent& event)
{
    const bool isMiddle = event.buttonNumber == mouseButton::middle
        && (event.type == EventType::otherMouseDown || event.type == EventType::otherMouseUp
            || event.type == EventType::otherMouseDragged);
    if (isMiddle) {
        std::lock_guard lock(middleGuard);
        if (held.isHeld) {
            // While the held press's release has not reached the taps, the button is down at the server.
            if (!held.keptBack.empty() || (event.type == EventType::otherMouseDown && isHoldingMiddle)) {
                held.keptBack.push_back(event);
                return;
            }
            if (event.type == EventType::otherMouseDown)
                held.isPressPosted = true;
            else if (event.type == EventType::otherMouseUp)
                held.isPressPosted = false;
        }
    }
    send(event);
}

void X11EventTaps::State::send(const InputEvent& event)
{
    Display* display = x11->display();
    const bool isOwn = event.sourceUserData == ownEventMarker;
    auto moveTo = [&] {
        const auto root = x11->toRoot(event.location);
        XTestFakeMotionEvent(
            display, -1, static_cast<int>(std::lround(root.x)), static_cast<int>(std::lround(root.y)), CurrentTime);
    };
    auto press = [&](bool isDown) {
        const unsigned int button = xButton(event.buttonNumber);
        if (isOwn && button < ownPresses.size()) {
            // A released middle press reaches the application, never the taps: only its press is counted.
            ownSentAt = now();
            if (isDown)
                ++ownPresses[button];
            else if (button != middleButton)
                ++ownReleases[button];
        }
        moveTo();
        XTestFakeButtonEvent(display, button, isDown ? True : False, CurrentTime);
    };
    auto key = [&](KeySym keysym, bool isDown) {
        const KeyCode code = XKeysymToKeycode(display, keysym);
        if (code != 0)
            XTestFakeKeyEvent(display, code, isDown ? True : False, CurrentTime);
    };
    switch (event.type) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
        press(true);
        break;
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
        press(false);
        break;
    case EventType::mouseMoved:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
        moveTo();
        break;
    case EventType::keyDown:
    case EventType::keyUp: {
        auto keysym = keysymFor(event.keyCode);
        if (!keysym) {
            log.error("No X11 key for key code %u; not posted", static_cast<unsigned>(event.keyCode));
            return;
        }
        const auto modifiers = modifierKeys(event.flags);
        if (event.type == EventType::keyDown) {
            for (auto modifier : modifiers)
                key(modifier, true);
            key(*keysym, true);
        } else {
            key(*keysym, false);
            for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
                key(*it, false);
        }
        break;
    }
    default:
        return;
    }
    flush();
}

std::unique_ptr<X11EventTaps> X11EventTaps::open(Runtime& runtime, LogHub& logs, const std::string& displayName)
{
    auto connection = X11Connection::open(displayName);
    if (!connection)
        return nullptr;
    auto state = std::make_shared<State>(std::move(connection), runtime, logs);
    if (!state->setUp())
        return nullptr;
    auto reader
        = runtime.makeQueue(std::string(build::bundleIdentifier) + ".x11events", QueuePriority::userInteractive);
    reader->async([state] { state->serve(); });
    return std::unique_ptr<X11EventTaps>(new X11EventTaps(std::move(state), std::move(reader)));
}

X11EventTaps::X11EventTaps(std::shared_ptr<State> state, std::shared_ptr<Queue> reader)
    : state(std::move(state))
    , reader(std::move(reader))
{
}

X11EventTaps::~X11EventTaps()
{
    // The reader holds the state until it sees the stop; the connection closes with the state.
    state->stop();
}

std::shared_ptr<EventTap> X11EventTaps::createTap(
    EventTapLocation, EventTapPlacement placement, EventTapOptions options, EventMask mask, Callback callback)
{
    // A tap that needs the middle button is refused while another program holds it, as a system refuses a tap it
    // cannot serve: the caller tries again later.
    if ((mask & middleTypes) && !state->canGrabMiddle())
        return nullptr;
    auto tap = std::make_shared<X11Tap>(state, mask, options == EventTapOptions::listenOnly, std::move(callback));
    state->addTap(tap, placement == EventTapPlacement::headInsert);
    return tap;
}

void X11EventTaps::post(EventTapLocation, const InputEvent& event)
{
    state->post(event);
}

InputEvent X11EventTaps::keyboardEvent(EventSourceState, std::uint16_t code, bool isKeyDown)
{
    InputEvent event;
    event.type = isKeyDown ? EventType::keyDown : EventType::keyUp;
    event.keyCode = code;
    event.timestamp = state->now();
    return event;
}

bool X11EventTaps::isInstalled() const
{
    return state->installed();
}

} // namespace quarrow
