/*
 * Keeps a mutex-guarded map from folder to optional path, filled from the home path at
 * construction, which lookups copy from and the setter overwrites.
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
    return found == folders.end() ? std::nullopt : found->second;
}

std::vector<std::string> SimKnownFolders::starterFolders() const
{
    std::vector<std::string> paths;
    // The mutex is not recursive and userFolder locks it on each call, so holding it here would
    // deadlock; withheld folders are skipped.
    for (const auto folder : {KnownFolder::desktop, KnownFolder::documents, KnownFolder::downloads})
        if (auto path = userFolder(folder))
            paths.push_back(std::move(*path));
    paths.emplace_back("/Applications");
    return paths;
}

void SimKnownFolders::setUserFolder(KnownFolder folder, std::optional<std::string> path)
{
    std::lock_guard guard(mutex);
    // Storing an absent path keeps the entry, and userFolder then returns that nullopt.
    folders[folder] = std::move(path);
}

} // namespace quarrow::sim
