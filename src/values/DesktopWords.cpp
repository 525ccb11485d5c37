#include "values/DesktopWords.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/KeyCodes.h"
#include "platform/Localization.h"

namespace quarrow {

DesktopWords DesktopWords::linuxDesktop(std::string fileManager)
{
    DesktopWords words;
    words.family = Family::freedesktop;
    words.fileManager = std::move(fileManager);
    words.systemName = "Linux";
    // As the file managers name the root folder in their sidebars.
    words.rootFolder = "File System";
    words.hasUpdates = false;
    words.canResetPermissions = false;
    return words;
}

std::string DesktopWords::fileManagerNoun(const Localizer& localizer) const
{
    return fileManager.empty() ? localizer.text("your file manager") : fileManager;
}

std::string DesktopWords::fileManagerLabel(const Localizer& localizer) const
{
    return fileManager.empty() ? localizer.text("File manager") : fileManager;
}

std::string DesktopWords::shortcutLabel(const KeyCombination& combination) const
{
    const bool mac = isMac();
    struct Modifier {
        EventFlags flag;
        const char* symbol;
        const char* name;
    };
    // The Mac lists control, option, shift, command; the others Ctrl, Alt, Shift, Super.
    constexpr std::array<Modifier, 4> modifiers{{
        {eventFlag::control, "⌃", "Ctrl"},
        {eventFlag::option, "⌥", "Alt"},
        {eventFlag::shift, "⇧", "Shift"},
        {eventFlag::command, "⌘", "Super"},
    }};
    std::string label;
    for (const auto& modifier : modifiers)
        if (combination.modifiers & modifier.flag)
            label += mac ? std::string(modifier.symbol) : std::string(modifier.name) + "+";
    const std::string name(keyName(combination.key).value_or("?"));
    // Keys by their names on the keyboard: the Mac's symbols where it has them.
    constexpr std::array<std::array<const char*, 3>, 12> words{{
        {"space", "Space", "Space"},
        {"return", "↩", "Enter"},
        {"enter", "⌤", "Enter"},
        {"escape", "⎋", "Esc"},
        {"tab", "⇥", "Tab"},
        {"delete", "⌫", "Backspace"},
        {"forward-delete", "⌦", "Delete"},
        {"left", "←", "Left"},
        {"right", "→", "Right"},
        {"up", "↑", "Up"},
        {"down", "↓", "Down"},
        {"home", "↖", "Home"},
    }};
    for (const auto& word : words)
        if (name == word[0])
            return label + (mac ? word[1] : word[2]);
    // A letter in capitals, a function key as "F5", any other word capitalised ("Page-down").
    std::string key = name;
    if (!key.empty())
        key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return label + key;
}

} // namespace quarrow
