/*
 * Shows server shares at their mount points by linking each point to a host folder kept per server
 * and share. `show` takes the host and path from the mount's source, has `folderOf` match them
 * against the network's servers, and puts a symbolic link at the point. `hide` removes the link
 * and leaves the folder behind it.
 */
#include "sim/ShareFolders.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <boost/url/parse.hpp>

#include "sim/SimNetwork.h"

namespace quarrow::sim {
namespace {

namespace fs = std::filesystem;

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

struct Source {
    std::string host;
    /// The path on the server, without its leading and trailing "/".
    std::string path;
};

/// The host and path of a network mount's source ("//user@host/Share", "host:/export", "https://host/dav").
std::optional<Source> sourceOf(const Mount& mount)
{
    std::string text = mount.device;
    if (mount.type == "nfs") {
        auto colon = text.find(':');
        if (colon == std::string::npos)
            return std::nullopt;
        text = "nfs://" + text.substr(0, colon) + text.substr(colon + 1);
    } else if (text.starts_with("//")) {
        text = "smb:" + text;
    }
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed || parsed->host_address().empty())
        return std::nullopt;
    // `host_address` leaves out user and port, and `path` decodes percent escapes, so "My%20Files"
    // can match a share named "My Files".
    Source source{std::string(parsed->host_address()), std::string(parsed->path())};
    while (!source.path.empty() && source.path.front() == '/')
        source.path.erase(source.path.begin());
    while (!source.path.empty() && source.path.back() == '/')
        source.path.pop_back();
    return source;
}

} // namespace

ShareFolders::ShareFolders(fs::path simulatedRoot, fs::path store, const SimNetwork& network)
    : root(std::move(simulatedRoot))
    , store(std::move(store))
    , network(network)
{
}

std::optional<fs::path> ShareFolders::folderOf(const std::string& host, const std::string& share) const
{
    auto server = network.serverFor(host);
    if (!server)
        return std::nullopt;
    // The folder is built from the network's own names, not the caller's, so a server's address
    // and its name lead to the same place.
    for (const auto& name : server->shares)
        if (lowered(name) == lowered(share))
            return store / lowered(server->name) / lowered(name);
    return std::nullopt;
}

bool ShareFolders::show(const Mount& mount) const
{
    if (mount.isLocal)
        return false;
    auto source = sourceOf(mount);
    if (!source)
        return false;
    auto folder = folderOf(source->host, source->path);
    if (!folder)
        return false;
    std::error_code error;
    auto point = hostPath(mount.mountPoint);
    // Comes first because the directory tests below follow links. Removing a link leaves its
    // target alone.
    if (fs::is_symlink(point, error)) {
        fs::remove(point, error);
    } else if (fs::exists(point, error)) {
        if (!fs::is_directory(point, error) || !fs::is_empty(point, error))
            return false;
        fs::remove(point, error);
    }
    fs::create_directories(*folder, error);
    fs::create_directories(point.parent_path(), error);
    fs::create_directory_symlink(*folder, point, error);
    return !error;
}

void ShareFolders::hide(const std::string& mountPoint) const
{
    std::error_code error;
    auto point = hostPath(mountPoint);
    // Compares the target as `show` wrote it, so links leading elsewhere stay.
    if (fs::is_symlink(point, error) && fs::read_symlink(point, error).string().starts_with(store.string()))
        fs::remove(point, error);
}

fs::path ShareFolders::hostPath(const std::string& path) const
{
    auto relative = path;
    // Joining a path that starts with "/" would discard `root` and point at the host's own
    // folders.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    return root / relative;
}

} // namespace quarrow::sim
