#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::sim {

class World;

/** What a file dialog of the simulated Mac reads from the simulated disk: a folder's entries, file URLs, and the
    paths users type. Paths are paths of the simulated Mac ("/Users/alex"), never host paths. */
namespace FolderListing {

struct Entry {
    std::string name;
    bool isFolder = false;
};

/// Whether `path` is an existing folder.
bool isFolder(const World& world, std::string_view path);
/// Whether `path` exists at all.
bool exists(const World& world, std::string_view path);

/** The entries of a folder as a file browser lists them: hidden names (a leading ".") left out, sorted by name
    without regard to case. Empty for a path that is not a readable folder. Costs one directory read. */
std::vector<Entry> entries(const World& world, std::string_view path);

/// Sorts entries as a file browser lists them: by name without regard to case, names that differ only in case by
/// their bytes.
void sortByName(std::vector<Entry>& entries);

/** The "file://" URL of an absolute path as the system writes it: every byte but the letters, digits and
    "-._~!$&'()*+,;=:@/" percent-encoded with capital hex digits; a folder's URL ends with "/". */
std::string fileURL(std::string_view path, bool isFolder);

/** The path a "file:" URL names, percent-decoded, with "." and ".." resolved and no trailing "/" (except "/");
    absent for any other URL or one whose path is not absolute. */
std::optional<std::string> pathOfFileURL(std::string_view url);

/// `name` inside `folder`.
std::string childPath(std::string_view folder, std::string_view name);

/** The absolute path a user means by `typed`: "~" or "~/..." starts at the home folder, "/..." stands as it is,
    anything else is taken inside `base`. "." and ".." are resolved and a trailing "/" dropped. Absent for empty
    text, or a relative text without a base. */
std::optional<std::string> absolutePath(const World& world, std::string_view typed, std::string_view base);

} // namespace FolderListing
} // namespace quarrow::sim
