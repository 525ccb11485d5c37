#pragma once

#include <optional>
#include <string>

namespace quarrow {

/** The file URL of an absolute local path, every byte that is not allowed as itself percent-encoded: "file:///" then
    the path, as desktop services (file managers, bookmarks files) exchange them. Absent for a path the URL type
    refuses. */
std::optional<std::string> localFileURL(const std::string& absolutePath);

} // namespace quarrow
