#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "panel/PanelInterface.h"
#include "platform/Lifetime.h"
#include "platform/Log.h"
#include "platform/Menus.h"

namespace quarrow {

class DefaultsSystem;
class FavoritesStore;
class FolderInfoContext;
class IconPickerPanel;
class Localizer;
class LogHub;
class PanelSession;
class Runtime;
class Screens;
class SystemInfo;
class UserDefaults;
class UuidGenerator;

/// Where the background menu's add command puts the folder: into a group, or at the end of the top level.
struct AddPlace {
    std::optional<std::string> groupID;
};

/** Editing favorites where they are used: the context menus of the panel's rows and background, the eight commands
    they send, the inline rename and the icon picker. Every command finds its entry afresh in the favorites tree,
    edits a copy and saves it (the open panel follows the store's change); an entry that is gone by then changes
    nothing.

    Main queue only. Work it schedules on the main queue does nothing once it is gone. */
class EntryCommands final {
public:
    /// The ports the commands use.
    struct Ports {
        Runtime& runtime;
        DefaultsSystem& defaults;
        Localizer& localizer;
        LogHub& logs;
        SystemInfo& system;
        /// The ids of new entries.
        UuidGenerator& uuids;
        /// Where the icon picker fits beside its row.
        Screens& screens;
    };

    /// What the commands run on. Everything referred to must outlive the commands.
    struct Dependencies {
        Ports ports;
        FolderInfoContext& folders;
        FavoritesStore& favorites;
        FolderPanelInterface& panel;
        PanelSession& session;
        IconPickerPanel& picker;
    };

    /// Connects the panel's right-clicks; shows nothing.
    explicit EntryCommands(Dependencies dependencies);
    ~EntryCommands();
    EntryCommands(const EntryCommands&) = delete;
    EntryCommands& operator=(const EntryCommands&) = delete;

    /// The add item alone: adds the folder of the clicked window into `place`'s group.
    Menu backgroundMenu(const AddPlace& place);
    /** The row menu of an entry: the add item, Rename…, Change Icon… (not for a separator), Add Separator, Add to
        Group with its groups, Move Out of Group (inside a group only) and Delete. Absent when the entry is gone. */
    std::optional<Menu> rowMenu(const std::string& entryID);
    /** The groups an entry can move into, titled with their nesting (" › "): never its own group, itself or a group
        inside it; then "New Group". */
    std::vector<MenuItem> groupsMenu(const std::string& entryID);

    /// Shows the background menu of a panel (no group: the root panel).
    void showBackgroundMenu(const std::optional<std::string>& groupID, const InputEvent& event);
    /// Shows the row menu of an entry and remembers where its row lies, for the icon picker.
    void showRowMenu(const std::string& entryID, const InputEvent& event, const FolderPanelInterface::Anchor& anchor);

    // The eight commands.

    /// Adds the clicked window's folder after the entry `after`, or into the place's group.
    void addCurrentFolder(const std::variant<std::string, AddPlace>& where);
    void renameEntry(const std::string& entryID);
    void changeIcon(const std::string& entryID);
    void addSeparator(const std::string& entryID);
    void addToGroup(const std::string& entryID, const std::string& groupID);
    void addToNewGroup(const std::string& entryID);
    void moveOutOfGroup(const std::string& entryID);
    void deleteEntry(const std::string& entryID);

    /** Opens the inline rename of an entry (opening its groups when needed). `onCancel` runs when the user cancels
        or the rename cannot be opened; never for an entry that is gone or a separator. */
    void startRename(const std::string& entryID, std::function<void()> onCancel = {});
    /// Opens the icon picker for an entry beside its row; nothing for an entry that is gone or a separator.
    void editIcon(const std::string& entryID);

private:
    MenuItem addItem(std::function<void()> action);
    /// The clicked window's folder (a directory file URL) or place URL, and its name.
    std::optional<std::pair<std::string, std::string>> currentLocation();
    void later(std::function<void()> work);
    UserDefaults& defaults() const;
    std::string localized(const char* english) const;

    Ports ports;
    FolderInfoContext& folders;
    FavoritesStore& favorites;
    FolderPanelInterface& panel;
    PanelSession& session;
    IconPickerPanel& picker;
    Log log;
    /// The last row menu's row, its panel and that panel's place in the chain.
    FolderPanelInterface::Anchor menuAnchor;
    /// What scheduled work reaches the commands through; ends first.
    Lifetime lifetime;
};

} // namespace quarrow
