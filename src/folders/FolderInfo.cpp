/*
 * Works out how a folder or volume is presented: an icon symbol and a display name, derived from
 * the path's text, the mount table and disk descriptions. Icons are tried from the most specific
 * source to the generic "folder", and names likewise end at the last path component. The startup
 * disk's name and a local drive's kind are passed to the context as callbacks, so the context
 * decides when they are computed. No state is kept here.
 */
#include "folders/FolderInfo.h"

#include "folders/FolderInfoContext.h"
#include "platform/Localization.h"
#include "values/FileURL.h"

namespace quarrow::FolderInfo {
namespace {

constexpr std::string_view devicePrefix = "/dev/";

// The part of `path` after `folder`, as a view into `path`. Equal texts give an absent result.
// Callers end `folder` with "/", since otherwise a sibling whose name merely starts the same way
// would match.
std::optional<std::string_view> below(std::string_view path, std::string_view folder)
{
    if (path.size() <= folder.size() || path.substr(0, folder.size()) != folder)
        return std::nullopt;
    return path.substr(folder.size());
}

// Empty parts vanish, so "a//b/" gives "a" and "b". The views point into `text`, whose characters
// must outlive them.
std::vector<std::string_view> nonEmptyParts(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        auto end = text.find(separator);
        auto part = text.substr(0, end);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return parts;
}

// Only device nodes can be described: "/dev/disk3s1" is looked up as "disk3s1", while a device
// text without that prefix gives an absent result.
std::optional<DiskDescription> describe(const Volumes& volumes, std::string_view device)
{
    if (device.substr(0, devicePrefix.size()) != devicePrefix)
        return std::nullopt;
    return volumes.diskDescription(std::string(device.substr(devicePrefix.size())));
}

// Only the first mount at "/" is consulted. A missing description, a missing name and an empty
// name all lead to `unnamed`.
std::string computeStartupDiskName(const Volumes& volumes, const std::string& unnamed)
{
    for (const auto& mount : volumes.mountTable()) {
        if (mount.mountPoint != "/")
            continue;
        auto description = describe(volumes, mount.device);
        if (description && description->volumeName && !description->volumeName->empty())
            return *description->volumeName;
        break;
    }
    return unnamed;
}

} // namespace

std::string_view driveKindSymbol(DriveKind kind)
{
    switch (kind) {
    case DriveKind::builtIn:
        return "internaldrive";
    case DriveKind::external:
        return "externaldrive";
    case DriveKind::removable:
        return "sdcard";
    case DriveKind::network:
        return "externaldrive.connected.to.line.below";
    }
    return "internaldrive";
}

// `home` must come without a trailing "/", or keys such as home + "/Desktop" would hold a doubled
// slash and match no ordinary path. `std::less<>` allows lookups by `string_view` without building
// a string.
std::map<std::string, std::string, std::less<>> specialFolderSymbols(std::string_view home)
{
    const std::string h(home);
    return {
        {h, "house"},
        {h + "/Desktop", "menubar.dock.rectangle"},
        {h + "/Documents", "doc"},
        {h + "/Downloads", "arrow.down.circle"},
        {h + "/Movies", "film"},
        {h + "/Music", "music.note"},
        {h + "/Pictures", "photo"},
        {h + "/Applications", "a.square"},
        {"/Applications", "a.square"},
        {"/Applications/Utilities", "wrench.and.screwdriver"},
        {h + "/Library/Mobile Documents/com~apple~CloudDocs", "icloud"},
        {h + "/.Trash", "trash"},
    };
}

std::vector<Mount> allMounts(const Volumes& volumes)
{
    return volumes.mountTable();
}

std::vector<Mount> networkMounts(const Volumes& volumes)
{
    std::vector<Mount> result;
    for (auto& mount : volumes.mountTable())
        if (!mount.isLocal)
            result.push_back(std::move(mount));
    return result;
}

// Compares the exact text, so a folder inside a mounted volume does not count as mounted.
bool isMounted(const Volumes& volumes, std::string_view path)
{
    for (const auto& mount : volumes.mountTable())
        if (mount.mountPoint == path)
            return true;
    return false;
}

DriveKind driveKind(FolderInfoContext& context, const Mount& mount)
{
    // Decided before the callback, so a network mount never needs a disk description.
    if (!mount.isLocal)
        return DriveKind::network;
    return context.driveKind(mount.device, [&] {
        auto description = describe(context.volumes(), mount.device);
        if (!description)
            return DriveKind::builtIn;
        // Unknown values lean towards built-in: a missing `isInternal` counts as internal, a
        // missing `isRemovable` as fixed. Removable is tested last and wins, so an internal drive
        // with removable media gives `removable`.
        auto kind = description->isInternal.value_or(true) ? DriveKind::builtIn : DriveKind::external;
        if (description->isRemovable.value_or(false))
            kind = DriveKind::removable;
        return kind;
    });
}

std::optional<std::string> volumeSymbol(FolderInfoContext& context, std::string_view path)
{
    // For "/Volumes/Disk" the last slash is at index 8 and the text before it is "/Volumes", so it
    // qualifies; "/Volumes/Disk/Sub" does not. Ordinary folders thus return without the mount
    // table being read.
    auto lastSlash = FileURL::withoutTrailingSlash(path).rfind('/');
    bool isVolumeRoot = path == "/" || (lastSlash != std::string_view::npos && path.substr(0, lastSlash) == "/Volumes");
    if (!isVolumeRoot)
        return std::nullopt;
    for (const auto& mount : context.volumes().mountTable())
        if (mount.mountPoint == path)
            return std::string(driveKindSymbol(driveKind(context, mount)));
    return std::nullopt;
}

std::string folderIconSymbol(FolderInfoContext& context, std::string_view path)
{
    // Trimmed first because the table lookup and the mount-point comparison in `volumeSymbol` both
    // need the exact text.
    path = FileURL::withoutTrailingSlash(path);
    const auto& table = context.specialFolderSymbols();
    if (auto it = table.find(path); it != table.end())
        return it->second;
    return volumeSymbol(context, path).value_or("folder");
}

std::optional<std::string> cloudName(const FolderInfoContext& context, std::string_view path)
{
    const std::string library = context.home() + "/Library/";
    if (auto rest = below(path, library + "Mobile Documents/")) {
        auto parts = nonEmptyParts(*rest, '/');
        if (parts.empty())
            return std::nullopt;
        // Must come before the "Documents" rule below, which would otherwise name the Documents
        // folder inside iCloud Drive "CloudDocs". Folders within the drive get no cloud name and
        // keep their own.
        if (parts[0] == "com~apple~CloudDocs") {
            if (parts.size() == 1)
                return context.localizer().text("iCloud Drive");
            return std::nullopt;
        }
        // An app's container and its "Documents" folder both take the last piece of the
        // container's name: "iCloud~com~example~Editor" gives "Editor". Anything deeper has no
        // cloud name.
        if (parts.size() == 1 || (parts.size() == 2 && parts[1] == "Documents")) {
            auto pieces = nonEmptyParts(parts[0], '~');
            if (pieces.empty())
                return std::nullopt;
            return std::string(pieces.back());
        }
        return std::nullopt;
    }
    if (auto rest = below(path, library + "CloudStorage/")) {
        auto parts = nonEmptyParts(*rest, '/');
        if (parts.size() != 1)
            return std::nullopt;
        // Cuts the account part off: "GoogleDrive-account" gives "GoogleDrive". Without a "-",
        // `find` returns `npos` and the whole name stays.
        auto provider = parts[0].substr(0, parts[0].find('-'));
        if (provider == "GoogleDrive")
            return std::string("Google Drive");
        return std::string(provider);
    }
    return std::nullopt;
}

std::string displayName(FolderInfoContext& context, std::string_view path)
{
    auto trimmed = FileURL::withoutTrailingSlash(path);
    // The root has no last component to show, so it takes the startup disk's name.
    if (trimmed == "/")
        return context.startupDiskName(
            [&] { return computeStartupDiskName(context.volumes(), context.unnamedRootName()); });
    if (trimmed == context.home() + "/.Trash")
        return context.localizer().text("Trash");
    // Asked before the last component is used, because container folders would otherwise show
    // their raw names.
    if (auto name = cloudName(context, trimmed))
        return *name;
    // Without any "/", `rfind` gives `npos`, and adding 1 wraps to 0, so the whole text is the
    // name. If nothing remains, the path is returned as given.
    auto last = trimmed.substr(trimmed.rfind('/') + 1);
    return last.empty() ? std::string(path) : std::string(last);
}

} // namespace quarrow::FolderInfo
