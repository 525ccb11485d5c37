/*
 * Turns simulated mouse and keyboard input into events, runs them through a chain of taps and
 * hands what is left to windows and elements. Input calls update the pointer and button state
 * under the shared lock, then queue the event on the main queue, so they return before anything is
 * delivered. The queued task takes a snapshot of the matching taps, calls each without the lock,
 * then takes the lock again for delivery, where hooks run and the delivery log is written. Key
 * input is first compared with the held hotkey, which can take it before it becomes an event at
 * all. Queued tasks capture this object by pointer, so it must outlive them.
 */
#include "sim/SimEvents.h"

#include <algorithm>
#include <mutex>

#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "sim/AppRegistry.h"
#include "sim/ElementNode.h"
#include "sim/SimAccessibility.h"
#include "sim/TypedText.h"

namespace quarrow::sim {
namespace {

// Tells deliver and deliveryName which events have a phase and a button; phaseOf and buttonOf give
// an answer for other types too, so this check has to come first.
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

// Everything that is not a press, release or drag falls into the move phase, including types that
// are not mouse events.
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

// The inverse of phaseOf and buttonOf. Buttons other than left and right share the "other" types,
// so the caller must also set buttonNumber for the button to be recoverable.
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

// Numbers outside 0 to 31 give 0, because shifting a 32-bit value that far is undefined. Events
// for such a button are still sent, but it never shows in the mask of held buttons.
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
        // The high bits of the lead byte tell how many continuation bytes follow; -1 marks a byte
        // that cannot start a character. For C3 A9, 0xC3 >> 5 is 6, so one more byte is expected.
        int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xE ? 2 : (byte >> 3) == 0x1E ? 3 : -1;
        // Refuses a sequence cut off by the end of the text before the loop below reads its bytes:
        // a two-byte lead at index size - 1 gives i + 1 == size and fails. The extra 1 for single
        // bytes lets the last ASCII character through.
        if (extra < 0 || i + std::size_t(extra) >= text.size() + (extra == 0 ? 1 : 0))
            return std::nullopt;
        // Drops the length marker from the lead byte. For C3 A9 this leaves 0x03, and the
        // continuation adds its six low bits: (0x03 << 6) | 0x29 = 0xE9.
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

} // namespace

/** A tap in the chain. Its state is guarded by the world's lock; its callback runs without it. */
class SimEvents::Tap final : public EventTap {
public:
    Tap(std::recursive_mutex& mutex, EventTapLocation location, EventTapOptions options, EventMask mask,
        Callback callback)
        : mutex(mutex)
        , location(location)
        , isListenOnly(options == EventTapOptions::listenOnly)
        , mask(mask)
        , callback(std::move(callback))
    {
    }

    void setEnabled(bool on) override
    {
        std::lock_guard guard(mutex);
        // An invalidated tap cannot be switched on again; invalidation is final.
        enabled = on && valid;
    }
    bool isEnabled() const override
    {
        std::lock_guard guard(mutex);
        return enabled;
    }
    void invalidate() override
    {
        std::lock_guard guard(mutex);
        valid = false;
        enabled = false;
    }
    bool isValid() const override
    {
        std::lock_guard guard(mutex);
        return valid;
    }

    // The const members below may be read without the lock, which lets the callback be called
    // while the lock is free. Only enabled and valid change, and both need the lock.
    std::recursive_mutex& mutex;
    const EventTapLocation location;
    const bool isListenOnly;
    const EventMask mask;
    const Callback callback;
    // A new tap sees no events until its owner enables it.
    bool enabled = false;
    bool valid = true;
};

SimEvents::SimEvents(std::recursive_mutex& mutex, Runtime& runtime, WindowServer& windows, AppRegistry& apps,
    SimAccessibility& accessibility)
    : mutex(mutex)
    , runtime(runtime)
    , windows(windows)
    , apps(apps)
    , accessibility(accessibility)
{
}

SimEvents::~SimEvents() = default;

std::shared_ptr<EventTap> SimEvents::createTap(
    EventTapLocation location, EventTapPlacement placement, EventTapOptions options, EventMask mask, Callback callback)
{
    std::lock_guard guard(mutex);
    // Counted before the checks, so refused requests are included.
    ++tapRequests;
    // An empty callback is refused here as well, so later code can call a tap's callback without
    // testing it.
    if (refusesTaps || !accessibility.isAccessibilityGranted() || location == EventTapLocation::hid || !callback)
        return nullptr;
    // The chain holds weak references, so a tap lives only as long as someone else keeps it.
    // Clearing out expired and invalidated entries here also means the search below can
    // dereference each locked entry.
    chain.erase(std::remove_if(chain.begin(), chain.end(),
                    [](const auto& weak) {
                        auto tap = weak.lock();
                        return !tap || !tap->valid;
                    }),
        chain.end());
    auto tap = std::make_shared<Tap>(mutex, location, options, mask, std::move(callback));
    // Keeps the chain sorted by location. With two session taps S1, S2 and an annotated session
    // tap A1, a head insert at session stops at S1 and goes before it, while a tail append stops
    // at A1 and lands after S2. The comparisons rely on the order of the location values.
    auto at = std::find_if(chain.begin(), chain.end(), [&](const auto& weak) {
        auto other = weak.lock();
        return placement == EventTapPlacement::headInsert ? other->location >= location : other->location > location;
    });
    chain.insert(at, tap);
    return tap;
}

void SimEvents::setTapCreationRefused(bool refused)
{
    std::lock_guard guard(mutex);
    refusesTaps = refused;
}

std::uint64_t SimEvents::tapCreationCount() const
{
    std::lock_guard guard(mutex);
    return tapRequests;
}

void SimEvents::post(EventTapLocation location, const InputEvent& event)
{
    enterEvent(event, location);
}

// Builds the event without sending it or touching the button state. The source state is ignored,
// and flags keep their default until the caller sets them.
InputEvent SimEvents::keyboardEvent(EventSourceState, std::uint16_t keyCode, bool isKeyDown)
{
    InputEvent event;
    event.type = isKeyDown ? EventType::keyDown : EventType::keyUp;
    event.keyCode = keyCode;
    event.location = pointerLocation();
    event.timestamp = runtime.clock().now();
    return event;
}

Point SimEvents::pointerLocation() const
{
    std::lock_guard guard(mutex);
    return pointer;
}

std::uint32_t SimEvents::pressedMouseButtons() const
{
    std::lock_guard guard(mutex);
    return buttons;
}

Duration SimEvents::doubleClickInterval() const
{
    std::lock_guard guard(mutex);
    return doubleClick;
}

std::vector<SimEvents::TapInfo> SimEvents::taps() const
{
    std::lock_guard guard(mutex);
    std::vector<TapInfo> out;
    for (const auto& weak : chain)
        if (auto tap = weak.lock(); tap && tap->valid)
            out.push_back({tap->location, tap->mask, tap->enabled, tap->isListenOnly});
    return out;
}

// The returned shared pointers keep the taps alive while their callbacks run, even if the owners
// drop them meanwhile. An event entering at the annotated session location skips session taps,
// since their location compares lower.
std::vector<std::shared_ptr<SimEvents::Tap>> SimEvents::chainFor(EventType type, EventTapLocation location)
{
    std::vector<std::shared_ptr<Tap>> out;
    for (const auto& weak : chain)
        if (auto tap = weak.lock();
            tap && tap->enabled && tap->location >= location && (tap->mask & eventMaskBit(type)))
            out.push_back(std::move(tap));
    return out;
}

std::optional<InputEvent> SimEvents::runTap(const std::shared_ptr<Tap>& tap, const InputEvent& event)
{
    {
        std::lock_guard guard(mutex);
        // Checked again because the snapshot may be stale: an earlier tap's callback may have
        // disabled this one. The event then passes unchanged.
        if (!tap->enabled)
            return event;
    }
    // Time is read from the runtime's clock, so that clock decides what counts as slow. A callback
    // taking exactly the limit still passes; only more than that switches the tap off.
    auto start = runtime.clock().now();
    auto result = tap->callback(event.type, event);
    if (runtime.clock().now() - start > tapCallbackLimit) {
        // The system gave up waiting: the event went on as it was, and the tap is switched off.
        {
            std::lock_guard guard(mutex);
            tap->enabled = false;
        }
        // The notice is queued rather than called here, so the callback is not entered again in
        // the middle of this event. The captured pointer keeps the tap alive until then.
        runtime.mainQueue().async([this, tap] {
            InputEvent notice;
            notice.type = EventType::tapDisabledByTimeout;
            notice.timestamp = runtime.clock().now();
            notifyDisabled(*tap, notice);
        });
        return event;
    }
    // A listen-only tap has no say: whatever its callback returned, even nothing, the event goes
    // on as it was.
    if (tap->isListenOnly)
        return event;
    return result;
}

// Calls the callback directly, whatever the tap's mask holds and although it is now disabled. The
// lock is released first, so the callback may enable the tap again.
void SimEvents::notifyDisabled(Tap& tap, const InputEvent& notice)
{
    {
        std::lock_guard guard(mutex);
        if (!tap.valid)
            return;
    }
    tap.callback(notice.type, notice);
}

// The hardware.

void SimEvents::setDoubleClickInterval(Duration interval)
{
    std::lock_guard guard(mutex);
    doubleClick = interval;
}

void SimEvents::movePointer(Point p, EventFlags flags)
{
    std::lock_guard guard(mutex);
    pointer = p;
    InputEvent event;
    event.location = p;
    event.flags = flags;
    event.type = EventType::mouseMoved;
    // The scan runs upwards and stops at the first held button, so with bits 1 and 3 set the drag
    // is for button 1. It carries the click state of that button's last press.
    for (std::int64_t button = 0; button < 32; ++button)
        if (buttons & buttonBit(button)) {
            event.type = mouseType(button, Phase::drag);
            event.buttonNumber = button;
            event.clickState = pressState[button];
            break;
        }
    sendHardware(event);
}

void SimEvents::mouseDown(std::int64_t button, Point p, EventFlags flags, std::optional<std::int64_t> clickState)
{
    std::lock_guard guard(mutex);
    pointer = p;
    buttons |= buttonBit(button);
    auto now = runtime.clock().now();
    // Each press is compared with the one just before it, not with the first of the run. With an
    // interval of 0.5 s, presses at 0 s, 0.3 s and 0.7 s at one spot count 1, 2, 3. Another
    // button, a longer pause or a jump of more than clickSlop starts again at 1.
    std::int64_t state = 1;
    if (clickState)
        state = *clickState;
    else if (lastPress && lastPress->button == button && now - lastPress->time <= doubleClick
        && distance(lastPress->location, p) <= clickSlop)
        state = lastPress->clickState + 1;
    // A forced state is stored too, so a quick press after one forced to 2 counts as 3.
    lastPress = Press{now, p, button, state};
    // Kept per button and not cleared on release, so the drags and release that follow can repeat
    // it.
    pressState[button] = state;
    InputEvent event;
    event.type = mouseType(button, Phase::down);
    event.location = p;
    event.buttonNumber = button;
    event.clickState = state;
    event.flags = flags;
    sendHardware(event);
}

void SimEvents::mouseUp(std::int64_t button, Point p, EventFlags flags, std::optional<std::int64_t> clickState)
{
    std::lock_guard guard(mutex);
    pointer = p;
    buttons &= ~buttonBit(button);
    InputEvent event;
    event.type = mouseType(button, Phase::up);
    event.location = p;
    event.buttonNumber = button;
    // A release with no earlier press of that button gets click state 1.
    event.clickState = clickState.value_or(pressState.count(button) ? pressState[button] : 1);
    event.flags = flags;
    sendHardware(event);
}

// Leaves the mask of held buttons alone, so this sends a drag even for a button that was never
// pressed.
void SimEvents::mouseDrag(std::int64_t button, Point p, EventFlags flags)
{
    std::lock_guard guard(mutex);
    pointer = p;
    InputEvent event;
    event.type = mouseType(button, Phase::drag);
    event.location = p;
    event.buttonNumber = button;
    event.clickState = pressState.count(button) ? pressState[button] : 1;
    event.flags = flags;
    sendHardware(event);
}

void SimEvents::keyDown(std::uint16_t keyCode, EventFlags flags)
{
    sendKey(EventType::keyDown, keyCode, flags);
}

void SimEvents::keyUp(std::uint16_t keyCode, EventFlags flags)
{
    sendKey(EventType::keyUp, keyCode, flags);
}

const std::vector<std::pair<KeyCombination, std::string>>& SimEvents::systemHotkeys()
{
    // Built once, on the first call, and returned by reference afterwards. Each text in the table
    // must be one KeyCombination::parse accepts, because the result is dereferenced unchecked.
    static const std::vector<std::pair<KeyCombination, std::string>> held = [] {
        std::vector<std::pair<KeyCombination, std::string>> list;
        for (const auto& [text, use] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"command+space", "Spotlight"},
                 {"command+option+space", "Spotlight"},
                 {"control+space", "switching input sources"},
                 {"control+option+space", "switching input sources"},
                 {"command+tab", "switching applications"},
                 {"command+option+escape", "Force Quit"},
                 {"command+shift+3", "screenshots"},
                 {"command+shift+4", "screenshots"},
                 {"command+shift+5", "screenshots"},
                 {"control+up", "Mission Control"},
                 {"control+down", "Mission Control"},
             })
            list.emplace_back(*KeyCombination::parse(text), use);
        return list;
    }();
    return held;
}

std::optional<std::string> SimEvents::hold(KeyCombination combination, std::function<void()> pressed)
{
    std::lock_guard guard(mutex);
    for (const auto& [held, use] : systemHotkeys())
        if (held == combination) {
            // A refused request also drops the hotkey held before it, so after a refusal no hotkey
            // is held.
            hotkey.reset();
            hotkeyPressed = nullptr;
            return "macOS uses this shortcut for " + use + ".";
        }
    // Only one hotkey is held at a time; a new one replaces the old.
    hotkey = combination;
    hotkeyPressed = std::move(pressed);
    return std::nullopt;
}

// Does not clear hotkeyKeyDown: if the hotkey is given up while its key is still down, the coming
// release is still kept from the taps and applications.
void SimEvents::release()
{
    std::lock_guard guard(mutex);
    hotkey.reset();
    hotkeyPressed = nullptr;
}

void SimEvents::sendKey(EventType type, std::uint16_t keyCode, EventFlags flags)
{
    std::lock_guard guard(mutex);
    // The modifiers must match exactly after modifiersOf has reduced the flags, so an additional
    // modifier that it keeps makes the press an ordinary key event.
    if (type == EventType::keyDown && hotkey && hotkey->key == keyCode
        && hotkey->modifiers == KeyCombination::modifiersOf(flags)) {
        hotkeyKeyDown = keyCode;
        runtime.mainQueue().async(hotkeyPressed);
        return;
    }
    // Matched by key code alone, since the modifiers may already have been let go when the key
    // comes up.
    if (type == EventType::keyUp && hotkeyKeyDown == keyCode) {
        hotkeyKeyDown.reset();
        return;
    }
    InputEvent event;
    event.type = type;
    event.location = pointer;
    event.keyCode = keyCode;
    event.flags = flags;
    sendHardware(event);
}

bool SimEvents::pressKey(std::string_view name, EventFlags flags)
{
    auto code = keyCodeNamed(name);
    if (!code)
        return false;
    keyDown(*code, flags);
    keyUp(*code, flags);
    return true;
}

bool SimEvents::typeText(std::string_view text)
{
    auto characters = decodeUtf8(text);
    if (!characters)
        return false;
    // All strokes are looked up before any key is pressed, so a character without a key fails the
    // call with nothing typed, rather than half the text.
    std::vector<KeyStroke> strokes;
    for (auto c : *characters) {
        auto stroke = keyStrokeFor(c);
        if (!stroke)
            return false;
        strokes.push_back(*stroke);
    }
    for (const auto& stroke : strokes) {
        // Shift is carried only as a flag on the stroke; no separate event is sent for the
        // modifier key.
        EventFlags flags = stroke.needsShift ? eventFlag::shift : 0;
        keyDown(stroke.keyCode, flags);
        keyUp(stroke.keyCode, flags);
    }
    return true;
}

// Works in two steps: the taps are switched off together under the lock, then each gets its own
// queued notice. A tap that was already disabled is not told.
void SimEvents::disableTaps(EventType reason)
{
    std::vector<std::shared_ptr<Tap>> notified;
    {
        std::lock_guard guard(mutex);
        for (const auto& weak : chain)
            if (auto tap = weak.lock(); tap && tap->enabled) {
                tap->enabled = false;
                notified.push_back(std::move(tap));
            }
    }
    for (auto& tap : notified) {
        runtime.mainQueue().async([this, tap, reason] {
            InputEvent event;
            event.type = reason;
            event.timestamp = runtime.clock().now();
            notifyDisabled(*tap, event);
        });
    }
}

// Stamps the time when the input is made, not when it is processed, and enters at the HID location
// so that no tap is skipped for its location.
void SimEvents::sendHardware(InputEvent event)
{
    event.timestamp = runtime.clock().now();
    enterEvent(event, EventTapLocation::hid);
}

// The event is copied into the task, so later changes to the pointer or buttons do not alter one
// already queued.
void SimEvents::enterEvent(InputEvent event, EventTapLocation location)
{
    runtime.mainQueue().async([this, event, location] { processEvent(event, location); });
}

void SimEvents::processEvent(InputEvent event, EventTapLocation location)
{
    std::vector<std::shared_ptr<Tap>> taps;
    {
        std::lock_guard guard(mutex);
        // The taps are picked once, by the type the event entered with. A tap that changes the
        // type does not change which taps follow, and one created by a callback first sees the
        // next event.
        taps = chainFor(event.type, location);
    }
    for (auto& tap : taps) {
        auto passed = runTap(tap, event);
        if (!passed) {
            std::lock_guard guard(mutex);
            ++swallowed;
            return;
        }
        // Each tap gets the previous one's result, and delivery uses the final form, including a
        // changed type or location.
        event = *passed;
    }
    deliver(event);
}

// Holds the lock for the whole delivery. The mutex is recursive, so hooks may call back into
// methods here that lock it again on the same thread.
void SimEvents::deliver(const InputEvent& event)
{
    std::lock_guard guard(mutex);
    if (isMouseType(event.type))
        deliverMouse(event);
    else if (event.type == EventType::keyDown || event.type == EventType::keyUp)
        deliverKey(event);
}

void SimEvents::deliverMouse(const InputEvent& event)
{
    auto phase = phaseOf(event.type);
    // Plain moves are neither recorded nor passed to hooks.
    if (phase == Phase::move)
        return;
    auto button = buttonOf(event);
    std::shared_ptr<const WindowServer::WindowRecord> target;
    if (phase != Phase::down)
        if (auto it = capture.find(button); it != capture.end()) {
            target = it->second.lock();
            // Compares the record itself, not just the id, so a new window that reuses the id of a
            // closed one does not inherit its drags.
            if (target && windows.record(target->id) != target)
                target.reset();
            // The window that took the press is gone: its drags and release go nowhere.
            if (!target) {
                // The release ends the capture even when the window is gone. A drag leaves it in
                // place, so the rest of the gesture is dropped as well instead of reaching
                // whatever window lies underneath.
                if (phase == Phase::up)
                    capture.erase(it);
                return;
            }
        }
    // Reached by presses, and by drags or releases with no capture, which go to the window at the
    // event's location.
    if (!target)
        target = windows.recordAt(event.location);
    if (phase == Phase::down && target)
        capture[button] = target;
    if (phase == Phase::up)
        capture.erase(button);
    if (!target)
        return;
    // Recorded before activation and before any hook runs, so the log has the event even if a hook
    // closes the window.
    noteDelivery(target->id, event);

    // Only left and right presses activate. An ordinary window is raised, while the desktop is
    // only focused and so is not brought in front of other windows; other kinds change nothing.
    if (phase == Phase::down && (button == mouseButton::left || button == mouseButton::right)
        && !target->isNonActivating) {
        if (target->kind == WindowServer::WindowKind::window) {
            apps.makeFrontmost(target->pid);
            windows.raiseWindow(target->id);
        } else if (target->kind == WindowServer::WindowKind::desktop) {
            apps.makeFrontmost(target->pid);
            windows.focusWindow(target->id);
        }
    }
    if (!target->root)
        return;
    std::uint64_t visited = 0;
    // A captured drag or release can lie outside the window; the root element then stands in as
    // the element hit.
    auto& hit = target->root->frame().contains(event.location) ? target->root->deepestAt(event.location, visited)
                                                               : *target->root;
    // Keeps the hit element alive in case a hook removes it from the tree. The hooks are tried
    // from it up through its parents until one returns true, and each is given the original
    // element as well as the event.
    auto keep = hit.shared_from_this();
    for (auto node = &hit; node; node = node->parent())
        if (node->onMouse && node->onMouse(hit, event))
            break;
}

void SimEvents::deliverKey(const InputEvent& event)
{
    // A non-activating panel that is key takes the keys while its application stays in the background.
    if (auto panel = windows.keyPanelRecord(); panel && panel->root) {
        noteDelivery(panel->id, event);
        auto keep = panel->root;
        if (panel->root->onKey)
            panel->root->onKey(*panel->root, event);
        // The panel takes the key whether or not it has a hook or handles it; there is no fallback
        // to the frontmost application or to text editing.
        return;
    }
    auto pid = apps.frontmostPid();
    auto app = apps.app(pid);
    if (!app)
        return;
    auto window = windows.focusedRecord(pid);
    ElementNode* element = window ? windows.focusedElement(pid) : nullptr;
    // With no focused window or element, the application's own element gets the key. The record
    // then goes under the window id if there is one, otherwise under the bundle id.
    if (!element)
        element = apps.appElement(pid);
    noteDelivery(window ? window->id : app->bundleIdentifier.value_or(""), event);

    auto keep = element->shared_from_this();
    // The first hook to return true ends the delivery, which also prevents the default text
    // editing below.
    for (auto node = element; node; node = node->parent())
        if (node->onKey && node->onKey(*element, event))
            return;
    // Default typing acts on the press only. A hook may have declined the key and still detached
    // the element, so that is checked again here.
    if (event.type != EventType::keyDown || !element->isAttached())
        return;
    if (!isTextRole(element->role()) && !element->isSettable("AXValue"))
        return;
    // A missing value counts as empty text, while a value of another type, such as a number, is
    // left alone.
    auto value = element->attribute("AXValue");
    if (value && !std::holds_alternative<std::string>(*value))
        return;
    auto text = value ? std::get<std::string>(*value) : std::string();
    // Delete removes the last character and typing appends, so editing happens at the end of the
    // text. Return and tab are never inserted, and a key that yields no character leaves the value
    // unset.
    if (event.keyCode == keyCode::deleteKey && !(event.flags & (eventFlag::command | eventFlag::control)))
        TypedText::dropLast(text);
    else if (auto c = typedCharacter(event.keyCode, event.flags); c && *c != U'\r' && *c != U'\t')
        TypedText::append(text, *c);
    else
        return;
    element->setValue(text);
}

void SimEvents::noteDelivery(const std::string& target, const InputEvent& event)
{
    // Events with an empty name, such as key releases, are left out of the log.
    auto name = deliveryName(event);
    if (!name.empty())
        delivered[target].push_back({event, std::move(name)});
}

std::string SimEvents::deliveryName(const InputEvent& event)
{
    if (event.type == EventType::keyDown) {
        auto name = keyName(event.keyCode);
        // A key code without a name is listed by number: an unnamed code 200 becomes "key:#200".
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

std::vector<SimEvents::Delivery> SimEvents::deliveries(std::string_view target) const
{
    std::lock_guard guard(mutex);
    auto it = delivered.find(target);
    return it == delivered.end() ? std::vector<Delivery>{} : it->second;
}

// Keeps a separate read position for each target and leaves the log whole, so deliveries still
// returns everything. If three entries were taken and two more arrive, the next call returns those
// two. A target with no entries gets no position.
std::vector<SimEvents::Delivery> SimEvents::takeDeliveries(std::string_view target)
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

std::uint64_t SimEvents::swallowedCount() const
{
    std::lock_guard guard(mutex);
    return swallowed;
}

} // namespace quarrow::sim
