#pragma once

#include <optional>
#include <string>
#include <string_view>

/** File URLs as the platform writes them ("file:///Users/alex/My%20Files/") and the paths they name. Pure text
    functions; they touch no file system and run on any queue. */
namespace quarrow::FileURL {

/** The percent-encoded "file://" URL of an absolute path; `isDirectory` makes it end with "/" (a directory URL).
    The empty path gives the root folder's URL. */
std::string fromPath(std::string_view path, bool isDirectory);

/** The percent-decoded path of a file URL, as the platform's URL path reads (without a trailing "/" except for
    the root itself): the scheme is "file" (in any case) and the host is empty or "localhost". Absent for any other
    text, and for a decoded path that holds a NUL character. */
std::optional<std::string> path(std::string_view url);

/// Whether the text is a file URL that `path` accepts.
bool isFileURL(std::string_view url);

/** The URL with its last path component removed, as a directory URL ("file:///a/b/c" and "file:///a/b/c/" both
    give "file:///a/b/"). The root stays the root. Absent for text that is not an absolute URL with a path. */
std::optional<std::string> parent(std::string_view url);

/** The path with "." parts and empty parts dropped and ".." parts resolved (".." stops at the root of an absolute
    path). "/" stays "/"; the result has no trailing "/". */
std::string standardizedPath(std::string_view path);

/// The path without its trailing "/"s; "/" and "" stay as they are. A view into `path`.
std::string_view withoutTrailingSlash(std::string_view path);

} // namespace quarrow::FileURL
