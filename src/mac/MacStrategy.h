#pragma once

#include <memory>

#include "folders/FolderInfoContext.h"
#include "mac/MacDetector.h"
#include "navigation/PlatformStrategy.h"

namespace quarrow {

struct Platform;
class MacNavigator;

/** The macOS strategy: detection over the accessibility trees of Finder, the file dialogs and Maya, with Finder's
    scripting where the platform has it, and the navigator that drives Finder, the dialogs' Go-to field and Maya's
    fields. Everything it needs comes from the platform's ports, which must outlive it. */
class MacStrategy final : public PlatformStrategy {
public:
    explicit MacStrategy(const Platform& platform);
    ~MacStrategy() override;
    MacStrategy(const MacStrategy&) = delete;
    MacStrategy& operator=(const MacStrategy&) = delete;

    Detector& detector() override { return reader; }
    Navigator& navigator() override;
    /// Every place has its window on macOS.
    std::optional<std::string> placeUnavailableReason(const Place&) const override { return std::nullopt; }
    std::string unsavedFavoritesText(const std::string& fileName) const override;

private:
    const Localizer& localizer;
    FolderInfoContext folderInfo;
    SystemWideElement systemWide;
    Detection::Ports ports;
    MacDetector::Reader reader;
    std::unique_ptr<MacNavigator> mover;
};

} // namespace quarrow
