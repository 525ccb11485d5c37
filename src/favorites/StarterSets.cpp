/*
 * Builds favorites from the system's own folders and from Finder's sidebar, and decides when they
 * may replace or extend the stored tree. Sidebar entries start as URLs from `sidebarItems`, become
 * canonical paths through `normalizedPath`, lose their duplicates, and end as folder entries with
 * fresh ids. `isBasicSet` guards both offering and applying the starter choice by comparing the
 * store with a newly computed folder list. The functions that write build the whole tree first and
 * save it at most once.
 */
#include "favorites/StarterSets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utility>

#include <boost/url/parse.hpp>

#include "favorites/Favorites.h"
#include "favorites/FavoritesStore.h"
#include "platform/FinderSidebar.h"
#include "platform/KnownFolders.h"
#include "platform/Localization.h"
#include "platform/SystemInfo.h"
#include "platform/UserDefaults.h"
#include "platform/Uuid.h"
#include "settings/AppSettings.h"
#include "values/Place.h"

namespace quarrow::Favorites {
namespace {

struct BasicFolder {
    std::string path;
    std::optional<std::string> name;
};

// The home folder is added first and unconditionally. Callers rely on both facts: they set the
// translated name through `front()`, which needs a non-empty list with home at its head.
std::vector<BasicFolder> basicFolders(const SystemInfo& system, const KnownFolders& knownFolders)
{
    std::vector<BasicFolder> folders;
    folders.push_back({normalizedPath(system.homeDirectory()), std::nullopt});
    for (const auto& path : knownFolders.starterFolders())
        folders.push_back({normalizedPath(path), std::nullopt});
    return folders;
}

FavoriteEntry newFolder(UuidGenerator& uuids, std::string path, std::optional<std::string> name = std::nullopt)
{
    return FavoriteEntry::folder({uuids.randomUuid().text(), std::move(path), std::move(name), {}, {}});
}

/// The decoded path of a file URL; absent for anything that is not one.
std::optional<std::string> filePath(const std::string& url)
{
    // `parse_uri` requires a scheme, so a plain path such as "/Users" fails here and gives an
    // absent result.
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed)
        return std::nullopt;
    auto scheme = std::string(parsed->scheme());
    // URL schemes ignore case, so "FILE" must match too. The cast is needed because `std::tolower`
    // is undefined for negative `char` values.
    for (auto& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "file")
        return std::nullopt;
    return std::string(parsed->path());
}

/// The file URLs of a Finder list whose path passes `keep`, in the list's order.
template <class Keep> std::vector<std::string> fileURLs(const FinderSidebar& finder, FinderList list, Keep keep)
{
    std::vector<std::string> urls;
    for (const auto& item : finder.items(list)) {
        if (!item)
            continue;
        const auto path = filePath(*item);
        // The test sees the decoded path, but the URL is collected as it came; decoding happens
        // once more in `normalizedPath` when a caller needs the path.
        if (path && keep(*path))
            urls.push_back(*item);
    }
    return urls;
}

bool isStarterChoiceMade(const UserDefaults& defaults)
{
    // The raw value is read so that a boolean and a number are both understood: true or 1 means
    // made, false or 0 not. A missing value, or one that is neither, counts as not made.
    const auto value = defaults.object(AppSettings::starterChoiceMade);
    if (!value)
        return false;
    if (const bool* b = value->asBool())
        return *b;
    const auto number = value->number();
    return number && *number != 0;
}

} // namespace

FavoriteTree basicSet(
    const SystemInfo& system, const KnownFolders& knownFolders, UuidGenerator& uuids, const Localizer& localizer)
{
    FavoriteTree tree;
    auto folders = basicFolders(system, knownFolders);
    folders.front().name = localizer.text("Home");
    for (auto& folder : folders)
        tree.push_back(newFolder(uuids, std::move(folder.path), std::move(folder.name)));
    return tree;
}

std::vector<std::string> serverNames(const std::vector<Mount>& mounts)
{
    static const std::set<std::string, std::less<>> networkTypes{"smbfs", "afpfs", "nfs", "webdav"};
    std::vector<std::string> names;
    for (const auto& mount : mounts) {
        if (!networkTypes.contains(mount.type))
            continue;
        std::string_view name = mount.device;
        if (name.starts_with("//"))
            name.remove_prefix(2);
        if (const auto at = name.find('@'); at != std::string_view::npos)
            name.remove_prefix(at + 1);
        name = name.substr(0, name.find_first_of("/:"));
        name = name.substr(0, name.find('.'));
        // The linear search keeps mount-table order, which a set would lose. `name` only views the
        // mount's text, so `emplace_back` makes the copy that is returned.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.emplace_back(name);
    }
    return names;
}

std::vector<std::string> sidebarItems(SidebarSection section, const SidebarSources& sources)
{
    switch (section) {
    case SidebarSection::favorites:
        // The trailing "/" tells folders from single files in Finder's list.
        return fileURLs(
            sources.finder, FinderList::favoriteItems, [](const std::string& path) { return path.ends_with('/'); });
    case SidebarSection::locations: {
        auto urls = fileURLs(sources.finder, FinderList::favoriteVolumes,
            [](const std::string& path) { return path == "/" || path.starts_with("/Volumes/"); });
        for (const auto& name : serverNames(sources.volumes.mountTable()))
            urls.push_back(Place::server(name).url());
        // Added without a condition, so the locations list has at least this item even when no
        // volume or server is found.
        urls.push_back(Place::network().url());
        return urls;
    }
    case SidebarSection::tags: {
        std::vector<std::string> urls;
        const auto finder = sources.defaults.suite(finderDomain);
        const auto names = finder ? finder->object(favoriteTagNamesKey) : std::nullopt;
        const auto* list = names ? names->asArray() : nullptr;
        // All or nothing: a single value that is not a string leaves the section empty. This check
        // is also what lets the loop below dereference `asString()`.
        if (!list || !std::all_of(list->begin(), list->end(), [](const PlistValue& v) { return v.isString(); }))
            return urls;
        for (const auto& name : *list)
            if (!name.asString()->empty())
                urls.push_back(Place::tag(*name.asString()).url());
        return urls;
    }
    }
    return {};
}

namespace {

/** Whether the tree is exactly the basic set as it was made: the same folders in the same order at the top level,
    nothing else, and each with the basic set's name and no icon of its own. Ids are not compared. */
bool isBasicSet(
    const FavoritesStore& store, const SystemInfo& system, const KnownFolders& knownFolders, const Localizer& localizer)
{
    // The expected home name is translated now, so a tree whose home folder was named in another
    // language does not match if the text differs.
    auto basic = basicFolders(system, knownFolders);
    basic.front().name = localizer.text("Home");
    const auto tree = store.tree();
    // Equal sizes keep `tree[i]` within range below, and rule out extra or missing entries.
    if (tree.size() != basic.size())
        return false;
    for (std::size_t i = 0; i < basic.size(); ++i) {
        const auto* folder = tree[i].asFolder();
        if (!folder || folder->path != basic[i].path || folder->customName != basic[i].name || folder->symbol
            || folder->tint)
            return false;
    }
    return true;
}

} // namespace

bool offersStarterChoice(const FavoritesStore& store, const UserDefaults& defaults, const SystemInfo& system,
    const KnownFolders& knownFolders, const Localizer& localizer)
{
    return !isStarterChoiceMade(defaults) && isBasicSet(store, system, knownFolders, localizer);
}

bool applyStarterChoice(FavoritesStore& store, UserDefaults& defaults, const std::optional<SidebarSections>& choice,
    const SidebarSources& sources, UuidGenerator& uuids, const SystemInfo& system, const KnownFolders& knownFolders,
    const Localizer& localizer)
{
    // Recorded before any early return, so declining, picking sections that turn out empty, or
    // finding a changed tree also ends the asking.
    defaults.set(AppSettings::starterChoiceMade, true);
    if (!choice)
        return false;
    const std::array<std::pair<SidebarSection, bool>, 3> chosen{{
        {SidebarSection::favorites, choice->favorites},
        {SidebarSection::locations, choice->locations},
        {SidebarSection::tags, choice->tags},
    }};
    // Shared by all sections: a folder listed in both favorites and locations stays only in
    // favorites, the earlier one.
    std::set<std::string> seen;
    std::vector<std::vector<std::string>> sections;
    for (const auto& [section, isChosen] : chosen) {
        if (!isChosen)
            continue;
        std::vector<std::string> paths;
        // `insert` copies the path and reports true only for its first appearance, so moving
        // `path` afterwards leaves `seen` intact.
        for (const auto& url : sidebarItems(section, sources))
            if (auto path = normalizedPath(url); seen.insert(path).second)
                paths.push_back(std::move(path));
        // Dropping empty sections here keeps separators from ending up side by side or at either
        // end of the tree.
        if (!paths.empty())
            sections.push_back(std::move(paths));
    }
    // The store is compared only after the sidebar has been read, so the check sees the tree as it
    // is just before it is replaced.
    if (sections.empty() || !isBasicSet(store, system, knownFolders, localizer))
        return false;
    FavoriteTree tree;
    for (auto& paths : sections) {
        // A separator goes before every section but the first: sections of 2, 3 and 1 folders give
        // 6 folders and 2 separators.
        if (!tree.empty())
            tree.push_back(FavoriteEntry::separator(uuids.randomUuid().text()));
        for (auto& path : paths)
            tree.push_back(newFolder(uuids, std::move(path)));
    }
    store.save(std::move(tree));
    return true;
}

std::size_t addMissingFromSidebar(FavoritesStore& store, const SidebarSources& sources, UuidGenerator& uuids)
{
    auto tree = store.tree();
    // `allFolders` descends into groups, so a folder the user has filed in a group is not added
    // again at the top level.
    std::set<std::string> present;
    for (const auto& folder : allFolders(tree))
        present.insert(folder.path);
    std::set<std::string> seen;
    std::vector<std::string> missing;
    // Tags are left out on purpose of the section list; only these two sections feed the favorites
    // here.
    for (const auto section : {SidebarSection::favorites, SidebarSection::locations})
        for (const auto& url : sidebarItems(section, sources))
            if (auto path = normalizedPath(url); seen.insert(path).second && !present.contains(path))
                missing.push_back(std::move(path));
    if (missing.empty())
        return 0;
    for (auto& path : missing)
        tree.push_back(newFolder(uuids, std::move(path)));
    store.save(std::move(tree));
    // Moving the paths out emptied the strings, not the vector, so its size is still the number
    // added.
    return missing.size();
}

} // namespace quarrow::Favorites
