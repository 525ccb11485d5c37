#include "navigation/Navigator.h"

#include "values/FileURL.h"

namespace quarrow::Navigation {

namespace {

/// The text two folders compare by: the standardized path without its trailing "/", or the text itself.
std::string comparable(std::string_view url)
{
    auto path = FileURL::path(url);
    if (!path)
        return std::string(url);
    return FileURL::standardizedPath(*path);
}

} // namespace

bool isSameFolder(std::string_view a, std::string_view b)
{
    return comparable(a) == comparable(b);
}

} // namespace quarrow::Navigation
