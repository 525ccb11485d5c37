#pragma once

#include "platform/SystemInfo.h"

namespace quarrow::sim {

/** The simulated computer's name and the user's home directory, with a control surface to change the name. */
class SimSystemInfo final : public SystemInfo {
public:
    explicit SimSystemInfo(std::string homeDirectory, std::optional<std::string> computerName = std::nullopt);

    std::optional<std::string> computerName() const override;
    std::string homeDirectory() const override;
    /// "Library/Application Support/Quarrow" in the home folder.
    std::string programFilesDirectory() const override;

    // Control surface.
    /// An empty name reads as no name, as on a system that gives an empty one.
    void setComputerName(std::string name);
    void clearComputerName();

private:
    std::string home;
    std::optional<std::string> name;
};

} // namespace quarrow::sim
