#include "host/linux/X11EventTaps.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "host/linux/X11Connection.h"
#include "host/linux/X11EventCodes.h"
#include "host/linux/X11EventPoster.h"
#include "host/linux/X11FrozenDevices.h"
#include "host/linux/X11Grabs.h"
#include "host/linux/X11HeldMiddle.h"
#include "host/linux/X11InputDevices.h"
#include "host/linux/X11Tap.h"
#include "host/linux/X11TapList.h"
#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"

namespace quarrow {
namespace {

using X11EventCodes::flagsOf;
using X11EventCodes::middleButton;

/// How far apart, in points, two presses may be and still count as one multiple click.
constexpr double multiClickDistance = 4;
/// The longest gap between the presses of a multiple click (the desktop's usual setting).
constexpr auto multiClickInterval = std::chrono::milliseconds(400);
/// How long the reader waits for the display before it looks at the taps again anyway.
constexpr int readerWakeMilliseconds = 250;

} // namespace

/** The taps' reader: it owns the connection, reads the display on its own queue, turns what it reads into events,
    hands them to the main queue for the callbacks and carries out their answer. */
class X11EventTaps::State final : public std::enable_shared_from_this<X11EventTaps::State> {
public:
    State(std::unique_ptr<X11Connection> connection, const X11InputDevices& devices, Runtime& runtime, LogHub& logs)
        : x11(std::move(connection))
        , runtime(runtime)
        , log(logs, build::bundleIdentifier, "EventTap")
        , devices(devices)
        , taps([this] { tapsChanged(); })
        , grabs(*x11, devices, log, [this] { flush(); })
        , poster(*x11, runtime.clock(), log)
    {
    }
    ~State()
    {
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    /// Opens the pipe that wakes the reader; false when it cannot.
    bool setUp() { return pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) == 0; }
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

    /// The list of taps, owning this state: a tap that changes keeps the state alive while it says so.
    std::shared_ptr<X11TapList> tapList() { return {shared_from_this(), &taps}; }
    void post(const InputEvent& event);
    bool installed() const { return grabs.installed(); }
    bool canGrabMiddle() { return grabs.canGrabMiddle(); }
    MonotonicTime now() { return runtime.clock().now(); }

private:
    struct Pending {
        EventType type;
        InputEvent event;
        X11FrozenDevice answer;
        /// Set by whoever answers a frozen device first: the main queue, or the reader when the answer is late.
        X11FrozenDevices::Answer answered;
        /// The release of a middle press the callbacks swallowed: it reached only the taps.
        bool isHeldRelease = false;
    };

    /// A tap was added, switched or removed: the reader brings the grabs in line.
    void tapsChanged()
    {
        grabs.tapsChanged();
        wakeReader();
    }
    /// Lets each frozen device go whose answer the main queue has not given in time, and tells the taps.
    void answerLate();
    /// Lets one device go unanswered (its event goes through) and switches off the taps that wanted `type`.
    void letGoLate(X11FrozenDevice device, EventType type);
    void allow(X11FrozenDevice device, bool isSwallowed);

    void read(XEvent& event);
    void readDevice(const XIDeviceEvent& event);
    void readRaw(const XIRawEvent& event);
    void readKey(const XKeyEvent& event);
    std::int64_t clickCount(std::int64_t button, Point where, MonotonicTime when);
    void deliver(Pending pending);
    /// Carries on what a held middle press's release leaves to post: main queue.
    void releaseDecided(const InputEvent& release, bool isSwallowed);
    /// Sends one event through XTest.
    void send(const InputEvent& event);

    std::unique_ptr<X11Connection> x11;
    Runtime& runtime;
    Log log;
    const X11InputDevices devices;
    std::array<int, 2> wake{-1, -1};
    std::atomic<bool> isStopping{false};

    X11TapList taps;
    X11Grabs grabs;
    X11EventPoster poster;
    X11HeldMiddle held;
    X11FrozenDevices frozen;

    // The reader's own record of the last press, for click counts.
    std::int64_t lastButton = -1;
    Point lastPoint;
    MonotonicTime lastTime{};
    std::int64_t lastCount = 0;
};

void X11EventTaps::State::serve()
{
    Display* display = x11->display();
    while (!isStopping) {
        grabs.update(taps);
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
        const int wait = frozen.waitMilliseconds(now(), readerWakeMilliseconds);
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR)
            break;
        answerLate();
        if (fds[1].revents & POLLIN) {
            std::array<char, 64> drained{};
            while (::read(wake[0], drained.data(), drained.size()) > 0) { }
        }
    }
    // A press still waiting for its answer goes on to the application rather than being lost with the connection.
    for (auto device : frozen.takeUnanswered())
        allow(device, false);
    XSync(display, False);
}

void X11EventTaps::State::read(XEvent& event)
{
    if (event.type == KeyPress) {
        readKey(event.xkey);
        return;
    }
    if (event.type != GenericEvent || event.xcookie.extension != devices.xiOpcode)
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
        if (device.sourceid == devices.xtestPointer && poster.takeOwn(middleButton, true))
            event.sourceUserData = ownEventMarker;
        deliver({event.type, event, X11FrozenDevice::pointer, nullptr});
        return;
    }
    if (!held.isHolding())
        return;
    if (device.evtype == XI_Motion) {
        event.type = EventType::otherMouseDragged;
        deliver({event.type, event, X11FrozenDevice::none, nullptr});
        return;
    }
    event.type = EventType::otherMouseUp;
    event.clickState = lastCount;
    // The button is up at the server from here on: a press posted now is taken.
    held.released();
    deliver({event.type, event, X11FrozenDevice::none, nullptr, true});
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
    if (XIQueryPointer(x11->display(), devices.masterPointer, x11->root(), &rootReturn, &child, &rootX, &rootY,
            &windowX, &windowY, &buttons, &modifiers, &group)) {
        event.location = x11->toGlobal(rootX, rootY);
        event.flags = flagsOf(static_cast<unsigned int>(modifiers.effective));
        if (buttons.mask)
            XFree(buttons.mask);
    }
    event.clickState = isPress ? clickCount(button, event.location, event.timestamp) : lastCount;
    if (raw.sourceid == devices.xtestPointer && poster.takeOwn(static_cast<unsigned int>(raw.detail), isPress))
        event.sourceUserData = ownEventMarker;
    deliver({event.type, event, X11FrozenDevice::none, nullptr});
}

void X11EventTaps::State::readKey(const XKeyEvent& key)
{
    if (key.keycode != devices.escapeKeyCode)
        return;
    InputEvent event;
    event.type = EventType::keyDown;
    event.keyCode = keyCode::escape;
    event.flags = flagsOf(key.state);
    event.location = x11->toGlobal(key.x_root, key.y_root);
    event.timestamp = runtime.clock().now();
    deliver({event.type, event, X11FrozenDevice::keyboard, nullptr});
}

void X11EventTaps::State::deliver(Pending pending)
{
    if (pending.answer != X11FrozenDevice::none)
        pending.answered = frozen.freeze(pending.answer, pending.type, now());
    // The answer comes from the main queue; until then a frozen device holds every later event of its own.
    runtime.mainQueue().async([weak = weak_from_this(), pending] {
        auto self = weak.lock();
        if (!self)
            return;
        // An event let through already for want of an answer is not decided any more.
        if (pending.answered && pending.answered->load())
            return;
        const bool isSwallowed = self->taps.dispatch(pending.type, pending.event);
        if (pending.isHeldRelease)
            self->releaseDecided(pending.event, isSwallowed);
        if (pending.answered && pending.answered->exchange(true))
            return;
        self->allow(pending.answer, isSwallowed);
    });
}

void X11EventTaps::State::releaseDecided(const InputEvent& release, bool isSwallowed)
{
    for (const auto& event : held.releaseDecided(release, isSwallowed))
        send(event);
}

void X11EventTaps::State::allow(X11FrozenDevice device, bool isSwallowed)
{
    Display* display = x11->display();
    switch (device) {
    case X11FrozenDevice::pointer:
        held.answered(isSwallowed);
        XIAllowEvents(display, devices.masterPointer, isSwallowed ? XIAsyncDevice : XIReplayDevice, CurrentTime);
        flush();
        break;
    case X11FrozenDevice::keyboard:
        XAllowEvents(display, isSwallowed ? AsyncKeyboard : ReplayKeyboard, CurrentTime);
        flush();
        break;
    case X11FrozenDevice::none:
        break;
    }
}

void X11EventTaps::State::answerLate()
{
    for (const auto& late : frozen.takeLate(now()))
        letGoLate(late.device, late.type);
}

void X11EventTaps::State::letGoLate(X11FrozenDevice device, EventType type)
{
    allow(device, false);
    log.notice("Event tap callback didn't answer in time; the event went through and the tap was switched off");
    runtime.mainQueue().async([weak = weak_from_this(), type] {
        if (auto self = weak.lock())
            self->taps.disableLate(type, self->now());
    });
}

void X11EventTaps::State::post(const InputEvent& event)
{
    if (!held.keepsBack(event))
        send(event);
}

void X11EventTaps::State::send(const InputEvent& event)
{
    if (poster.send(event))
        flush();
}

std::unique_ptr<X11EventTaps> X11EventTaps::open(Runtime& runtime, LogHub& logs, const std::string& displayName)
{
    auto connection = X11Connection::open(displayName);
    if (!connection)
        return nullptr;
    const auto devices = X11InputDevices::query(*connection);
    if (!devices)
        return nullptr;
    auto state = std::make_shared<State>(std::move(connection), *devices, runtime, logs);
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
    if ((mask & X11Grabs::middleTypes) && !state->canGrabMiddle())
        return nullptr;
    auto list = state->tapList();
    auto tap = std::make_shared<X11Tap>(list, mask, options == EventTapOptions::listenOnly, std::move(callback));
    list->add(tap, placement == EventTapPlacement::headInsert);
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
