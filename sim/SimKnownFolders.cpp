/*
 * Keeps one optional path per folder in a map, filled from the home path at construction and read
 * or replaced under a mutex.
 */
#include "sim/SimKnownFolders.h"

namespace quarrow::sim {

SimKnownFolders::SimKnownFolders(std::string home)
{
    folders = {
        {KnownFolder::desktop, home + "/Desktop"},
        {KnownFolder::documents, home + "/Documents"},
        {KnownFolder::downloads, home + "/Downloads"},
        {KnownFolder::movies, home + "/Movies"},
        {KnownFolder::music, home + "/Music"},
        {KnownFolder::pictures, home + "/Pictures"},
    };
}

std::optional<std::string> SimKnownFolders::userFolder(KnownFolder folder) const
{
    std::lock_guard guard(mutex);
    const auto found = folders.find(folder);
    // The mapped value is itself optional, so a folder set to absent reads as `nullopt`, just like
    // a missing entry.
    return found == folders.end() ? std::nullopt : found->second;
}

void SimKnownFolders::setUserFolder(KnownFolder folder, std::optional<std::string> path)
{
    std::lock_guard guard(mutex);
    folders[folder] = std::move(path);
}

} // namespace quarrow::sim
