/*
 * Builds the sidebar's favorites by listing place folders first and then the bookmarks file, one
 * line at a time. Places and file bookmarks are both turned into directory URLs by the same
 * helper, so the same path gives the same text and a bookmark of a listed place can be dropped by
 * comparing strings. Nothing is cached between calls.
 */
#include "host/GtkBookmarks.h"

#include <set>
#include <string_view>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "host/LocalFileURL.h"
#include "host/UserConfigFiles.h"
#include "host/XdgKnownFolders.h"
#include "platform/Files.h"

namespace quarrow {
namespace {

/// The bookmark's URI: the line up to its first space, when it is a URI at all.
std::optional<boost::urls::url> uriOf(std::string_view line)
{
    // The line reader leaves a "\r" in place, and in a line without a label it would end up in the
    // URI.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    line = line.substr(0, line.find(' '));
    auto parsed = boost::urls::parse_uri(line);
    if (!parsed)
        return std::nullopt;
    return boost::urls::url(*parsed);
}

/// The directory file URL of an absolute path, ending in "/".
std::optional<std::string> directoryURL(std::string path)
{
    if (!path.ends_with('/'))
        path += '/';
    return localFileURL(path);
}

} // namespace

GtkBookmarks::GtkBookmarks(
    const Files& files, std::string bookmarksFile, std::string fallbackFile, const XdgKnownFolders* places)
    : files(files)
    , bookmarksFile(std::move(bookmarksFile))
    , fallbackFile(std::move(fallbackFile))
    , places(places)
{
}

GtkBookmarks GtkBookmarks::forSession(const Files& files, const XdgKnownFolders& places)
{
    return GtkBookmarks(files, UserConfigFiles::configFolder() + "/gtk-3.0/bookmarks",
        UserConfigFiles::homeFolder() + "/.gtk-bookmarks", &places);
}

std::vector<std::optional<std::string>> GtkBookmarks::items(FinderList list) const
{
    std::vector<std::optional<std::string>> items;
    if (list == FinderList::favoriteVolumes) {
        items.push_back(directoryURL("/"));
        return items;
    }
    // Holds places only, so two equal bookmarks of another folder both stay in the list.
    std::set<std::string> placeURLs;
    if (places)
        for (const auto& path : places->placeFolders())
            if (auto url = directoryURL(path); url && placeURLs.insert(*url).second)
                items.push_back(std::move(url));
    // Existence alone decides: a bookmarks file that is there but empty or unreadable does not
    // lead to the fallback.
    const auto& file = files.exists(bookmarksFile) ? bookmarksFile : fallbackFile;
    const auto lines = UserConfigFiles::readLines(files, file, maxFileSize);
    if (!lines)
        return items;
    for (const auto& line : *lines) {
        auto uri = uriOf(line);
        if (!uri)
            continue;
        if (uri->scheme_id() != boost::urls::scheme::file) {
            items.emplace_back(std::string(uri->buffer()));
            continue;
        }
        const std::string path = uri->path();
        const bool isLocal = uri->encoded_host().empty() || uri->encoded_host() == "localhost";
        // The path is percent-decoded, so "%00" becomes a real NUL, which would cut the path short
        // in a system call.
        if (isLocal && path.starts_with('/') && path.find('\0') == std::string::npos && files.isDirectory(path)) {
            if (auto url = directoryURL(path); !url || !placeURLs.contains(*url))
                items.push_back(std::move(url));
        } else {
            items.emplace_back(std::nullopt);
        }
    }
    return items;
}

} // namespace quarrow
