#pragma once

#include <optional>
#include <string>

#include "platform/PropertyList.h"

namespace quarrow {

/// The operating system's version, as the system reports it.
struct OperatingSystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

/** The program's own bundle (its identifier and the values of its information property list) and the version of the
    system it runs on. Safe to use from any queue. */
class ApplicationInfo {
public:
    virtual ~ApplicationInfo() = default;
    /// The main bundle's identifier; absent for a process without a bundle.
    virtual std::optional<std::string> bundleIdentifier() const = 0;
    /// A value of the main bundle's information property list ("CFBundleShortVersionString"...); absent when missing.
    virtual std::optional<PlistValue> infoValue(const std::string& key) const = 0;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
};

} // namespace quarrow
