/*
 * Builds the context menus of the favorites panel and carries out what their items ask for. A
 * right-click reaches showBackgroundMenu or showRowMenu, which hand a finished menu to the panel
 * session; a picked item then calls a command with the entry's id. Commands read the store when
 * they run instead of keeping a tree between calls. Rename and icon editing start from the main
 * queue, and their results come back through callbacks. The icon picker is placed by the anchor
 * that the last row menu stored.
 */
#include "capture/EntryCommands.h"

#include <utility>
#include <vector>

#include "capture/PanelSession.h"
#include "favorites/Favorites.h"
#include "favorites/FavoritesStore.h"
#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "panel/IconPickerPanel.h"
#include "platform/BuildSettings.h"
#include "platform/Localization.h"
#include "platform/Runtime.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "values/FileURL.h"
#include "values/Place.h"

namespace quarrow {

namespace {

/// `pattern` with its "%@" replaced by `name`.
std::string filledIn(std::string pattern, const std::string& name)
{
    // Only the first slot is filled, and the inserted name is not searched again, so a folder
    // named "%@" does no harm. With the name Docs, "Add “%@”" becomes "Add “Docs”"; a pattern
    // without a slot comes back unchanged.
    if (const auto slot = pattern.find("%@"); slot != std::string::npos)
        pattern.replace(slot, 2, name);
    return pattern;
}

/// Leading and trailing white space and line breaks removed.
std::string trimmed(const std::string& text)
{
    constexpr const char* space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // Both positions are inclusive, hence the + 1: for "  Docs " they are 2 and 5, giving a length
    // of 4. Blank text has already returned above, so the second search always finds a character.
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

/// One trailing "/" removed, except from "/" itself.
std::string withoutTrailingSlash(std::string path)
{
    // The size test leaves "/" and the empty string alone; "/Users/" becomes "/Users", while
    // "/a//" loses just one slash and becomes "/a/".
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

EntryCommands::EntryCommands(Dependencies dependencies)
    : ports(dependencies.ports)
    , folders(dependencies.folders)
    , favorites(dependencies.favorites)
    , panel(dependencies.panel)
    , session(dependencies.session)
    , picker(dependencies.picker)
    , log(ports.logs, build::bundleIdentifier, "Router")
{
    panel.onBackgroundMenu
        = lifetime.guard([this](const std::optional<std::string>& groupID, const InputEvent& event,
                             const FolderPanelInterface::Anchor&) { showBackgroundMenu(groupID, event); });
    panel.onContextMenu
        = lifetime.guard([this](const std::string& entryID, const InputEvent& event,
                             const FolderPanelInterface::Anchor& anchor) { showRowMenu(entryID, event, anchor); });
}

EntryCommands::~EntryCommands()
{
    // The lifetime ends before anything else is torn down, so queued work, menu actions and picker
    // callbacks that still refer to this object do nothing from here on. The picker's handlers
    // stay set and depend on this.
    lifetime.end();
    panel.onBackgroundMenu = nullptr;
    panel.onContextMenu = nullptr;
}

UserDefaults& EntryCommands::defaults() const
{
    return ports.defaults.standard();
}

std::string EntryCommands::localized(const char* english) const
{
    return ports.localizer.text(english);
}

void EntryCommands::later(std::function<void()> work)
{
    ports.runtime.mainQueue().async(lifetime.guard(std::move(work)));
}

// MARK: Menus

std::optional<std::pair<std::string, std::string>> EntryCommands::currentLocation()
{
    const auto& target = session.target();
    if (!target)
        return std::nullopt;
    if (target->folder)
        if (const auto path = FileURL::path(*target->folder))
            return std::pair{*target->folder, FolderInfo::displayName(folders, *path)};
    if (target->place)
        return std::pair{target->place->url(), target->place->title(ports.system, ports.localizer)};
    return std::nullopt;
}

MenuItem EntryCommands::addItem(std::function<void()> action)
{
    auto item = MenuItem::command(localized("Add Current Folder"), std::move(action));
    // Disabled is the starting state, kept when the window has no location or the location is
    // already a favorite; only the last branch enables the item.
    item.isEnabled = false;
    const auto location = currentLocation();
    if (!location)
        return item;
    const auto& [url, name] = *location;
    if (Favorites::contains(favorites, url)) {
        item.title = filledIn(localized("“%@” Is Already Added"), name);
    } else {
        item.title = filledIn(localized("Add “%@”"), name);
        item.isEnabled = true;
    }
    return item;
}

Menu EntryCommands::backgroundMenu(const AddPlace& place)
{
    return Menu{{addItem(lifetime.guard([this, place] { addCurrentFolder(place); }))}};
}

std::optional<Menu> EntryCommands::rowMenu(const std::string& entryID)
{
    const auto tree = favorites.tree();
    const auto* entry = Favorites::entry(tree, entryID);
    if (!entry)
        return std::nullopt;
    // The helper lives only during this call and may refer to entryID; the action it makes runs
    // later and takes its own copy.
    auto command = [this, &entryID](const char* title, void (EntryCommands::*run)(const std::string&)) {
        return MenuItem::command(localized(title), lifetime.guard([this, entryID, run] { (this->*run)(entryID); }));
    };
    Menu menu;
    menu.items.push_back(addItem(lifetime.guard([this, entryID] { addCurrentFolder(entryID); })));
    menu.items.push_back(MenuItem::separator());
    if (!entry->isSeparator()) {
        menu.items.push_back(command("Rename…", &EntryCommands::renameEntry));
        menu.items.push_back(command("Change Icon…", &EntryCommands::changeIcon));
    }
    menu.items.push_back(command("Add Separator", &EntryCommands::addSeparator));
    MenuItem groups;
    groups.title = localized("Add to Group");
    groups.submenu = groupsMenu(entryID);
    menu.items.push_back(std::move(groups));
    if (Favorites::parentGroup(tree, entryID).kind == Favorites::ParentGroup::Kind::group)
        menu.items.push_back(command("Move Out of Group", &EntryCommands::moveOutOfGroup));
    menu.items.push_back(MenuItem::separator());
    menu.items.push_back(command("Delete", &EntryCommands::deleteEntry));
    return menu;
}

std::vector<MenuItem> EntryCommands::groupsMenu(const std::string& entryID)
{
    const auto tree = favorites.tree();
    const auto parent = Favorites::parentGroup(tree, entryID);
    // Moving a group into itself or into one nested inside it would cut it off from the tree, so
    // those ids are left out.
    const auto excluded = Favorites::groupIDs(tree, entryID, true);
    std::vector<MenuItem> items;
    for (const auto& group : Favorites::groupTitles(tree)) {
        if ((parent.kind == Favorites::ParentGroup::Kind::group && group.id == parent.groupID)
            || excluded.contains(group.id))
            continue;
        items.push_back(MenuItem::command(
            group.title, lifetime.guard([this, entryID, groupID = group.id] { addToGroup(entryID, groupID); })));
    }
    if (!items.empty())
        items.push_back(MenuItem::separator());
    items.push_back(
        MenuItem::command(localized("New Group"), lifetime.guard([this, entryID] { addToNewGroup(entryID); })));
    return items;
}

void EntryCommands::showBackgroundMenu(const std::optional<std::string>& groupID, const InputEvent& event)
{
    session.showMenu(backgroundMenu(AddPlace{groupID}), event);
}

void EntryCommands::showRowMenu(
    const std::string& entryID, const InputEvent& event, const FolderPanelInterface::Anchor& anchor)
{
    auto menu = rowMenu(entryID);
    if (!menu)
        return;
    // Stored only when there is a menu to show; editIcon reads it later for the picker's position
    // and for closing submenus.
    menuAnchor = anchor;
    session.showMenu(std::move(*menu), event);
}

// MARK: Commands

void EntryCommands::addCurrentFolder(const std::variant<std::string, AddPlace>& where)
{
    // The location is read again when the item is picked, so what is added is the session's target
    // at that moment, not the one the title was made from.
    const auto location = currentLocation();
    if (!location)
        return;
    const auto& url = location->first;
    bool isAdded = false;
    if (const auto* after = std::get_if<std::string>(&where))
        isAdded = Favorites::addFolderAfter(favorites, ports.uuids, url, *after);
    else
        isAdded = Favorites::addFolder(favorites, ports.uuids, url, std::get<AddPlace>(where).groupID).has_value();
    if (isAdded)
        log.notice("Added favorite %{private}s", Favorites::normalizedPath(url));
}

void EntryCommands::deleteEntry(const std::string& entryID)
{
    auto tree = favorites.tree();
    Favorites::remove(tree, entryID);
    favorites.save(std::move(tree));
    log.notice("Removed favorites entry %{public}s", entryID);
}

void EntryCommands::addSeparator(const std::string& entryID)
{
    auto tree = favorites.tree();
    Favorites::addSeparator(tree, entryID, ports.uuids);
    favorites.save(std::move(tree));
}

void EntryCommands::changeIcon(const std::string& entryID)
{
    later([this, entryID] { editIcon(entryID); });
}

void EntryCommands::renameEntry(const std::string& entryID)
{
    later([this, entryID] { startRename(entryID); });
}

void EntryCommands::addToNewGroup(const std::string& entryID)
{
    // The id is made up front because the queued work below needs it to find the group again after
    // the save.
    const auto groupID = ports.uuids.randomUuid().text();
    auto tree = favorites.tree();
    // A failed wrap returns before saving, so the store keeps its tree and no rename is started.
    if (!Favorites::wrapInNewGroup(tree, entryID, groupID))
        return;
    favorites.save(std::move(tree));
    later([this, groupID] {
        // A filter could hide the new group's row, so it is cleared and the rows are reloaded
        // before the rename looks for that row.
        if (!panel.filterText().empty()) {
            panel.setFilterText({});
            panel.reload();
        }
        panel.openGroups(Favorites::ancestorGroups(favorites, groupID));
        // Cancelling the name undoes the command by dissolving the new group. The tree is read
        // again because other changes may have been saved while the user typed.
        startRename(groupID, lifetime.guard([this, groupID] {
            auto tree = favorites.tree();
            Favorites::ungroup(tree, groupID);
            favorites.save(std::move(tree));
        }));
    });
}

void EntryCommands::addToGroup(const std::string& entryID, const std::string& groupID)
{
    Favorites::moveIntoGroup(favorites, entryID, groupID);
}

void EntryCommands::moveOutOfGroup(const std::string& entryID)
{
    Favorites::moveOutOfGroup(favorites, entryID);
}

// MARK: Renaming

void EntryCommands::startRename(const std::string& entryID, std::function<void()> onCancel)
{
    const auto tree = favorites.tree();
    const auto* entry = Favorites::entry(tree, entryID);
    if (!entry || entry->isSeparator())
        return;
    std::string text;
    std::string placeholder;
    if (const auto* group = entry->asGroup()) {
        text = group->name;
        placeholder = localized("Group name");
    } else {
        const auto& folder = *entry->asFolder();
        text = folder.displayName(folders);
        placeholder = folder.defaultName(folders);
    }
    // The panel may call this after the method has returned, so it holds copies and checks the
    // lifetime itself before using this object.
    auto onDone = [this, watched = lifetime.watch(), entryID, text, onCancel](std::optional<std::string> typed) {
        if (!watched.lock())
            return;
        // No value means the user cancelled; an empty string is an answer and goes on to the
        // rename. The cancel work is queued, so it does not edit the tree from inside the panel's
        // own callback.
        if (!typed) {
            if (onCancel)
                later(onCancel);
            return;
        }
        auto tree = favorites.tree();
        // Input of nothing but spaces is passed on as an empty name.
        Favorites::rename(tree, entryID, trimmed(*typed), folders);
        favorites.save(std::move(tree));
        log.notice("Renamed %{private}s → %{private}s", text, *typed);
    };
    // If this first attempt fails, the groups around the entry are opened and the same callback is
    // offered once more, which is why it is copied and not moved. When that fails too, onCancel
    // runs at once instead of being queued.
    if (panel.beginRename(entryID, text, placeholder, onDone))
        return;
    panel.openGroups(Favorites::ancestorGroups(favorites, entryID));
    if (panel.beginRename(entryID, text, placeholder, onDone))
        return;
    if (onCancel)
        onCancel();
}

// MARK: The icon picker

void EntryCommands::editIcon(const std::string& entryID)
{
    const auto tree = favorites.tree();
    const auto* entry = Favorites::entry(tree, entryID);
    if (!entry || entry->isSeparator())
        return;

    std::optional<std::string> currentSymbol;
    std::optional<std::string> currentTint;
    // Just one of these two is filled below: the style where the user's defaults decide the
    // standard icon, the image for places, special folders and volumes, which bring their own
    // symbol.
    std::optional<IconStyle> standardStyle;
    std::string standardImage;
    if (const auto* group = entry->asGroup()) {
        currentSymbol = group->symbol;
        currentTint = group->tint;
        standardStyle
            = IconStyle::fromDefaults(defaults(), "defaultGroupIcon", "defaultGroupIconTint", "arrow.forward.folder");
    } else {
        const auto& folder = *entry->asFolder();
        currentSymbol = folder.symbol;
        currentTint = folder.tint;
        const auto path = withoutTrailingSlash(folder.path);
        // Text that looks like a place URL but yields no place falls through to the folder tests.
        if (const auto place = Place::isPlaceURL(folder.path) ? Place::fromURL(folder.path) : std::nullopt) {
            standardImage = place->symbol(ports.system);
        } else if (FolderInfo::specialFolderSymbols(folders.home()).contains(path)
            || FolderInfo::volumeSymbol(folders, path)) {
            standardImage = FolderInfo::folderIconSymbol(folders, path);
        } else {
            standardStyle = IconStyle::fromDefaults(defaults(), "defaultFolderIcon", "defaultFolderIconTint", "folder");
        }
    }

    // The picker serves one entry after another, so its handlers are replaced on each opening to
    // bind the present one. This handler saves a choice but does not close the picker; closing
    // goes through onClose.
    picker.onChoose = lifetime.guard(
        [this, entryID](const std::optional<std::string>& symbol, const std::optional<std::string>& tint) {
            auto tree = favorites.tree();
            Favorites::setIcon(tree, entryID, symbol, tint);
            favorites.save(std::move(tree));
        });
    picker.onClose = lifetime.guard([this] {
        session.hideIconPicker();
        panel.restoreFocus();
    });
    panel.closeSubmenus(menuAnchor.panel);
    panel.setIconPickerOpen(true);

    // The contents come first, then the grid, then the measuring: the placement needs the size of
    // the picker as it will be shown.
    picker.symbol = currentSymbol;
    picker.tint = currentTint;
    if (standardStyle)
        picker.standard = {standardStyle->symbol, tintColor(standardStyle->tint), standardStyle->symbol};
    else
        picker.standard = {standardImage, std::nullopt, "folder.fill"};
    picker.clearSearch();
    picker.rebuildGrid();
    const auto size = picker.fittingSize();
    const auto origin
        = IconPickerPanel::placement(size, menuAnchor.rowFrame, menuAnchor.panelFrame, ports.screens.screens());
    picker.show({origin, size});
}

} // namespace quarrow
