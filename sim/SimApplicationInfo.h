#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ApplicationInfo.h"

namespace quarrow::sim {

/** The program's bundle as the simulated Mac reads it, and the simulated system's version. A fresh one has the
    build's bundle identifier, "CFBundleShortVersionString" the build's version, "CFBundleVersion" its build number,
    "CFBundleName" the product's name, and the system at version 26.2.0. Safe to use from any queue. */
class SimApplicationInfo final : public ApplicationInfo {
public:
    SimApplicationInfo();

    std::optional<std::string> bundleIdentifier() const override;
    std::optional<PlistValue> infoValue(const std::string& key) const override;
    OperatingSystemVersion operatingSystemVersion() const override;

    // Control surface.
    /// Absent: a process without a bundle identifier.
    void setBundleIdentifier(std::optional<std::string> identifier);
    /// Sets a value of the information property list; absent removes it.
    void setInfoValue(const std::string& key, std::optional<PlistValue> value);
    void setOperatingSystemVersion(OperatingSystemVersion version);

private:
    mutable std::mutex mutex;
    std::optional<std::string> identifier;
    std::map<std::string, PlistValue> info;
    OperatingSystemVersion system{26, 2, 0};
};

} // namespace quarrow::sim
