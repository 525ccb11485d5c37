#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "favorites/FavoriteEntry.h"
#include "platform/Volumes.h"
#include "values/BundleIdentifiers.h"

namespace quarrow {
class DefaultsSystem;
class FavoritesStore;
class FinderSidebar;
class KnownFolders;
class Localizer;
class SystemInfo;
class UserDefaults;
class UuidGenerator;
} // namespace quarrow

/** The favorites a new user starts with, and what Finder's sidebar offers: the starter choice made during setup and
    adding what the sidebar has that the favorites lack. Runs on the main queue. */
namespace quarrow::Favorites {

/// The sections of Finder's sidebar a user picked; an absent choice keeps the basic set.
struct SidebarSections {
    bool favorites = false;
    bool locations = false;
    bool tags = false;

    friend bool operator==(const SidebarSections&, const SidebarSections&) = default;
};

/// One section of Finder's sidebar.
enum class SidebarSection { favorites, locations, tags };

/// The defaults domain of Finder's preferences and the key of its favorite tags.
inline constexpr const char* finderDomain = bundleId::finder.data();
inline constexpr const char* favoriteTagNamesKey = "FavoriteTagNames";

/// Where Finder's sidebar is read from: its shared lists, its preferences and the mount table.
struct SidebarSources {
    const FinderSidebar& finder;
    DefaultsSystem& defaults;
    const Volumes& volumes;
};

/** The basic set: the home folder named "Home" (translated), then the system's starter folders in their order (on a
    Mac Desktop, Documents, Downloads, each left out when the system names no such folder, and "/Applications").
    Normalized paths, fresh ids, no icons. */
FavoriteTree basicSet(
    const SystemInfo& system, const KnownFolders& knownFolders, UuidGenerator& uuids, const Localizer& localizer);

/** The server names of the mounted network volumes (types "smbfs", "afpfs", "nfs", "webdav"), in mount-table
    order, each once: the mounted-from text without a leading "//", without everything up to the first "@", cut at
    the first "/" or ":", then at the first ".". Empty names are skipped. */
std::vector<std::string> serverNames(const std::vector<Mount>& mounts);

/** The URLs one section of Finder's sidebar shows, in its order. Favorites: the folder items (file URLs ending in
    "/"). Locations: the volumes at "/" or under "/Volumes/", a server place per mounted server, then the Network
    place. Tags: a tag place per non-empty name in Finder's "FavoriteTagNames". Whatever cannot be read is empty. */
std::vector<std::string> sidebarItems(SidebarSection section, const SidebarSources& sources);

/** Whether to ask a new user for the starter choice: not answered yet, and the tree is still the basic set as
    `basicSet` makes it (with `localizer`): the same folders in order, nothing else, their names as given and no
    icons. */
bool offersStarterChoice(const FavoritesStore& store, const UserDefaults& defaults, const SystemInfo& system,
    const KnownFolders& knownFolders, const Localizer& localizer);

/** Records that the choice was made and, when sections were chosen and they hold any folder, replaces the tree by
    their folders: section by section in the order favorites, locations, tags, separated by a separator, each path
    once. The tree is replaced only while it is still the basic set in every part (as for `offersStarterChoice`):
    favorites that arrived while the choice was on screen (another computer's shared file, an import), even the same
    folders under other names or icons, are never overwritten. Answers whether the tree was replaced. */
bool applyStarterChoice(FavoritesStore& store, UserDefaults& defaults, const std::optional<SidebarSections>& choice,
    const SidebarSources& sources, UuidGenerator& uuids, const SystemInfo& system, const KnownFolders& knownFolders,
    const Localizer& localizer);

/** Appends to the top level every folder of the favorites and locations sections that the tree lacks (by
    normalized path), and answers how many. Saves nothing when there are none. */
std::size_t addMissingFromSidebar(FavoritesStore& store, const SidebarSources& sources, UuidGenerator& uuids);

} // namespace quarrow::Favorites
