#pragma once

#include <memory>

#include "folders/FolderInfoContext.h"
#include "linux/LinuxDetector.h"
#include "linux/LinuxPlaces.h"
#include "navigation/PlatformStrategy.h"

namespace quarrow {

class Accessibility;
class EventTaps;
class FileManagerService;
class LinuxNavigator;
class LogHub;
class NetworkMounts;
class Runtime;
class SystemInfo;
class Volumes;
class WindowActions;
class WindowList;
class Workspace;
struct Platform;

/** The strategy of a Linux X11 desktop: detection over the AT-SPI accessibility trees of file managers' windows, GTK
    and Qt file dialogs and the window list's desktop (`LinuxDetector::Reader`), and
    the navigator that puts a folder into their location fields or asks the file manager for a window
    (`LinuxNavigator`). Everything it needs comes from its ports, which must outlive it. */
class LinuxStrategy final : public PlatformStrategy {
public:
    /// The ports the strategy uses.
    struct Ports {
        Runtime& runtime;
        Localizer& localizer;
        LogHub& logs;
        SystemInfo& system;
        Volumes& volumes;
        Accessibility& accessibility;
        Workspace& workspace;
        /// Where the navigator posts its keystrokes.
        EventTaps& eventTaps;
        /// The windows on screen, where the desktop is found.
        WindowList& windowList;
        /// Null: no server can be reached, and no server place shown.
        NetworkMounts* networkMounts = nullptr;
        /// Null: no file manager is asked for a window.
        FileManagerService* fileManager = nullptr;
        /// Null: no application is asked to show a folder in its window.
        WindowActions* windowActions = nullptr;
    };
    /// The strategy's ports out of the bundle an assembler was given.
    static Ports portsOf(const Platform& platform);

    /// `fileManagerName`: what the desktop's file manager for folders is called; empty when it is not known.
    explicit LinuxStrategy(Ports ports, std::string fileManagerName = {});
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
    /// Linux's words, the file manager by the name it was given.
    const DesktopWords& words() const override { return linuxWords; }

private:
    const Localizer& localizer;
    DesktopWords linuxWords;
    LinuxPlaces places;
    FolderInfoContext folderInfo;
    SystemWideElement systemWide;
    Detection::Ports ports;
    LinuxDetector::Reader reader;
    std::unique_ptr<LinuxNavigator> mover;
};

} // namespace quarrow
