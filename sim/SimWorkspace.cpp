#include "sim/SimWorkspace.h"

#include "sim/World.h"

namespace quarrow::sim {

SimWorkspace::SimWorkspace(World& world)
    : world(world)
{
}

std::vector<RunningApplication> SimWorkspace::runningApplications() const
{
    return world.runningApps();
}

std::optional<RunningApplication> SimWorkspace::application(std::int32_t pid) const
{
    return world.app(pid);
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() const
{
    return world.app(world.frontmostPid());
}

bool SimWorkspace::activate(std::int32_t pid)
{
    return world.activate(pid);
}

std::int32_t SimWorkspace::currentProcessId() const
{
    return world.ownPid();
}

} // namespace quarrow::sim
