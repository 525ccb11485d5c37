#pragma once

#include <mutex>
#include <string>

#include "favorites/FavoriteEntry.h"
#include "folders/FolderInfoContext.h"
#include "platform/Localization.h"
#include "platform/Runtime.h"
#include "runtime/QueueSupport.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"

namespace quarrow::test {

// Compact builders: ids are short names, so a tree reads like its shape.

inline FavoriteEntry folder(std::string id, std::string path = {})
{
    if (path.empty())
        path = "/f/" + id;
    return FavoriteEntry::folder({std::move(id), std::move(path), std::nullopt, std::nullopt, std::nullopt});
}

inline FavoriteEntry separator(std::string id)
{
    return FavoriteEntry::separator(std::move(id));
}

inline FavoriteEntry group(std::string id, std::vector<FavoriteEntry> children = {})
{
    std::string name = "Group " + id;
    return FavoriteEntry::group({std::move(id), std::move(name), std::move(children), std::nullopt, std::nullopt});
}

/// The tree's shape: ids joined by ",", a group's children in "[...]", and every separator as "-" (their ids are
/// generated). For example "A,-,G[B,H[]],C".
inline std::string shape(const std::vector<FavoriteEntry>& list)
{
    std::string out;
    for (const auto& entry : list) {
        if (!out.empty())
            out += ',';
        if (entry.isSeparator()) {
            out += '-';
        } else if (const auto* g = entry.asGroup()) {
            out += g->id + "[" + shape(g->children) + "]";
        } else {
            out += entry.id();
        }
    }
    return out;
}

/// The entry with `id` at any depth, or null.
inline const FavoriteEntry* findEntry(const std::vector<FavoriteEntry>& list, const std::string& id)
{
    for (const auto& entry : list) {
        if (entry.id() == id)
            return &entry;
        if (const auto* g = entry.asGroup())
            if (const auto* found = findEntry(g->children, id))
                return found;
    }
    return nullptr;
}

/// Folder names for a user "ann" whose startup disk is "Ann's Disk" and whose computer is "Ann's iMac".
struct FolderNames {
    FolderNames()
    {
        volumes.addMount({"/", "/dev/disk1s1", true, "apfs"});
        volumes.addDisk("disk1s1", {true, false, "Ann's Disk"});
    }

    sim::SimSystemInfo system{"/Users/ann", "Ann's iMac"};
    sim::SimVolumes volumes;
    BaseLocalizer localizer;
    FolderInfoContext context{system, volumes, localizer, std::make_unique<MutexLock>()};
};

} // namespace quarrow::test
