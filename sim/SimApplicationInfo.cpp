/*
 * Holds the bundle values and the system version behind one mutex: readers copy a value out under
 * it and setters replace one under it, so a reader gets the value from before or after a change,
 * never half of one.
 */
#include "sim/SimApplicationInfo.h"

#include "platform/BuildSettings.h"

namespace quarrow::sim {

SimApplicationInfo::SimApplicationInfo()
    : identifier(build::bundleIdentifier)
    , info{{"CFBundleShortVersionString", PlistValue(build::version)},
          {"CFBundleVersion", PlistValue(build::buildVersion)}, {"CFBundleName", PlistValue(build::productName)}}
{
}

std::optional<std::string> SimApplicationInfo::bundleIdentifier() const
{
    std::lock_guard guard(mutex);
    return identifier;
}

std::optional<PlistValue> SimApplicationInfo::infoValue(const std::string& key) const
{
    std::lock_guard guard(mutex);
    if (auto found = info.find(key); found != info.end())
        return found->second;
    return std::nullopt;
}

OperatingSystemVersion SimApplicationInfo::operatingSystemVersion() const
{
    std::lock_guard guard(mutex);
    return system;
}

void SimApplicationInfo::setBundleIdentifier(std::optional<std::string> newIdentifier)
{
    std::lock_guard guard(mutex);
    identifier = std::move(newIdentifier);
}

void SimApplicationInfo::setInfoValue(const std::string& key, std::optional<PlistValue> value)
{
    std::lock_guard guard(mutex);
    // An absent value erases the key, so infoValue then answers nothing, just as for a key that
    // was never set. Erasing a missing key does nothing.
    if (value)
        info[key] = std::move(*value);
    else
        info.erase(key);
}

void SimApplicationInfo::setOperatingSystemVersion(OperatingSystemVersion version)
{
    std::lock_guard guard(mutex);
    system = version;
}

} // namespace quarrow::sim
