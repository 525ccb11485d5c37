/*
 * Builds the sidebar's sections afresh on each call from the world's current state. Favourites and
 * volumes pass through one helper that turns list items into folder paths; servers come from the
 * mount table and tags from Finder's defaults.
 */
#include "sim/SidebarSections.h"

#include "sim/FinderNames.h"
#include "sim/FolderListing.h"
#include "sim/SimFinderSidebar.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"
#include "storage/DefaultsStore.h"

namespace quarrow::sim {
namespace {

constexpr const char* finderDomain = "com.apple.finder";
constexpr const char* tagNamesKey = "FavoriteTagNames";

/// The folders of a sidebar list's items that are file URLs and pass `keeps`, in the list's order.
template <class Keeps> std::vector<std::string> folders(World& world, FinderList list, Keeps keeps)
{
    std::vector<std::string> out;
    // Items without a value or a file path are skipped, and `keeps` sees only real paths.
    for (const auto& item : world.finderSidebar().items(list))
        if (auto path = item ? FolderListing::pathOfFileURL(*item) : std::nullopt; path && keeps(*path))
            out.push_back(std::move(*path));
    return out;
}

} // namespace

std::vector<SidebarSection> finderSidebarSections(World& world)
{
    SidebarSection favorites{"Favorites", {}}, locations{"Locations", {}}, tags{"Tags", {}};
    // Braces evaluate left to right, so the title is read from `path` before it is moved away.
    for (auto& path : folders(world, FinderList::favoriteItems, [](const std::string&) { return true; }))
        favorites.items.push_back({FinderNames::folderName(world, path), std::move(path)});
    // "/Volumes/Work" passes; "/Volumes" itself and "/Users/alex" do not.
    auto isVolume = [](const std::string& path) { return path == "/" || path.starts_with("/Volumes/"); };
    for (auto& path : folders(world, FinderList::favoriteVolumes, isVolume))
        locations.items.push_back({FinderNames::folderName(world, path), std::move(path)});
    for (const auto& name : FinderNames::serverNames(world.volumes().mountTable()))
        locations.items.push_back({name, Location::server(name)});
    // Added unconditionally, so Locations is never empty.
    locations.items.push_back({FinderNames::locationTitle(world, Location::network()), Location::network()});
    // A missing or non-array value leaves Tags empty, and entries that are not text are skipped.
    if (auto names = world.defaultsStore().object(finderDomain, tagNamesKey); names && names->asArray())
        for (const auto& name : *names->asArray())
            if (name.asString() && !name.asString()->empty())
                tags.items.push_back({*name.asString(), Location::tag(*name.asString())});

    std::vector<SidebarSection> sections;
    // Pointers let the sections be moved out, as elements of a braced list are const.
    for (auto* section : {&favorites, &locations, &tags})
        if (!section->items.empty())
            sections.push_back(std::move(*section));
    return sections;
}

} // namespace quarrow::sim
