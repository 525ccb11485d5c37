/*
 * Turns Finder targets and mounted volumes into the names Finder shows. A title comes from
 * folderName for a path and from locationTitle for a location; folderName tries the special cases
 * (startup disk, Trash, cloud folders, mounted volumes) before it falls back on the last path
 * component. Separately, serverNames reduces the sources of network mounts to short host names
 * without duplicates. Nothing is cached, so names follow the world's current state.
 */
#include "sim/FinderNames.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"

namespace quarrow::sim::FinderNames {
namespace {

// Used when the world has no volume name for "/".
constexpr std::string_view unnamedStartupDisk = "Macintosh HD";
constexpr std::string_view iCloudDriveContainer = "com~apple~CloudDocs";

/// The parts of a path between its "/"s, empty ones left out.
std::vector<std::string_view> partsOf(std::string_view path)
{
    std::vector<std::string_view> parts;
    // The text before each slash is kept unless empty, so "/a//b/" gives "a" and "b". The views
    // point into the caller's string, which must outlive them.
    while (!path.empty()) {
        auto slash = path.find('/');
        if (slash != 0)
            parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

/// What follows `folder` + "/" in `path`; absent when `path` is not inside `folder`.
std::optional<std::string_view> inside(std::string_view path, std::string_view folder)
{
    // The size test rejects the folder itself, with or without a final slash, and keeps the index
    // in range. The slash test stops "/Users/al" from claiming "/Users/alex/x".
    if (path.size() <= folder.size() + 1 || !path.starts_with(folder) || path[folder.size()] != '/')
        return std::nullopt;
    return path.substr(folder.size() + 1);
}

/// iCloud Drive, an application's iCloud folder, or a cloud provider's folder; absent for every other folder.
std::optional<std::string> cloudFolderName(std::string_view path, const std::string& home)
{
    if (auto rest = inside(path, home + "/Library/Mobile Documents")) {
        auto parts = partsOf(*rest);
        if (parts.empty())
            return std::nullopt;
        // Tested before the application rule, which would otherwise name this container
        // "CloudDocs". Folders deeper in iCloud Drive answer absent and so keep their own names.
        if (parts[0] == iCloudDriveContainer)
            return parts.size() == 1 ? std::optional<std::string>("iCloud Drive") : std::nullopt;
        // A container and its "Documents" folder both show the application's name; anything deeper
        // is an ordinary folder.
        bool isAppFolder = parts.size() == 1 || (parts.size() == 2 && parts[1] == "Documents");
        auto container = parts[0];
        // Trailing tildes would leave nothing after the last "~", so they go first:
        // "com~example~Notes~" gives "Notes". Without any tilde, rfind gives npos, adding 1 wraps
        // to 0, and the whole name is kept.
        while (!container.empty() && container.back() == '~')
            container.remove_suffix(1);
        if (!isAppFolder || container.empty())
            return std::nullopt;
        return std::string(container.substr(container.rfind('~') + 1));
    }
    if (auto rest = inside(path, home + "/Library/CloudStorage")) {
        auto parts = partsOf(*rest);
        if (parts.size() != 1)
            return std::nullopt;
        // Keeps what precedes the first "-", so "Acme-Work" gives "Acme"; a name without a dash
        // stays whole.
        auto provider = parts[0].substr(0, parts[0].find('-'));
        if (provider.empty())
            return std::nullopt;
        if (provider == "GoogleDrive")
            return "Google Drive";
        return std::string(provider);
    }
    return std::nullopt;
}

/// A folder's own name without the extension Finder hides on it.
std::string withoutHiddenExtension(std::string_view name)
{
    // At most one extension is removed, and a name that is nothing but the extension stays as it
    // is.
    for (std::string_view extension : {".app", ".localized"})
        if (name.size() > extension.size() && name.ends_with(extension))
            return std::string(name.substr(0, name.size() - extension.size()));
    return std::string(name);
}

/// The server a mount's source names; absent for a source that names none (a disk, a RAM disk...).
std::optional<std::string_view> serverOf(std::string_view source)
{
    std::string_view rest;
    // Three forms are recognised: a scheme followed by "://", a leading "//", and "host:/path".
    // Checking the characters before "://" keeps a path that merely contains it from passing as a
    // scheme.
    auto schemeEnd = source.find("://");
    if (schemeEnd != std::string_view::npos && schemeEnd > 0
        && std::all_of(source.begin(), source.begin() + std::ptrdiff_t(schemeEnd),
            [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        rest = source.substr(schemeEnd + 3);
    else if (source.starts_with("//"))
        rest = source.substr(2);
    else if (auto colon = source.find(":/"); colon != std::string_view::npos && colon > 0 && source.front() != '/')
        return source.substr(0, colon);
    else
        return std::nullopt;
    // The share path is cut off before the search for "@", so an "@" in a folder name is not
    // mistaken for the end of the user name. "//guest@nas:445/share" is reduced to
    // "guest@nas:445", then "nas:445", then "nas".
    auto host = rest.substr(0, rest.find('/'));
    if (auto at = host.rfind('@'); at != std::string_view::npos)
        host.remove_prefix(at + 1);
    // A bracketed IPv6 address contains colons, so it must be taken up to its "]" before the port
    // is cut at the first colon.
    if (host.starts_with('[')) {
        auto close = host.find(']');
        return close == std::string_view::npos ? std::nullopt : std::optional(host.substr(0, close + 1));
    }
    host = host.substr(0, host.find(':'));
    return host.empty() ? std::nullopt : std::optional(host);
}

/// How the sidebar names a server: a host name up to its first ".", an IP address whole.
std::string serverName(std::string_view host)
{
    // Cutting a numeric address at its first dot would leave only its first number; "nas.local"
    // becomes "nas".
    bool isAddress = host.starts_with('[')
        || std::all_of(host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) || c == '.'; });
    return std::string(isAddress ? host : host.substr(0, host.find('.')));
}

} // namespace

std::string folderName(World& world, std::string_view path)
{
    // The comparisons below expect no final slash; "/" itself is kept.
    if (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path == "/")
        return world.volumes().volumeName("/").value_or(std::string(unnamedStartupDisk));
    auto home = world.homeFolder();
    if (path == home + "/.Trash")
        return "Trash";
    if (auto cloud = cloudFolderName(path, home))
        return *cloud;
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Reached for an empty path or one that still ends in a slash, which is then shown unchanged.
    if (name.empty())
        return std::string(path);
    // Only direct children of "/Volumes" are looked up as volumes; one without a volume name falls
    // through to its folder name.
    if (slash != std::string_view::npos && path.substr(0, slash) == "/Volumes")
        if (auto volume = world.volumes().volumeName(path))
            return *volume;
    return withoutHiddenExtension(name);
}

std::string locationTitle(World& world, const Location& location)
{
    switch (location.kind) {
    case Location::Kind::computer:
        return world.systemInfo().computerName().value_or("Computer");
    case Location::Kind::network:
        return "Network";
    case Location::Kind::recents:
        return "Recents";
    case Location::Kind::shared:
        return "Shared";
    case Location::Kind::airDrop:
        return "AirDrop";
    case Location::Kind::server:
    case Location::Kind::tag:
        return location.name;
    }
    return location.name;
}

std::string title(World& world, const FinderTarget& target)
{
    if (const auto* path = std::get_if<std::string>(&target))
        return folderName(world, *path);
    return locationTitle(world, std::get<Location>(target));
}

std::vector<std::string> serverNames(const std::vector<Mount>& mounts)
{
    std::vector<std::string> names;
    for (const auto& mount : mounts) {
        auto host = mount.isLocal ? std::nullopt : serverOf(mount.device);
        if (!host)
            continue;
        auto name = serverName(*host);
        // A host that starts with a dot shortens to an empty name and is skipped. Two shares of
        // one server give one entry, at the place of the first mount.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace quarrow::sim::FinderNames
