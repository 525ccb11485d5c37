#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PropertyList.h"
#include "values/DesktopWords.h"

namespace quarrow {
class Localizer;
class UserDefaults;
} // namespace quarrow

/** The user's settings: their keys in the standard defaults domain, types and defaults. Nothing is cached; every
    reader asks the store when it needs a value. */
namespace quarrow::AppSettings {

// Setting keys.
inline constexpr const char* middleClick = "middleClick";
inline constexpr const char* doubleClick = "doubleClick";
inline constexpr const char* modifierClick = "modifierClick";
inline constexpr const char* worksInFinder = "worksInFinder";
inline constexpr const char* worksInDialogs = "worksInDialogs";
inline constexpr const char* worksOnDesktop = "worksOnDesktop";
inline constexpr const char* showUpButton = "showUpButton";
inline constexpr const char* showFilterField = "showFilterField";
inline constexpr const char* dragToRearrange = "dragToRearrange";
inline constexpr const char* defaultFolderIcon = "defaultFolderIcon";
inline constexpr const char* defaultFolderIconTint = "defaultFolderIconTint";
inline constexpr const char* defaultGroupIcon = "defaultGroupIcon";
inline constexpr const char* defaultGroupIconTint = "defaultGroupIconTint";
inline constexpr const char* showMenuBarIcon = "showMenuBarIcon";
inline constexpr const char* favoritesFile = "favoritesFile";
/// Whether a dialog's panel starts with the folders of the file manager's open windows.
inline constexpr const char* showsOpenWindowsInDialogs = "showsOpenWindowsInDialogs";
/// Whether an Open/Save dialog moves to the file manager's folder when the user switches to it from the file manager.
inline constexpr const char* dialogsFollowFileManager = "dialogsFollowFileManager";
/// The keyboard shortcut that opens the panel, as `KeyCombination` writes it; empty for none.
inline constexpr const char* panelShortcut = "panelShortcut";

// Working keys of the same store that no setting may reuse.
inline constexpr const char* favoriteTree = "favoriteTree";
inline constexpr const char* favoriteFolders = "favoriteFolders";
inline constexpr const char* favorites = "favorites";
inline constexpr const char* favoritesFileUnsaved = "favoritesFileUnsaved";
inline constexpr const char* starterChoiceMade = "starterChoiceMade";
inline constexpr const char* serverShares = "serverShares";
inline constexpr const char* serverIPs = "serverIPs";

/// Fallback symbols of favorites and groups that carry no icon of their own.
inline constexpr const char* defaultFolderSymbol = "folder";
inline constexpr const char* defaultGroupSymbol = "arrow.forward.folder";

/// Posted with no object when what the panel's rows look like may have changed.
inline constexpr const char* panelLooksChanged = "QuarrowPanelLooksChanged";

/// A setting that the configuration file carries, with the value written when the store has none.
struct MirroredSetting {
    const char* key;
    PlistValue defaultValue;
};

/// The settings mirrored into the configuration file, in the order the file lists them.
const std::array<MirroredSetting, 16>& mirrored();

/// Whether a Boolean setting is on: a stored Boolean, or the number 0 or 1, answers for itself; an absent key or
/// any other value reads as the setting's default among the mirrored ones (off for one that starts off), else on.
bool isOn(const UserDefaults& defaults, const std::string& key);

/// The modifier that turns a single click into a panel click.
enum class Modifier { off, option, command, shift };

/// Every modifier, in the order the settings window lists them.
inline constexpr std::array<Modifier, 4> allModifiers{
    Modifier::off, Modifier::option, Modifier::command, Modifier::shift};

std::string_view rawValue(Modifier modifier);
/// Exact match of a raw value; anything else is no modifier.
std::optional<Modifier> modifierFromRawValue(std::string_view raw);
/// The localized label, "⌥ Option" and so on; on a desktop other than the Mac, its keys' names: "Alt", "Super".
std::string label(Modifier modifier, const Localizer& localizer, const DesktopWords& words = DesktopWords::mac());

/// The stored "modifierClick"; absent, not a text or not a raw value reads as `off`.
Modifier modifier(const UserDefaults& defaults);

/// The four modifier keys that decide a modifier-click; caps lock, function and keypad flags play no part.
struct ModifierKeys {
    bool shift = false;
    bool control = false;
    bool option = false;
    bool command = false;
};

/// Whether exactly the modifier's key is held and the other three are not. Never true for `off`.
bool isHeld(Modifier modifier, const ModifierKeys& keys);

} // namespace quarrow::AppSettings
