#pragma once

#include "platform/ApplicationInfo.h"

namespace quarrow {

/** The program's own identity where it runs without a bundle: the identifier, version and build number it was built
    with, as the bundle's information would give them. The system's version is not a macOS one and reads as 0.0.0.
    Any queue. */
class ProgramInfo final : public ApplicationInfo {
public:
    std::optional<std::string> bundleIdentifier() const override;
    /// "CFBundleShortVersionString" and "CFBundleVersion"; any other key is absent.
    std::optional<PlistValue> infoValue(const std::string& key) const override;
    OperatingSystemVersion operatingSystemVersion() const override { return {}; }
};

} // namespace quarrow
