/*
 * Supplies the home path, the special-folder table and two caches that callers fill by passing a
 * callback. The table is built once, from the trimmed home path. Both caches share one lock that
 * stays held while a callback runs, so a slow one holds up callers of either cache.
 */
#include "folders/FolderInfoContext.h"

#include <mutex>

#include "folders/FolderInfo.h"
#include "platform/Runtime.h"
#include "platform/SystemInfo.h"
#include "values/FileURL.h"

namespace quarrow {

FolderInfoContext::FolderInfoContext(const SystemInfo& system, const Volumes& volumes, const Localizer& localizer,
    std::unique_ptr<Lock> lock, std::string unnamedRoot)
    : systemInfo(system)
    , volumeTable(volumes)
    , texts(localizer)
    , homePath(system.homeDirectory())
    , lock(std::move(lock))
    , unnamedRoot(std::move(unnamedRoot))
{
    // Only the end is cut, so the trimmed length is enough to shorten the string in place.
    homePath.resize(FileURL::withoutTrailingSlash(homePath).size());
    specialSymbols = FolderInfo::specialFolderSymbols(homePath);
}

FolderInfoContext::~FolderInfoContext() = default;

FolderInfo::DriveKind FolderInfoContext::driveKind(
    const std::string& device, const std::function<FolderInfo::DriveKind()>& compute)
{
    std::lock_guard guard(*lock);
    auto it = driveKinds.find(device);
    if (it == driveKinds.end())
        it = driveKinds.emplace(device, compute()).first;
    return it->second;
}

std::string FolderInfoContext::startupDiskName(const std::function<std::string()>& compute)
{
    std::lock_guard guard(*lock);
    // The optional marks whether the name was computed, so an empty answer is kept too.
    if (!startupName)
        startupName = compute();
    return *startupName;
}

} // namespace quarrow
