/*
 * Translates between virtual key codes, key names and typed characters by scanning one constant
 * table of a US keyboard. Lookups by code share `keyWithCode`; lookups by name or by character
 * walk the table themselves and stop at the first match. Nothing but the constant table is kept,
 * so calls do not depend on each other.
 */
#include "platform/KeyCodes.h"

#include <array>
#include <cctype>

namespace quarrow {
namespace {

// One row of the table. A `plain` of 0 marks a key that types nothing, and such rows have
// `shifted` 0 too.
struct Key {
    std::uint16_t code;
    std::string_view name;
    /// What it types without and with shift; 0 for nothing.
    char plain;
    char shifted;
};

// Codes and names are each unique here, so the first match is the only one and a name from
// `keyName` leads back to its code. Single-letter names are lower case, which `keyCodeNamed`
// relies on.
constexpr std::array keys{
    Key{0, "a", 'a', 'A'},
    Key{1, "s", 's', 'S'},
    Key{2, "d", 'd', 'D'},
    Key{3, "f", 'f', 'F'},
    Key{4, "h", 'h', 'H'},
    Key{5, "g", 'g', 'G'},
    Key{6, "z", 'z', 'Z'},
    Key{7, "x", 'x', 'X'},
    Key{8, "c", 'c', 'C'},
    Key{9, "v", 'v', 'V'},
    Key{11, "b", 'b', 'B'},
    Key{12, "q", 'q', 'Q'},
    Key{13, "w", 'w', 'W'},
    Key{14, "e", 'e', 'E'},
    Key{15, "r", 'r', 'R'},
    Key{16, "y", 'y', 'Y'},
    Key{17, "t", 't', 'T'},
    Key{18, "1", '1', '!'},
    Key{19, "2", '2', '@'},
    Key{20, "3", '3', '#'},
    Key{21, "4", '4', '$'},
    Key{22, "6", '6', '^'},
    Key{23, "5", '5', '%'},
    Key{24, "=", '=', '+'},
    Key{25, "9", '9', '('},
    Key{26, "7", '7', '&'},
    Key{27, "-", '-', '_'},
    Key{28, "8", '8', '*'},
    Key{29, "0", '0', ')'},
    Key{30, "]", ']', '}'},
    Key{31, "o", 'o', 'O'},
    Key{32, "u", 'u', 'U'},
    Key{33, "[", '[', '{'},
    Key{34, "i", 'i', 'I'},
    Key{35, "p", 'p', 'P'},
    Key{36, "return", '\r', '\r'},
    Key{37, "l", 'l', 'L'},
    Key{38, "j", 'j', 'J'},
    Key{39, "'", '\'', '"'},
    Key{40, "k", 'k', 'K'},
    Key{41, ";", ';', ':'},
    Key{42, "\\", '\\', '|'},
    Key{43, ",", ',', '<'},
    Key{44, "/", '/', '?'},
    Key{45, "n", 'n', 'N'},
    Key{46, "m", 'm', 'M'},
    Key{47, ".", '.', '>'},
    Key{48, "tab", '\t', '\t'},
    Key{49, "space", ' ', ' '},
    Key{50, "`", '`', '~'},
    Key{51, "delete", 0, 0},
    Key{53, "escape", 0, 0},
    Key{54, "right-command", 0, 0},
    Key{55, "command", 0, 0},
    Key{56, "shift", 0, 0},
    Key{57, "capslock", 0, 0},
    Key{58, "option", 0, 0},
    Key{59, "control", 0, 0},
    Key{60, "right-shift", 0, 0},
    Key{61, "right-option", 0, 0},
    Key{62, "right-control", 0, 0},
    Key{63, "fn", 0, 0},
    Key{76, "enter", '\r', '\r'},
    Key{96, "f5", 0, 0},
    Key{97, "f6", 0, 0},
    Key{98, "f7", 0, 0},
    Key{99, "f3", 0, 0},
    Key{100, "f8", 0, 0},
    Key{101, "f9", 0, 0},
    Key{103, "f11", 0, 0},
    Key{109, "f10", 0, 0},
    Key{111, "f12", 0, 0},
    Key{115, "home", 0, 0},
    Key{116, "page-up", 0, 0},
    Key{117, "forward-delete", 0, 0},
    Key{118, "f4", 0, 0},
    Key{119, "end", 0, 0},
    Key{120, "f2", 0, 0},
    Key{121, "page-down", 0, 0},
    Key{122, "f1", 0, 0},
    Key{123, "left", 0, 0},
    Key{124, "right", 0, 0},
    Key{125, "down", 0, 0},
    Key{126, "up", 0, 0},
};

// Points into the constant table, so the result stays valid; null for a code without a row, such
// as 10.
const Key* keyWithCode(std::uint16_t code)
{
    for (const auto& key : keys)
        if (key.code == code)
            return &key;
    return nullptr;
}

} // namespace

std::optional<std::string_view> keyName(std::uint16_t code)
{
    if (auto key = keyWithCode(code))
        return key->name;
    return std::nullopt;
}

std::optional<std::uint16_t> keyCodeNamed(std::string_view name)
{
    std::string lowered(name);
    // Only one-character names are folded: "G" finds "g", while "Return" finds nothing.
    if (lowered.size() == 1)
        lowered[0] = char(std::tolower(static_cast<unsigned char>(lowered[0])));
    for (const auto& key : keys)
        if (key.name == lowered)
            return key.code;
    return std::nullopt;
}

std::optional<KeyStroke> keyStrokeFor(char32_t c)
{
    // The table holds ASCII alone and uses 0 for "types nothing", so neither case can name a key.
    if (c == 0 || c > 0x7F)
        return std::nullopt;
    for (const auto& key : keys) {
        if (key.code == 76)
            continue; // the main Return key types a return
        if (key.plain != 0 && char32_t(static_cast<unsigned char>(key.plain)) == c)
            return KeyStroke{key.code, false};
        // '!' matches here and gives code 18 with shift. Tab and space have the same character in
        // both columns, so the test above has already answered them without shift.
        if (key.shifted != 0 && key.shifted != key.plain && char32_t(static_cast<unsigned char>(key.shifted)) == c)
            return KeyStroke{key.code, true};
    }
    return std::nullopt;
}

std::optional<char32_t> typedCharacter(std::uint16_t code, EventFlags flags)
{
    if (flags & (eventFlag::command | eventFlag::control))
        return std::nullopt;
    auto key = keyWithCode(code);
    if (!key || key->plain == 0)
        return std::nullopt;
    // Caps lock acts on letters alone: with it on, code 0 types 'A' but code 18 still types '1'.
    // Shift and caps lock together stay upper case rather than cancel out.
    bool isLetter = std::isalpha(static_cast<unsigned char>(key->plain)) != 0;
    bool shifted = (flags & eventFlag::shift) != 0;
    if (isLetter && (flags & eventFlag::capsLock))
        shifted = true;
    return char32_t(static_cast<unsigned char>(shifted ? key->shifted : key->plain));
}

} // namespace quarrow
