#pragma once

#include <string_view>

/// Bundle identifiers of the applications the program recognises and drives.
namespace quarrow::bundleId {

inline constexpr std::string_view finder = "com.apple.finder";
/// Every version of Maya has an identifier that starts with this.
inline constexpr std::string_view mayaPrefix = "com.autodesk.Maya";

} // namespace quarrow::bundleId
