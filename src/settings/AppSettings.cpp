/*
 * Supplies the settings' default values and turns what UserDefaults holds into typed answers. The
 * table in `mirrored` is the fallback for `isOn`, while `modifier` reads its key directly and
 * takes absent or unknown text as off. The raw strings are the stored form of a modifier, and
 * `label` gives its localized display form.
 */
#include "settings/AppSettings.h"

#include "platform/Localization.h"
#include "platform/UserDefaults.h"

namespace quarrow::AppSettings {

// Built on the first call and shared afterwards, so the reference stays valid for later callers.
// The array size has to change together with the entries.
const std::array<MirroredSetting, 16>& mirrored()
{
    static const std::array<MirroredSetting, 16> list{{
        {middleClick, true},
        {doubleClick, true},
        {modifierClick, "off"},
        {worksInFinder, true},
        {worksInDialogs, true},
        {worksOnDesktop, true},
        {showUpButton, true},
        {showFilterField, true},
        {dragToRearrange, true},
        {defaultFolderIcon, defaultFolderSymbol},
        {defaultFolderIconTint, ""},
        {defaultGroupIcon, defaultGroupSymbol},
        {defaultGroupIconTint, ""},
        {panelShortcut, ""},
        {showsOpenWindowsInDialogs, true},
        {dialogsFollowFileManager, false},
    }};
    return list;
}

bool isOn(const UserDefaults& defaults, const std::string& key)
{
    // A key missing from the table, or one whose default is not a boolean, counts as on.
    auto fallback = [&] {
        for (const auto& setting : mirrored())
            if (key == setting.key)
                if (const bool* b = setting.defaultValue.asBool())
                    return *b;
        return true;
    };
    const auto value = defaults.object(key);
    if (!value)
        return fallback();
    if (const bool* b = value->asBool())
        return *b;
    // Only 0 and 1 pass as booleans: a stored 2 under `dialogsFollowFileManager` yields that key's
    // default, false.
    if (const auto number = value->number()) {
        if (*number == 0)
            return false;
        if (*number == 1)
            return true;
    }
    return fallback();
}

std::string_view rawValue(Modifier modifier)
{
    switch (modifier) {
    case Modifier::off:
        return "off";
    case Modifier::option:
        return "option";
    case Modifier::command:
        return "command";
    case Modifier::shift:
        return "shift";
    }
    return "off";
}

// Searches through `rawValue`, so both directions share one spelling. The match is exact: "Option"
// gives nullopt.
std::optional<Modifier> modifierFromRawValue(std::string_view raw)
{
    for (Modifier m : allModifiers)
        if (rawValue(m) == raw)
            return m;
    return std::nullopt;
}

std::string label(Modifier modifier, const Localizer& localizer, const DesktopWords& words)
{
    const bool mac = words.isMac();
    switch (modifier) {
    case Modifier::off:
        return localizer.text("Off");
    case Modifier::option:
        return localizer.text(mac ? "⌥ Option" : "Alt");
    case Modifier::command:
        return localizer.text(mac ? "⌘ Command" : "Super");
    case Modifier::shift:
        return localizer.text(mac ? "⇧ Shift" : "Shift");
    }
    return localizer.text("Off");
}

Modifier modifier(const UserDefaults& defaults)
{
    const auto text = defaults.string(modifierClick);
    if (!text)
        return Modifier::off;
    return modifierFromRawValue(*text).value_or(Modifier::off);
}

bool isHeld(Modifier modifier, const ModifierKeys& keys)
{
    // Control has no modifier of its own but still counts, so Option+Control makes `held` 2 and
    // matches nothing.
    const int held = int(keys.shift) + int(keys.control) + int(keys.option) + int(keys.command);
    switch (modifier) {
    case Modifier::off:
        return false;
    case Modifier::option:
        return keys.option && held == 1;
    case Modifier::command:
        return keys.command && held == 1;
    case Modifier::shift:
        return keys.shift && held == 1;
    }
    return false;
}

} // namespace quarrow::AppSettings
