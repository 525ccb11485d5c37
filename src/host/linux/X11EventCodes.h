#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <X11/X.h>

#include "platform/Events.h"

namespace quarrow {

/// The program's buttons, keys and modifier flags in X11's terms, and back.
namespace X11EventCodes {

/// The X button the middle button of the program is.
inline constexpr int middleButton = 2;

/// The modifier flags of an X modifier state.
EventFlags flagsOf(unsigned int state);
/// The X button of an event's button number: left 1, middle 2, right 3, then the buttons after the wheel's.
unsigned int xButton(std::int64_t number);
/// The keysym a key code stands for on a US keyboard; absent for keys X11 has no counterpart of.
std::optional<KeySym> keysymFor(std::uint16_t code);
/// The modifier keys of a set of flags, in the order they are pressed.
std::vector<KeySym> modifierKeys(EventFlags flags);

} // namespace X11EventCodes

} // namespace quarrow
