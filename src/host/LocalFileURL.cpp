#include "host/LocalFileURL.h"

#include <boost/url/url.hpp>

namespace quarrow {

std::optional<std::string> localFileURL(const std::string& absolutePath)
{
    // The URL type would write a bare "/" after an authority as "/./".
    if (absolutePath == "/")
        return "file:///";
    try {
        boost::urls::url url;
        url.set_scheme("file");
        url.set_host("");
        url.set_path(absolutePath);
        return std::string(url.buffer());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace quarrow
