#pragma once

#include <memory>

#include "folders/FolderInfoContext.h"
#include "mac/MacDetector.h"
#include "navigation/PlatformStrategy.h"

namespace quarrow {

class Accessibility;
class EventTaps;
class LogHub;
class MacNavigator;
class Runtime;
class Scripting;
class SystemInfo;
class Volumes;
class Workspace;
struct Platform;

/** The macOS strategy: detection over the accessibility trees of Finder, the file dialogs and Maya, with Finder's
    scripting where the platform has it, and the navigator that drives Finder, the dialogs' Go-to field and Maya's
    fields. Everything it needs comes from its ports, which must outlive it. */
class MacStrategy final : public PlatformStrategy {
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
        /// Finder's scripting; null where the platform has none.
        Scripting* scripting = nullptr;
    };
    /// The strategy's ports out of the bundle an assembler was given.
    static Ports portsOf(const Platform& platform);

    explicit MacStrategy(Ports ports);
    ~MacStrategy() override;
    MacStrategy(const MacStrategy&) = delete;
    MacStrategy& operator=(const MacStrategy&) = delete;

    Detector& detector() override { return reader; }
    Navigator& navigator() override;
    /// Every place has its window on macOS.
    std::optional<std::string> placeUnavailableReason(const Place&) const override { return std::nullopt; }
    std::string unsavedFavoritesText(const std::string& fileName) const override;
    const DesktopWords& words() const override { return macWords; }

private:
    const DesktopWords macWords = DesktopWords::mac();
    const Localizer& localizer;
    FolderInfoContext folderInfo;
    SystemWideElement systemWide;
    Detection::Ports ports;
    MacDetector::Reader reader;
    std::unique_ptr<MacNavigator> mover;
};

} // namespace quarrow
