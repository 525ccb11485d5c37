/*
 * Reads folders from disk for the simulated Mac and converts between its paths, typed text and
 * file URLs. Paths stay in the simulated Mac's form and go through the world's `hostPath` just
 * before the disk is touched. Disk errors surface as false or a shorter list, while text that
 * yields no path gives nullopt. Nothing is cached, so each call sees the disk as it is then.
 */
#include "sim/FolderListing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include <boost/url/encode.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/rfc/pchars.hpp>

#include "sim/World.h"

namespace quarrow::sim::FolderListing {
namespace {

namespace fs = std::filesystem;

// Folds byte by byte; the unsigned char parameter matters because `std::tolower` is undefined for
// negative values.
std::string folded(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

/// An absolute path without ".", "..", repeated or trailing slashes.
std::string normalized(const std::string& path)
{
    auto normal = fs::path(path).lexically_normal().generic_string();
    // `lexically_normal` keeps a trailing slash: "/a/./b/../c/" becomes "/a/c/", then "/a/c" here.
    // The size check preserves the root "/".
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

} // namespace

bool isFolder(const World& world, std::string_view path)
{
    std::error_code error;
    return !path.empty() && path.front() == '/' && fs::is_directory(world.hostPath(std::string(path)), error);
}

bool exists(const World& world, std::string_view path)
{
    std::error_code error;
    return !path.empty() && path.front() == '/' && fs::exists(world.hostPath(std::string(path)), error);
}

std::vector<Entry> entries(const World& world, std::string_view path)
{
    std::vector<Entry> out;
    if (!isFolder(world, path))
        return out;
    std::error_code error;
    // A failed open or step ends the loop, so the entries read so far are still sorted and
    // returned.
    for (fs::directory_iterator it(world.hostPath(std::string(path)), error), end; !error && it != end;
         it.increment(error)) {
        auto name = it->path().filename().string();
        if (name.empty() || name.front() == '.')
            continue;
        // Kept apart from `error` so that one unreadable entry is listed as a non-folder instead
        // of ending the listing.
        std::error_code kindError;
        out.push_back({name, it->is_directory(kindError)});
    }
    sortByName(out);
    return out;
}

void sortByName(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        auto fa = folded(a.name), fb = folded(b.name);
        // Names differing only in case fall back to byte order, so "b", "a", "A" always sorts as
        // "A", "a", "b".
        return fa != fb ? fa < fb : a.name < b.name;
    });
}

std::string fileURL(std::string_view path, bool isFolder)
{
    std::string full(path.empty() ? std::string_view("/") : path);
    if (full.front() != '/')
        full.insert(full.begin(), '/');
    if (isFolder && full.back() != '/')
        full += '/';
    return "file://" + boost::urls::encode(full, boost::urls::pchars + '/');
}

std::optional<std::string> pathOfFileURL(std::string_view url)
{
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || parsed->scheme() != "file")
        return std::nullopt;
    // `path()` is already percent-decoded, so "%20" arrives here as a space.
    std::string path = parsed->path();
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return normalized(path);
}

std::string childPath(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

std::optional<std::string> absolutePath(const World& world, std::string_view typed, std::string_view base)
{
    if (typed.empty())
        return std::nullopt;
    std::string full;
    // Only a bare "~" or "~/" means home; "~bob" is treated as a name under `base`.
    if (typed == "~" || typed.starts_with("~/"))
        full = world.homeFolder() + std::string(typed.substr(1));
    else if (typed.front() == '/')
        full = std::string(typed);
    else if (!base.empty())
        full = childPath(base, typed);
    else
        return std::nullopt;
    return normalized(full);
}

} // namespace quarrow::sim::FolderListing
