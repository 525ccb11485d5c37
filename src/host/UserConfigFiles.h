#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

class Files;

/** The session's small text files of desktop settings (bookmarks, the user folders). */
namespace UserConfigFiles {

/// "$HOME", empty when it is not set.
std::string homeFolder();
/// "$XDG_CONFIG_HOME" when it is an absolute path, else "$HOME/.config".
std::string configFolder();
/** The lines of the file at `path`, read through `files`, without their line ends (a "\r" before one stays):
    nothing when the file is missing, unreadable or larger than `maxSize` bytes. */
std::optional<std::vector<std::string>> readLines(const Files& files, const std::string& path, std::uint64_t maxSize);

} // namespace UserConfigFiles
} // namespace quarrow
