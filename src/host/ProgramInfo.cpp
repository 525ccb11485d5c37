/*
 * Answers questions about the program's identity from build-time constants, wrapping the version
 * and build number as property list strings and leaving other keys absent.
 */
#include "host/ProgramInfo.h"

#include "platform/BuildSettings.h"

namespace quarrow {

std::optional<std::string> ProgramInfo::bundleIdentifier() const
{
    return build::bundleIdentifier;
}

std::optional<PlistValue> ProgramInfo::infoValue(const std::string& key) const
{
    if (key == "CFBundleShortVersionString")
        return PlistValue(std::string(build::version));
    if (key == "CFBundleVersion")
        return PlistValue(std::string(build::buildVersion));
    return std::nullopt;
}

} // namespace quarrow
