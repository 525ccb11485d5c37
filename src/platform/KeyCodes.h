#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Events.h"

namespace quarrow {

/// Virtual key codes of the keys the program types or watches (positions on an ANSI keyboard).
namespace keyCode {
inline constexpr std::uint16_t a = 0;
inline constexpr std::uint16_t c = 8;
inline constexpr std::uint16_t d = 2;
inline constexpr std::uint16_t f = 3;
inline constexpr std::uint16_t g = 5;
inline constexpr std::uint16_t k = 40;
inline constexpr std::uint16_t r = 15;
inline constexpr std::uint16_t s = 1;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteKey = 51;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t slash = 44;
inline constexpr std::uint16_t keypadEnter = 76;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;
} // namespace keyCode

/** The name of a key: its character for letters, digits and punctuation ("g", "7", "/"), else a word ("return",
    "escape", "tab", "space", "delete", "forward-delete", "left", "up", "home", "page-down", "f5", "enter" for the
    keypad's Enter, "command", "shift", "option", "control", "capslock", "fn"). Absent for a code without a name. */
std::optional<std::string_view> keyName(std::uint16_t code);

/// The key code of a name given by `keyName`; letters in either case.
std::optional<std::uint16_t> keyCodeNamed(std::string_view name);

/// The key that types a character on a US keyboard, and whether shift is needed.
struct KeyStroke {
    std::uint16_t keyCode = 0;
    bool needsShift = false;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

/// The key stroke that types `c` (printable ASCII, and return and tab); absent for anything else.
std::optional<KeyStroke> keyStrokeFor(char32_t c);

/** The character a key types on a US keyboard with these flags (shift and caps lock count); absent for keys that
    type nothing and for any press with command or control held. */
std::optional<char32_t> typedCharacter(std::uint16_t code, EventFlags flags);

} // namespace quarrow
