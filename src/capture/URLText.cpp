#include "capture/URLText.h"

#include "values/FileURL.h"

namespace quarrow::URLText {

std::string path(std::string_view url)
{
    if (auto path = FileURL::path(url))
        return std::string(FileURL::withoutTrailingSlash(*path));
    // Cuts at the first colon only: "a:b:c" gives "b:c".
    if (auto colon = url.find(':'); colon != std::string_view::npos)
        return std::string(url.substr(colon + 1));
    return std::string(url);
}

std::string folder(const Detection::Result& result)
{
    return result.folder ? path(*result.folder) : std::string("none");
}

} // namespace quarrow::URLText
