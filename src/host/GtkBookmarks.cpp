#include "host/GtkBookmarks.h"

#include <cstdlib>
#include <string_view>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "platform/Files.h"

namespace quarrow {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

/// The bookmark's URI: the line up to its first space, when it is a URI at all.
std::optional<boost::urls::url> uriOf(std::string_view line)
{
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
    // The URL type would write a bare "/" after an authority as "/./".
    if (path == "/")
        return "file:///";
    try {
        boost::urls::url u;
        u.set_scheme("file");
        u.set_host("");
        u.set_path(path);
        return std::string(u.buffer());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

GtkBookmarks::GtkBookmarks(const Files& files, std::string bookmarksFile, std::string fallbackFile)
    : files(files)
    , bookmarksFile(std::move(bookmarksFile))
    , fallbackFile(std::move(fallbackFile))
{
}

GtkBookmarks GtkBookmarks::forSession(const Files& files)
{
    const auto home = environment("HOME");
    auto config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/')
        config = home + "/.config";
    return GtkBookmarks(files, config + "/gtk-3.0/bookmarks", home + "/.gtk-bookmarks");
}

std::vector<std::optional<std::string>> GtkBookmarks::items(FinderList list) const
{
    std::vector<std::optional<std::string>> items;
    if (list == FinderList::favoriteVolumes) {
        items.push_back(directoryURL("/"));
        return items;
    }
    const auto& file = files.exists(bookmarksFile) ? bookmarksFile : fallbackFile;
    const auto size = files.fileSize(file);
    if (!size || *size > maxFileSize)
        return items;
    auto read = files.read(file);
    if (!read || !read.value)
        return items;
    const std::string_view text(reinterpret_cast<const char*>(read.value->data()), read.value->size());
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto line = text.substr(start, end - start);
        start = end + 1;
        auto uri = uriOf(line);
        if (!uri)
            continue;
        if (uri->scheme_id() != boost::urls::scheme::file) {
            items.emplace_back(std::string(uri->buffer()));
            continue;
        }
        const std::string path = uri->path();
        const bool isLocal = uri->encoded_host().empty() || uri->encoded_host() == "localhost";
        if (isLocal && path.starts_with('/') && path.find('\0') == std::string::npos && files.isDirectory(path))
            items.push_back(directoryURL(path));
        else
            items.emplace_back(std::nullopt);
    }
    return items;
}

} // namespace quarrow
