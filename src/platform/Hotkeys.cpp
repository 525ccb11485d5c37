/*
 * Turns shortcut text such as "control+option+space" into modifier flags and a key code, and back.
 * Parsing splits at each plus sign, takes every word but the last as a modifier and looks the last
 * up among the key names. Writing walks the same modifier table, so "shift+control+g" comes back
 * as "control+shift+g".
 */
#include "platform/Hotkeys.h"

#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/KeyCodes.h"

namespace quarrow {
namespace {

/// The modifiers by their names, in the order a combination's text lists them.
constexpr std::array<std::pair<std::string_view, EventFlags>, 4> modifierNames{{
    {"control", eventFlag::control},
    {"option", eventFlag::option},
    {"shift", eventFlag::shift},
    {"command", eventFlag::command},
}};

std::string lowered(std::string_view text)
{
    std::string result;
    for (char c : text)
        result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The digit test keeps the letter "f" and the word "fn" from counting as function keys.
bool isFunctionKey(std::string_view name)
{
    return name.size() >= 2 && name.front() == 'f' && std::isdigit(static_cast<unsigned char>(name[1]));
}

} // namespace

std::optional<KeyCombination> KeyCombination::parse(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const auto plus = text.find('+', start);
        // "+" may be the key itself only where a key's name is one character long: there is none such, so every "+"
        // joins two words.
        words.push_back(lowered(trimmed(text.substr(start, plus == std::string_view::npos ? plus : plus - start))));
        // The last word is stored before the loop ends, so `words` is never empty; "control+"
        // gives "control" and an empty key word.
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    KeyCombination combination;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        bool isModifier = false;
        for (const auto& [name, flag] : modifierNames)
            if (words[i] == name) {
                if (combination.modifiers & flag)
                    return std::nullopt;
                combination.modifiers |= flag;
                isModifier = true;
            }
        if (!isModifier)
            return std::nullopt;
    }
    const auto& keyWord = words.back();
    // These keys have names too, so the lookup below would not turn them away.
    for (std::string_view held : {"command", "shift", "option", "control", "capslock", "fn"})
        if (keyWord == held)
            return std::nullopt;
    const auto code = keyCodeNamed(keyWord);
    // "f5" passes alone and "shift+g" passes, but "g" alone does not.
    if (!code || (combination.modifiers == 0 && !isFunctionKey(keyWord)))
        return std::nullopt;
    combination.key = *code;
    return combination;
}

std::string KeyCombination::text() const
{
    std::string result;
    for (const auto& [name, flag] : modifierNames)
        if (modifiers & flag)
            result += std::string(name) + "+";
    const auto name = keyName(key);
    return result + std::string(name ? *name : "?");
}

EventFlags KeyCombination::modifiersOf(EventFlags flags)
{
    // Drops caps lock, keypad and fn bits, which would upset a comparison with a parsed
    // combination.
    return flags & (eventFlag::control | eventFlag::option | eventFlag::shift | eventFlag::command);
}

} // namespace quarrow
