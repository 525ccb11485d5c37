#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Hotkeys.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace quarrow {

/** Keyboard shortcuts on an X11 display: the combination held is a passive key grab on the root window, so its press
    and its release reach the program whichever window has the keyboard, and never that window.

    The grab holds the key with its modifiers exactly: control is Ctrl, option the modifier Alt is on (Mod1 on most
    keyboards), shift Shift and command the one Super is on (Mod4). It is asked for once for each state of the lock
    keys (none, Caps Lock, Num Lock, both), so that a lit lock key does not keep the shortcut from working; Scroll Lock
    and the other modifiers do. The server gives a combination to one client only: when another holds it (a desktop's
    own shortcut, another program's), the grab is refused with BadAccess, what was taken is let go and the refusal
    says which keys, in the desktop's words ("Ctrl+Alt+Space").

    The key repeating while it is held down counts as one press. The display is read on a queue of its own, through a
    connection of its own; `pressed` runs on the main queue. */
class X11Hotkeys final : public Hotkeys {
public:
    /// Opens a connection of its own to the display named `displayName` (DISPLAY when empty); null when it cannot.
    static std::unique_ptr<X11Hotkeys> open(Runtime& runtime, LogHub& logs, const std::string& displayName = {});
    /// Lets go of the grab and closes the connection.
    ~X11Hotkeys() override;
    X11Hotkeys(const X11Hotkeys&) = delete;
    X11Hotkeys& operator=(const X11Hotkeys&) = delete;

    std::optional<std::string> hold(KeyCombination combination, std::function<void()> pressed) override;
    void release() override;

    /// How the desktop writes a combination: its modifiers as "Ctrl", "Alt", "Shift" and "Super", then the key,
    /// joined by "+" ("Ctrl+Alt+Space", "Super+F5").
    static std::string describe(const KeyCombination& combination);

    class State;

private:
    X11Hotkeys(std::shared_ptr<State> state, std::shared_ptr<Queue> reader);

    std::shared_ptr<State> state;
    std::shared_ptr<Queue> reader;
};

} // namespace quarrow
