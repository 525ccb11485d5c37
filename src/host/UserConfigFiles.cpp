/*
 * Finds the session's home and settings folders from the environment and reads small text files
 * into lines, with a size limit set by the caller.
 */
#include "host/UserConfigFiles.h"

#include <cstdlib>
#include <string_view>

#include "platform/Files.h"

namespace quarrow::UserConfigFiles {

std::string homeFolder()
{
    const char* value = std::getenv("HOME");
    return value ? value : "";
}

std::string configFolder()
{
    const char* value = std::getenv("XDG_CONFIG_HOME");
    if (value && value[0] == '/')
        return value;
    return homeFolder() + "/.config";
}

std::optional<std::vector<std::string>> readLines(const Files& files, const std::string& path, std::uint64_t maxSize)
{
    // The size is asked first, so an oversized file is refused without loading it.
    const auto size = files.fileSize(path);
    if (!size || *size > maxSize)
        return std::nullopt;
    auto read = files.read(path);
    if (!read || !read.value)
        return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(read.value->data()), read.value->size());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // A last line without a line end still counts: "a\nb" and "a\nb\n" both give "a" and "b".
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace quarrow::UserConfigFiles
