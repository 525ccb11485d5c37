#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "favorites/FavoriteEntry.h"

namespace quarrow {
class FavoritesStore;
class FolderInfoContext;
class UuidGenerator;
} // namespace quarrow

/** The rules of the favorites tree: paths, ids, and every edit made to it.

    An entry is named by its id and found shallow-first: every entry of a list is looked at before any group of that
    list is searched, and the groups are searched in order, so the first group whose subtree holds the id wins.
    All functions run on the main queue. */
namespace quarrow::Favorites {

/// The name of a group made by `wrapInNewGroup`; not translated.
inline constexpr const char* newGroupName = "New Group";
/// Joins the names of nested groups in `groupTitles`.
inline constexpr const char* titleSeparator = " \u203A ";

/// Where an entry sits: not in the tree, at the top level, or among the children of a group.
struct ParentGroup {
    enum class Kind { notFound, topLevel, group };
    Kind kind = Kind::notFound;
    /// The enclosing group's id; empty unless `kind` is `group`.
    std::string groupID;

    static ParentGroup notFound() { return {}; }
    static ParentGroup topLevel() { return {Kind::topLevel, {}}; }
    static ParentGroup group(std::string id) { return {Kind::group, std::move(id)}; }

    friend bool operator==(const ParentGroup&, const ParentGroup&) = default;
};

/// A group and the title it is listed under when choosing a destination.
struct GroupTitle {
    std::string id;
    std::string title;

    friend bool operator==(const GroupTitle&, const GroupTitle&) = default;
};

// Functions on values; they change nothing.

/** The one canonical text of a folder or place, used for every duplicate test. A "quarrow:" URL of a place gives
    `Place::url` of that place. Otherwise the path is taken from a URL (percent-decoded; "file://" URLs and any
    other scheme) or used as given (text that begins with "/" or does not parse as a URL), then standardized: "."
    parts dropped, ".." parts resolved, doubled separators collapsed, and a trailing "/" removed unless the path is
    "/" itself. The result is never percent-encoded. Touches no file system. */
std::string normalizedPath(std::string_view url);

/// Every folder entry, depth-first in order: an entry, then a group's children, then the next entry.
std::vector<Favorite> allFolders(const FavoriteTree& tree);

/// The entry with `id`, found shallow-first; null when the tree holds none. Valid while the tree is unchanged.
const FavoriteEntry* entry(const FavoriteTree& tree, std::string_view id);

/// Where the entry with `id` sits.
ParentGroup parentGroup(const FavoriteTree& tree, std::string_view id);

/** For a group: the ids of every group nested in it at any depth, plus its own id when `includeSelf` is set. Empty
    for a folder, a separator and an id that is not in the tree. */
std::set<std::string> groupIDs(const FavoriteTree& tree, std::string_view id, bool includeSelf);

/** Every group in pre-order with its title: its name when `prefix` is empty, else prefix + " › " + name; a group's
    title is the prefix of its own children. */
std::vector<GroupTitle> groupTitles(const std::vector<FavoriteEntry>& entries, std::string_view prefix = {});

/// The tree without any folder entry whose path is exactly `path`, at every depth. Groups and separators stay.
FavoriteTree removeFolders(FavoriteTree tree, std::string_view path);

/// What taking the entries of an imported file into a tree gives.
struct ImportMerge {
    FavoriteTree tree;
    /// The folders taken, at every depth.
    std::size_t added = 0;
    /// The imported folders whose path could be used, taken or already there.
    std::size_t usable = 0;
};

/** Takes imported entries into `base`. A folder is keyed by its canonical path: a place's URL, else the normalized
    path, a leading "~" standing for `home`; a folder whose path is neither absolute nor a place is left out, and so
    is one whose key the tree (or an earlier entry of the import) already has. Every entry taken gets a fresh id.

    Replacing: the tree is the imported entries, groups (even those left empty) and separators as they come.
    Adding: only new folders change the tree. A group's new folders go into the group of the same name in the
    matching list of the tree when it has one, else into a new group, appended when it brings any. A separator comes
    along only between a new entry and what is above it in its list. So an import that brings no new folder leaves
    `base` as it was. */
ImportMerge mergeImported(
    FavoriteTree base, FavoriteTree imported, bool replace, const std::string& home, UuidGenerator& uuids);

// Edits of a tree value. Each reports whether it found the entry; none saves.

/// Removes the entry; a group goes with all its children.
bool remove(FavoriteTree& tree, std::string_view id);

/** Inserts a separator with a fresh id below the entry, or above it when the entry is the last of a list of two or
    more. */
bool addSeparator(FavoriteTree& tree, std::string_view id, UuidGenerator& uuids);

/** Sets a folder's or group's symbol; the tint is kept only together with a symbol. A separator does not change.
 */
bool setIcon(FavoriteTree& tree, std::string_view id, const std::optional<std::string>& symbol,
    const std::optional<std::string>& tint);

/** Renames without trimming. A group keeps its name when `name` is empty. A folder loses its custom name when
    `name` is empty or exactly its default name, and stores `name` otherwise. A separator does not change. */
bool rename(FavoriteTree& tree, std::string_view id, const std::string& name, FolderInfoContext& folders);

/// Puts the entry, in its place, into a new group "New Group" with id `groupID` and no icon.
bool wrapInNewGroup(FavoriteTree& tree, std::string_view id, std::string groupID);

/// Replaces a group by its children, in order, at its position. Any other entry is found but does not change.
bool ungroup(FavoriteTree& tree, std::string_view id);

// Store-level operations: each reads the store's tree once, edits that copy, and saves only when the edit took
// effect. An id that is not in the tree, a target that is not a group, a move into the entry's own subtree and a
// duplicate folder change nothing and save nothing.

/// Whether `normalizedPath(url)` is the path of any folder entry at any depth.
bool contains(const FavoritesStore& store, std::string_view url);

/** Appends a new folder (fresh id, normalized path) to the top level, or to the end of the children of the group
    `groupID`. Absent when the folder is already there or `groupID` names no group; else the new id. */
std::optional<std::string> addFolder(FavoritesStore& store, UuidGenerator& uuids, std::string_view url,
    const std::optional<std::string>& groupID = std::nullopt);

/// Inserts a new folder directly after the entry `afterID`, in the same list. False when the folder is already
/// there or no entry has that id.
bool addFolderAfter(FavoritesStore& store, UuidGenerator& uuids, std::string_view url, std::string_view afterID);

/// Appends a new folder with the custom name `name` at the end of the top level; false when it is already there.
bool addSpecialFolder(
    FavoritesStore& store, UuidGenerator& uuids, std::string_view url, const std::optional<std::string>& name);

/** Moves an entry to position `index` of the top level (no `groupID`) or of a group's children, as a drop between
    rows: within the same list, an index past the entry's old position counts as if the entry were still there.
    The index is clamped to the list. Nothing happens when the group is the entry itself or lies inside it, or is
    not a group. Costs time linear in the size of the tree. */
void move(FavoritesStore& store, std::string_view id, const std::optional<std::string>& groupID, int index);

/// Moves an entry to the end of a group's children; nothing happens when the group is the entry itself, lies inside
/// it, or is not a group.
void moveIntoGroup(FavoritesStore& store, std::string_view id, std::string_view groupID);

/// Moves an entry out of its group into the list that holds the group, directly after it. Nothing happens for a
/// top-level entry or an id that is not in the tree.
void moveOutOfGroup(FavoritesStore& store, std::string_view id);

/// The ids of the groups that enclose the entry, outermost first; empty at the top level or when not in the tree.
std::vector<std::string> ancestorGroups(const FavoritesStore& store, std::string_view id);

} // namespace quarrow::Favorites
