/*
 * Works out the name shown for a folder entry, reads the id out of whichever kind an entry holds,
 * and compares groups.
 */
#include "favorites/FavoriteEntry.h"

#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "values/Place.h"

namespace quarrow {

std::string Favorite::defaultName(FolderInfoContext& folders) const
{
    if (Place::isPlaceURL(path))
        if (auto place = Place::fromURL(path))
            return place->title(folders.system(), folders.localizer());
    return FolderInfo::displayName(folders, path);
}

std::string Favorite::displayName(FolderInfoContext& folders) const
{
    return customName ? *customName : defaultName(folders);
}

bool operator==(const FavoriteGroup& a, const FavoriteGroup& b)
{
    // Compared field by field, so a field added to `FavoriteGroup` must be added here too, or
    // groups differing in it count as equal.
    return a.id == b.id && a.name == b.name && a.children == b.children && a.symbol == b.symbol && a.tint == b.tint;
}

const std::string& FavoriteEntry::id() const
{
    return std::visit([](const auto& entry) -> const std::string& { return entry.id; }, value);
}

} // namespace quarrow
