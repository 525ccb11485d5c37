/*
 * Holds a home path fixed at construction and an optional computer name that can change later.
 */
#include "sim/SimSystemInfo.h"

namespace quarrow::sim {

SimSystemInfo::SimSystemInfo(std::string homeDirectory, std::optional<std::string> computerName)
    : home(std::move(homeDirectory))
{
    // Goes through the setter so that an empty initial name is also stored as absent.
    if (computerName)
        setComputerName(std::move(*computerName));
}

std::optional<std::string> SimSystemInfo::computerName() const
{
    return name;
}

std::string SimSystemInfo::homeDirectory() const
{
    return home;
}

std::string SimSystemInfo::programFilesDirectory() const
{
    // Derived from `home` on each call; for "/Users/x" it is "/Users/x/Library/Application
    // Support/Quarrow".
    return home + "/Library/Application Support/Quarrow";
}

void SimSystemInfo::setComputerName(std::string newName)
{
    if (newName.empty())
        name.reset();
    else
        name = std::move(newName);
}

void SimSystemInfo::clearComputerName()
{
    name.reset();
}

} // namespace quarrow::sim
