#pragma once

#include <string>
#include <string_view>

#include "context/Detection.h"

namespace quarrow {

/// How the click decision and the panel session name URLs and folders in their log lines and to the share registry.
namespace URLText {

/// The decoded path of a URL: a file URL's path without a trailing "/", the rest of a place URL, else the text.
std::string path(std::string_view url);

/// The path of the folder a click found, or "none".
std::string folder(const Detection::Result& result);

} // namespace URLText

} // namespace quarrow
