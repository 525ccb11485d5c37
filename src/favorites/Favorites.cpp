/*
 * Works on the favorites tree, a nested list of folders, separators and groups addressed by id.
 * Functions that take a tree edit it in place, query it or return a changed one. Those that take a
 * store fetch its tree, change that local copy and hand it back through `save` as the last step,
 * so a refused change returns early and leaves the store untouched. Lookups go through `find`, and
 * folders are compared by `normalizedPath`, which gives different spellings of one place the same
 * key. Imports run through `ImportMerger`, which shares one set of keys across all depths so that
 * a folder is taken once.
 */
#include "favorites/Favorites.h"

#include <algorithm>
#include <unordered_set>

#include <boost/url/parse.hpp>

#include "favorites/FavoritesStore.h"
#include "platform/Uuid.h"
#include "values/FileURL.h"
#include "values/Place.h"

namespace quarrow::Favorites {
namespace {

using EntryList = std::vector<FavoriteEntry>;

/// Where a found entry sits: its list, its index there, and the enclosing group (null at the top level).
template <class List> struct Found {
    // Points into the searched tree, as `parent` does, so a result holds only until a list it runs
    // through is changed.
    List* list;
    std::size_t index;
    const FavoriteGroup* parent;

    auto& entry() const { return (*list)[index]; }
};

/// Shallow-first search: the list itself, then each of its groups in order.
template <class List>
std::optional<Found<List>> find(List& list, std::string_view id, const FavoriteGroup* parent = nullptr)
{
    // This level is checked completely before any group is entered, so if two entries share an id,
    // the one in the outer list wins over one nested below it. The second loop then searches each
    // group to its bottom before going on to the next.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id() == id)
            return Found<List>{&list, i, parent};
    for (auto& entry : list)
        if (auto* group = entry.asGroup())
            if (auto found = find(group->children, id, group))
                return found;
    return std::nullopt;
}

/// An entry taken out of the tree, with its former index and its enclosing group's id (absent at the top level).
struct Taken {
    FavoriteEntry entry;
    // The index before removal; `move` needs it to correct a target position counted in the list
    // as it was.
    std::size_t index;
    std::optional<std::string> parentID;
};

/// Whether `groupID` is the group `entry` itself or a group anywhere inside it: the destinations an entry can never
/// move to. Same answer as looking `groupID` up in `groupIDs` of the entry with the include-self flag set.
bool holdsGroup(const FavoriteEntry& entry, std::string_view groupID)
{
    const auto* group = entry.asGroup();
    if (!group)
        return false;
    if (group->id == groupID)
        return true;
    for (const auto& child : group->children)
        if (holdsGroup(child, groupID))
            return true;
    return false;
}

/// Removes the entry `id` unless it is or holds the group `forbiddenGroupID`.
std::optional<Taken> take(
    EntryList& tree, std::string_view id, const std::optional<std::string_view>& forbiddenGroupID = std::nullopt)
{
    auto found = find(tree, id);
    // The check must come before the removal: a group moved into itself or into one of its
    // descendants would take its own destination out of the tree with it.
    if (!found || (forbiddenGroupID && holdsGroup(found->entry(), *forbiddenGroupID)))
        return std::nullopt;
    Taken taken{std::move(found->entry()), found->index, std::nullopt};
    // `parent` is still valid here, and the id is copied because later edits of the tree may move
    // or destroy the group.
    if (found->parent)
        taken.parentID = found->parent->id;
    found->list->erase(found->list->begin() + std::ptrdiff_t(found->index));
    return taken;
}

/// The children of the group `id`, or null when no entry has that id or it is not a group.
EntryList* childrenOf(EntryList& tree, std::string_view id)
{
    auto found = find(tree, id);
    if (!found)
        return nullptr;
    auto* group = found->entry().asGroup();
    return group ? &group->children : nullptr;
}

// Compares with the stored text exactly, at every depth, so the caller must pass a path already
// run through `normalizedPath`.
bool containsPath(const EntryList& list, std::string_view path)
{
    for (const auto& entry : list) {
        if (const auto* folder = entry.asFolder()) {
            if (folder->path == path)
                return true;
        } else if (const auto* group = entry.asGroup()) {
            if (containsPath(group->children, path))
                return true;
        }
    }
    return false;
}

// Counts folders at every depth; groups and separators themselves count for nothing.
std::size_t countFolders(const EntryList& list)
{
    std::size_t count = 0;
    for (const auto& entry : list) {
        if (entry.isFolder())
            ++count;
        else if (const auto* group = entry.asGroup())
            count += countFolders(group->children);
    }
    return count;
}

void collectFolders(const EntryList& list, std::vector<Favorite>& out)
{
    for (const auto& entry : list) {
        if (const auto* folder = entry.asFolder())
            out.push_back(*folder);
        else if (const auto* group = entry.asGroup())
            collectFolders(group->children, out);
    }
}

// Includes the groups directly in `list` as well as nested ones; `groupIDs` therefore adds the
// enclosing group's own id separately.
void collectGroupIDs(const EntryList& list, std::set<std::string>& out)
{
    for (const auto& entry : list)
        if (const auto* group = entry.asGroup()) {
            out.insert(group->id);
            collectGroupIDs(group->children, out);
        }
}

// Builds each title from those above it: a group "B" inside "A" gets "A", `titleSeparator`, "B". A
// group comes before the groups nested in it. With an empty prefix the title is the bare name,
// without a leading separator.
void collectGroupTitles(const EntryList& list, const std::string& prefix, std::vector<GroupTitle>& out)
{
    for (const auto& entry : list)
        if (const auto* group = entry.asGroup()) {
            auto title = prefix.empty() ? group->name : prefix + titleSeparator + group->name;
            out.push_back({group->id, title});
            collectGroupTitles(group->children, title, out);
        }
}

// Erases at this level first and then enters the groups that remain. A group stays even when it
// loses its last folder.
void dropFolders(EntryList& list, std::string_view path)
{
    std::erase_if(list, [&](const FavoriteEntry& entry) {
        const auto* folder = entry.asFolder();
        return folder && folder->path == path;
    });
    for (auto& entry : list)
        if (auto* group = entry.asGroup())
            dropFolders(group->children, path);
}

/// The path a URL text names: decoded from a URL with a scheme, or the text itself.
std::string pathOfURL(std::string_view url)
{
    // A text starting with "/" is already a path and is kept literally, so a "%20" in a real
    // folder name is not decoded.
    if (url.empty() || url.front() == '/')
        return std::string(url);
    if (auto parsed = boost::urls::parse_uri(url))
        return parsed->path();
    constexpr std::string_view filePrefix = "file://";
    if (url.substr(0, filePrefix.size()) == filePrefix) {
        auto rest = url.substr(filePrefix.size());
        auto slash = rest.find('/');
        return slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
    }
    return std::string(url);
}

Favorite newFavorite(UuidGenerator& uuids, std::string path)
{
    return Favorite{uuids.randomUuid().text(), std::move(path), std::nullopt, std::nullopt, std::nullopt};
}

} // namespace

// Gives the key under which folders are stored and compared. A place URL becomes the place's own
// URL text; one that names no place falls through and is treated like other URL text.
std::string normalizedPath(std::string_view url)
{
    if (Place::isPlaceURL(url))
        if (auto place = Place::fromURL(url))
            return place->url();
    return FileURL::standardizedPath(pathOfURL(url));
}

// Folders come in display order, those of a group at the group's position. Counting first lets the
// vector allocate once.
std::vector<Favorite> allFolders(const FavoriteTree& tree)
{
    std::vector<Favorite> out;
    out.reserve(countFolders(tree));
    collectFolders(tree, out);
    return out;
}

// The pointer leads into `tree` itself, so it must not outlive the tree or a change to it.
const FavoriteEntry* entry(const FavoriteTree& tree, std::string_view id)
{
    const auto found = find(tree, id);
    return found ? &found->entry() : nullptr;
}

// Keeps an unknown id apart from an entry at the top level, which has no enclosing group either.
ParentGroup parentGroup(const FavoriteTree& tree, std::string_view id)
{
    auto found = find(tree, id);
    if (!found)
        return ParentGroup::notFound();
    return found->parent ? ParentGroup::group(found->parent->id) : ParentGroup::topLevel();
}

// The set is empty both for an unknown id and for an entry that is not a group. The group's own id
// is included only with `includeSelf`.
std::set<std::string> groupIDs(const FavoriteTree& tree, std::string_view id, bool includeSelf)
{
    std::set<std::string> ids;
    auto found = find(tree, id);
    if (!found)
        return ids;
    const auto* group = found->entry().asGroup();
    if (!group)
        return ids;
    if (includeSelf)
        ids.insert(group->id);
    collectGroupIDs(group->children, ids);
    return ids;
}

std::vector<GroupTitle> groupTitles(const std::vector<FavoriteEntry>& entries, std::string_view prefix)
{
    std::vector<GroupTitle> out;
    collectGroupTitles(entries, std::string(prefix), out);
    return out;
}

FavoriteTree removeFolders(FavoriteTree tree, std::string_view path)
{
    dropFolders(tree, path);
    return tree;
}

// Removing a group removes everything inside it; `ungroup` is the way to keep the children. False
// means that no entry has the id.
bool remove(FavoriteTree& tree, std::string_view id)
{
    return take(tree, id).has_value();
}

bool addSeparator(FavoriteTree& tree, std::string_view id, UuidGenerator& uuids)
{
    auto found = find(tree, id);
    if (!found)
        return false;
    auto& list = *found->list;
    const std::size_t i = found->index;
    // The separator goes below the entry, except for the last entry of a list of two or more,
    // where it goes above so that it still divides something. In [A, B, C], A (i = 0) gives at = 1
    // and C (i = 2) gives at = 2, that is [A, B, separator, C]. A lone entry gets it below.
    const std::size_t at = i >= 1 && i == list.size() - 1 ? i : i + 1;
    list.insert(list.begin() + std::ptrdiff_t(at), FavoriteEntry::separator(uuids.randomUuid().text()));
    return true;
}

bool setIcon(FavoriteTree& tree, std::string_view id, const std::optional<std::string>& symbol,
    const std::optional<std::string>& tint)
{
    auto found = find(tree, id);
    if (!found)
        return false;
    auto apply = [&](auto& target) {
        target.symbol = symbol;
        // A tint is stored only along with a symbol; clearing the symbol clears the colour too.
        target.tint = symbol ? tint : std::nullopt;
    };
    auto& entry = found->entry();
    if (auto* folder = entry.asFolder())
        apply(*folder);
    else if (auto* group = entry.asGroup())
        apply(*group);
    // True means the id was found; a separator has no icon and stays as it is.
    return true;
}

bool rename(FavoriteTree& tree, std::string_view id, const std::string& name, FolderInfoContext& folders)
{
    auto found = find(tree, id);
    if (!found)
        return false;
    auto& entry = found->entry();
    if (auto* group = entry.asGroup()) {
        // A group has no default name to fall back on, so an empty name leaves the old one in
        // place.
        if (!name.empty())
            group->name = name;
    } else if (auto* folder = entry.asFolder()) {
        // Typing the default name counts as having no custom name, so the folder goes on following
        // its default name if that changes later.
        if (name.empty() || name == folder->defaultName(folders))
            folder->customName.reset();
        else
            folder->customName = name;
    }
    return true;
}

bool wrapInNewGroup(FavoriteTree& tree, std::string_view id, std::string groupID)
{
    auto found = find(tree, id);
    if (!found)
        return false;
    auto& entry = found->entry();
    FavoriteGroup group{std::move(groupID), newGroupName, {}, std::nullopt, std::nullopt};
    // The entry is moved into the group before its slot is overwritten with that group, so the
    // group takes exactly the entry's former position.
    group.children.push_back(std::move(entry));
    entry = FavoriteEntry::group(std::move(group));
    return true;
}

bool ungroup(FavoriteTree& tree, std::string_view id)
{
    auto found = find(tree, id);
    if (!found)
        return false;
    auto& list = *found->list;
    auto* group = found->entry().asGroup();
    if (!group)
        return true;
    // The children must be moved out first, because erasing the group destroys them. `erase`
    // returns the position where the group stood, and they go in there in their order: [X, G[a,
    // b], Y] becomes [X, a, b, Y].
    auto children = std::move(group->children);
    auto at = list.erase(list.begin() + std::ptrdiff_t(found->index));
    list.insert(at, std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
    return true;
}

bool contains(const FavoritesStore& store, std::string_view url)
{
    return containsPath(store.tree(), normalizedPath(url));
}

std::optional<std::string> addFolder(
    FavoritesStore& store, UuidGenerator& uuids, std::string_view url, const std::optional<std::string>& groupID)
{
    auto path = normalizedPath(url);
    auto tree = store.tree();
    // A folder may be in the tree only once, at whatever depth, so one already in another group is
    // refused as well. The caller gets no id either way, for a duplicate or for an unknown group.
    if (containsPath(tree, path))
        return std::nullopt;
    EntryList* target = groupID ? childrenOf(tree, *groupID) : &tree;
    if (!target)
        return std::nullopt;
    auto favorite = newFavorite(uuids, std::move(path));
    // Copied before the favorite is moved into the tree, since the id is the answer.
    auto id = favorite.id;
    target->push_back(FavoriteEntry::folder(std::move(favorite)));
    store.save(std::move(tree));
    return id;
}

bool addFolderAfter(FavoritesStore& store, UuidGenerator& uuids, std::string_view url, std::string_view afterID)
{
    auto path = normalizedPath(url);
    auto tree = store.tree();
    if (containsPath(tree, path))
        return false;
    auto found = find(tree, afterID);
    if (!found)
        return false;
    // The new folder joins the list that holds `afterID`, so it lands inside a group when that
    // entry is in one.
    auto& list = *found->list;
    list.insert(
        list.begin() + std::ptrdiff_t(found->index + 1), FavoriteEntry::folder(newFavorite(uuids, std::move(path))));
    store.save(std::move(tree));
    return true;
}

bool addSpecialFolder(
    FavoritesStore& store, UuidGenerator& uuids, std::string_view url, const std::optional<std::string>& name)
{
    auto path = normalizedPath(url);
    auto tree = store.tree();
    if (containsPath(tree, path))
        return false;
    auto favorite = newFavorite(uuids, std::move(path));
    favorite.customName = name;
    // Goes to the end of the top level; without a `name` the default name is shown.
    tree.push_back(FavoriteEntry::folder(std::move(favorite)));
    store.save(std::move(tree));
    return true;
}

// `index` counts positions in the target list as it was before the move; an absent `groupID` means
// the top level.
void move(FavoritesStore& store, std::string_view id, const std::optional<std::string>& groupID, int index)
{
    auto tree = store.tree();
    auto taken = groupID ? take(tree, id, *groupID) : take(tree, id);
    if (!taken)
        return;
    // Looked up only after `take`, because erasing an entry shifts those behind it and would leave
    // an earlier pointer wrong. If the group does not exist, the taken entry is lost only from the
    // local copy.
    EntryList* target = groupID ? childrenOf(tree, *groupID) : &tree;
    if (!target)
        return;
    const bool isSameList = taken->parentID == groupID;
    std::ptrdiff_t k = index;
    // Taking the entry out moves everything behind it up by one. Moving A to index 2 in [A, B, C]
    // leaves [B, C] and k = 1, giving [B, A, C]. The clamp then turns a negative index into the
    // start and one that is too large into the end.
    if (isSameList && std::ptrdiff_t(taken->index) < k)
        --k;
    k = std::clamp<std::ptrdiff_t>(k, 0, std::ptrdiff_t(target->size()));
    target->insert(target->begin() + k, std::move(taken->entry));
    store.save(std::move(tree));
}

void moveIntoGroup(FavoritesStore& store, std::string_view id, std::string_view groupID)
{
    auto tree = store.tree();
    auto taken = take(tree, id, groupID);
    if (!taken)
        return;
    auto* target = childrenOf(tree, groupID);
    if (!target)
        return;
    target->push_back(std::move(taken->entry));
    store.save(std::move(tree));
}

void moveOutOfGroup(FavoritesStore& store, std::string_view id)
{
    auto tree = store.tree();
    auto taken = take(tree, id);
    // An entry already at the top level has no group to leave, so nothing is saved, although it
    // was taken out of the local copy.
    if (!taken || !taken->parentID)
        return;
    auto parent = find(tree, *taken->parentID);
    if (!parent)
        return;
    auto& list = *parent->list;
    // Lands directly behind its former group, one level up: moving a out of [G[a, b], c] gives
    // [G[b], a, c].
    list.insert(list.begin() + std::ptrdiff_t(parent->index + 1), std::move(taken->entry));
    store.save(std::move(tree));
}

// Climbs from parent to parent and puts each one in front, so the outermost group comes first. The
// result is empty for an unknown id and for a top-level entry. `seen` ends the climb should a
// group id come up twice.
std::vector<std::string> ancestorGroups(const FavoritesStore& store, std::string_view id)
{
    const auto tree = store.tree();
    std::vector<std::string> ancestors;
    std::set<std::string> seen;
    auto current = parentGroup(tree, id);
    while (current.kind == ParentGroup::Kind::group && seen.insert(current.groupID).second) {
        ancestors.insert(ancestors.begin(), current.groupID);
        current = parentGroup(tree, current.groupID);
    }
    return ancestors;
}

namespace {

/// Adds the normalized path of every folder of `list`, at every depth.
void collectKeys(const EntryList& list, std::unordered_set<std::string>& keys)
{
    for (const auto& entry : list) {
        if (const auto* folder = entry.asFolder())
            keys.insert(normalizedPath(folder->path));
        else if (const auto* group = entry.asGroup())
            collectKeys(group->children, keys);
    }
}

/// Takes imported entries into a tree: folders keyed by their canonical path, each key once, fresh ids.
class ImportMerger final {
public:
    ImportMerger(const EntryList& base, std::string home, UuidGenerator& uuids)
        : home(std::move(home))
        , uuids(uuids)
    {
        collectKeys(base, keys);
    }

    /// The imported entries as they are, each with a fresh id: groups (even those left empty) and separators stay.
    EntryList replacing(EntryList entries)
    {
        EntryList kept;
        kept.reserve(entries.size());
        for (auto& entry : entries) {
            if (auto* folder = entry.asFolder()) {
                if (takeFolder(*folder))
                    kept.push_back(std::move(entry));
            } else if (auto* group = entry.asGroup()) {
                group->id = uuids.randomUuid().text();
                group->children = replacing(std::move(group->children));
                kept.push_back(std::move(entry));
            } else {
                kept.push_back(FavoriteEntry::separator(uuids.randomUuid().text()));
            }
        }
        return kept;
    }

    /** Adds the new folders of `entries` to `list`: into the group of the same name where `list` has one, else in a
        new group appended when it brings any; a separator only between a new entry and what is above it. */
    void adding(EntryList entries, EntryList& list)
    {
        bool separates = false;
        auto append = [&](FavoriteEntry entry) {
            // A separator is written only once a new entry follows it, so none ends up leading an
            // empty list, trailing, or doubled. Adding [A, separator, B] to [A, C] gives [A, C,
            // separator, B].
            if (separates && !list.empty() && !list.back().isSeparator())
                list.push_back(FavoriteEntry::separator(uuids.randomUuid().text()));
            separates = false;
            list.push_back(std::move(entry));
        };
        for (auto& entry : entries) {
            if (auto* folder = entry.asFolder()) {
                if (takeFolder(*folder))
                    append(std::move(entry));
                else if (isKnown)
                    separates = false;
            } else if (auto* group = entry.asGroup()) {
                const auto same = std::find_if(list.begin(), list.end(), [&](const FavoriteEntry& candidate) {
                    return candidate.isGroup() && candidate.asGroup()->name == group->name;
                });
                // Only groups of this same level are matched. The existing group keeps its id,
                // name and icon and just receives the new folders. Since new groups are appended
                // to `list` too, a second imported group of the same name joins the first.
                if (same != list.end()) {
                    adding(std::move(group->children), same->asGroup()->children);
                    separates = false;
                    continue;
                }
                // A change in the count of folders taken tells whether the group brought anything
                // at any depth; if not, it is dropped along with its subgroups.
                const auto before = folders;
                EntryList children;
                adding(std::move(group->children), children);
                if (folders == before)
                    continue;
                group->id = uuids.randomUuid().text();
                group->children = std::move(children);
                append(std::move(entry));
            } else {
                separates = true;
            }
        }
    }

    // Folders taken, against folders with a usable path including duplicates. Zero taken with some
    // usable means that everything was already there.
    std::size_t foldersAdded() const { return folders; }
    std::size_t foldersUsable() const { return usable; }

private:
    /// Gives a new folder its key and a fresh id; false for a folder that is unusable or already there (`isKnown`).
    bool takeFolder(Favorite& folder)
    {
        isKnown = false;
        auto key = keyOf(folder.path);
        if (!key)
            return false;
        // Counted before the duplicate check, so that an import of known folders can be told from
        // one with no usable folder.
        ++usable;
        if (!keys.insert(*key).second) {
            isKnown = true;
            return false;
        }
        folder.id = uuids.randomUuid().text();
        folder.path = std::move(*key);
        ++folders;
        return true;
    }

    // Answers the canonical key, or nothing for a path that is neither a place nor absolute once
    // "~" is expanded. With the home "/home/ann", "~/Music" becomes "/home/ann/Music"; "Music" and
    // "~bob/Music" are refused.
    std::optional<std::string> keyOf(const std::string& path) const
    {
        if (auto place = Place::fromURL(path))
            return place->url();
        std::string expanded = path;
        if (path == "~")
            expanded = home;
        else if (path.starts_with("~/"))
            expanded = home + path.substr(1);
        if (!expanded.starts_with('/'))
            return std::nullopt;
        return normalizedPath(expanded);
    }

    // Keys of the base tree plus those taken so far, shared by all levels of the recursion.
    std::unordered_set<std::string> keys;
    std::string home;
    UuidGenerator& uuids;
    std::size_t folders = 0;
    std::size_t usable = 0;
    // Set by the latest `takeFolder` call only, so it must be read right after that call.
    bool isKnown = false;
};

} // namespace

ImportMerge mergeImported(
    FavoriteTree base, FavoriteTree imported, bool replace, const std::string& home, UuidGenerator& uuids)
{
    // The base must be emptied before the merger collects its keys; otherwise imported folders
    // that the old tree also held would be dropped as duplicates.
    if (replace)
        base.clear();
    ImportMerger merger(base, home, uuids);
    if (replace)
        base = merger.replacing(std::move(imported));
    else
        merger.adding(std::move(imported), base);
    return {std::move(base), merger.foldersAdded(), merger.foldersUsable()};
}

} // namespace quarrow::Favorites
