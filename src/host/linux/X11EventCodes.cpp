/*
 * Translates between X11's input numbers and the program's own, keeping no state, so calls need no
 * order. The event reader turns X modifier masks into flags on the way in; the poster turns
 * buttons, key codes and flags into X buttons and keysyms on the way out.
 */
#include "host/linux/X11EventCodes.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/KeyCodes.h"

namespace quarrow::X11EventCodes {

EventFlags flagsOf(unsigned int state)
{
    EventFlags flags = 0;
    if (state & ShiftMask)
        flags |= eventFlag::shift;
    if (state & LockMask)
        flags |= eventFlag::capsLock;
    if (state & ControlMask)
        flags |= eventFlag::control;
    // Alt is taken to sit on Mod1 and Super on Mod4, the customary layout; other bits, such as
    // Mod2, are dropped.
    if (state & Mod1Mask)
        flags |= eventFlag::option;
    if (state & Mod4Mask)
        flags |= eventFlag::command;
    return flags;
}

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
        // X uses buttons 4 to 7 for scrolling, so 3 becomes 8 and 4 becomes 9; lower unmatched
        // numbers, negatives included, are raised to 3 and also give 8.
        return static_cast<unsigned int>(std::max<std::int64_t>(number, 3) + 5);
    }
}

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
    // Printable ASCII characters equal their keysyms. This also catches a plain "f" before the
    // function-key test.
    if (name->size() == 1 && (*name)[0] >= 0x20 && (*name)[0] < 0x7F)
        return static_cast<KeySym>((*name)[0]);
    if (name->size() >= 2 && (*name)[0] == 'f') {
        const int n = std::atoi(std::string(name->substr(1)).c_str());
        // "f5" gives XK_F1 + 4, which is XK_F5; a suffix that is not a number parses as 0 and is
        // rejected.
        if (n >= 1 && n <= 12)
            return static_cast<KeySym>(XK_F1 + n - 1);
    }
    return std::nullopt;
}

std::vector<KeySym> modifierKeys(EventFlags flags)
{
    // The poster presses these in list order and releases them in reverse; caps lock in the flags
    // adds no key.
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

} // namespace quarrow::X11EventCodes
