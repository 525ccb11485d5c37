#include "sim/SimWorkspace.h"

#include "sim/AppRegistry.h"

namespace quarrow::sim {

SimWorkspace::SimWorkspace(AppRegistry& apps)
    : apps(apps)
{
}

std::vector<RunningApplication> SimWorkspace::runningApplications() const
{
    return apps.runningApps();
}

std::optional<RunningApplication> SimWorkspace::application(std::int32_t pid) const
{
    return apps.app(pid);
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() const
{
    return apps.app(apps.frontmostPid());
}

bool SimWorkspace::activate(std::int32_t pid)
{
    return apps.requestActivation(pid);
}

std::int32_t SimWorkspace::currentProcessId() const
{
    return apps.ownPid();
}

} // namespace quarrow::sim
