#pragma once

#include <string>
#include <vector>

#include "sim/Location.h"

namespace quarrow::sim {

class World;

/// One row of a sidebar: the text it shows and where it leads.
struct SidebarItem {
    std::string title;
    FinderTarget target;
};

/// A section of a sidebar: a header row ("Favorites", "Locations", "Tags"...) and its rows.
struct SidebarSection {
    std::string header;
    std::vector<SidebarItem> items;
};

/** Finder's sidebar, which Finder windows and file dialogs share, as the world's lists say now: Favorites (the
    favorite items that are file URLs), Locations (the favorite volumes that are the startup disk or lie under
    "/Volumes", a row per connected server, then Network) and Tags (Finder's "FavoriteTagNames", empty names left
    out), in that order, empty sections left out. Folders are titled by `FinderNames::folderName`, servers by
    `FinderNames::serverNames`. Take the world's lock around it. */
std::vector<SidebarSection> finderSidebarSections(World& world);

} // namespace quarrow::sim
