#pragma once

#include <memory>

#include "app/PlatformStrategy.h"
#include "folders/FolderInfoContext.h"

namespace quarrow {

struct Platform;
class LinuxNavigator;

/** The strategy of a Linux X11 desktop: detection over the AT-SPI accessibility trees of Thunar windows and GTK 3 file
    choosers (`LinuxDetector`), and the navigator that types a folder into their location entries
    (`LinuxNavigator`). Everything it needs comes from the platform's ports, which must outlive it. */
class LinuxStrategy final : public PlatformStrategy {
public:
    explicit LinuxStrategy(const Platform& platform);
    ~LinuxStrategy() override;
    LinuxStrategy(const LinuxStrategy&) = delete;
    LinuxStrategy& operator=(const LinuxStrategy&) = delete;

    const ContextDetector::Ports& detector() const override { return ports; }
    Navigator& navigator() override;

    /// What a click at a screen point landed on (see `LinuxDetector::detect`).
    ContextDetector::Result detect(Point point) const;

private:
    FolderInfoContext folderInfo;
    ContextDetector::SystemWideElement systemWide;
    ContextDetector::Ports ports;
    std::unique_ptr<LinuxNavigator> mover;
};

} // namespace quarrow
