#pragma once

#include <memory>

#include "folders/FolderInfoContext.h"
#include "linux/LinuxDetector.h"
#include "linux/LinuxPlaces.h"
#include "navigation/PlatformStrategy.h"

namespace quarrow {

struct Platform;
class LinuxNavigator;

/** The strategy of a Linux X11 desktop: detection over the AT-SPI accessibility trees of file managers' windows, GTK
    and Qt file dialogs and the window list's desktop (`LinuxDetector::Reader`), and
    the navigator that puts a folder into their location fields or asks the file manager for a window
    (`LinuxNavigator`). Everything it needs comes from the platform's ports, which must outlive it. */
class LinuxStrategy final : public PlatformStrategy {
public:
    explicit LinuxStrategy(const Platform& platform);
    ~LinuxStrategy() override;
    LinuxStrategy(const LinuxStrategy&) = delete;
    LinuxStrategy& operator=(const LinuxStrategy&) = delete;

    Detector& detector() override { return reader; }
    /// The ports its detector and navigator read windows through.
    const Detection::Ports& detectorPorts() const { return ports; }
    Navigator& navigator() override;
    /// AirDrop, Shared and tags have no counterpart here; servers need the platform's network mounts.
    std::optional<std::string> placeUnavailableReason(const Place& place) const override;
    std::string unsavedFavoritesText(const std::string& fileName) const override;

private:
    const Localizer& localizer;
    LinuxPlaces places;
    FolderInfoContext folderInfo;
    SystemWideElement systemWide;
    Detection::Ports ports;
    LinuxDetector::Reader reader;
    std::unique_ptr<LinuxNavigator> mover;
};

} // namespace quarrow
