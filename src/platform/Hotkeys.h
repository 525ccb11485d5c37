#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Events.h"

namespace quarrow {

/** A key pressed with modifiers held: what a keyboard shortcut is. Written as text, "control+option+space": the
    modifiers `control`, `option`, `shift` and `command`, in that order, each joined by "+", then the key's name as
    `keyName` gives it. */
struct KeyCombination {
    /// Of `eventFlag::control`, `option`, `shift` and `command`; nothing else.
    EventFlags modifiers = 0;
    std::uint16_t key = 0;

    /** The combination a text names; absent for anything else: no key, an unknown word, a modifier twice, a
        modifier key (or caps lock, fn) as the key, a key without modifiers but a function key's. Case and blanks
        around the words do not count. */
    static std::optional<KeyCombination> parse(std::string_view text);
    /// The text `parse` reads back to this combination.
    std::string text() const;
    /// The modifiers of `flags` that a combination may hold.
    static EventFlags modifiersOf(EventFlags flags);

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

/** System-wide keyboard shortcuts: a combination the program holds reaches the program and no application, whatever
    has the keyboard. Main queue only. */
class Hotkeys {
public:
    virtual ~Hotkeys() = default;
    /** Holds `combination` for the program, in place of what it held before: each press calls `pressed` on the main
        queue. When the system refuses (a combination it keeps for itself, one another program holds), nothing is
        held and the reason comes back in the user's words. */
    virtual std::optional<std::string> hold(KeyCombination combination, std::function<void()> pressed) = 0;
    /// Lets go of the combination held, if any.
    virtual void release() = 0;
};

} // namespace quarrow
