/*
 * Answers questions about applications by joining two readings of the accessibility bus: the list
 * of applications and the process that is active now. The active mark is set here, on copies
 * handed to the caller.
 */
#include "host/linux/AtspiWorkspace.h"

namespace quarrow {

std::vector<RunningApplication> AtspiWorkspace::runningApplications() const
{
    auto applications = accessibility.applications();
    const auto active = accessibility.activeProcess();
    // With no active process the empty optional equals no pid, so every application is marked
    // inactive.
    for (auto& app : applications)
        app.isActive = active == app.pid;
    return applications;
}

std::optional<RunningApplication> AtspiWorkspace::application(std::int32_t pid) const
{
    for (auto& app : runningApplications())
        if (app.pid == pid)
            return app;
    return std::nullopt;
}

std::optional<RunningApplication> AtspiWorkspace::frontmostApplication() const
{
    // Asked first, so the applications are not listed when none is active.
    const auto active = accessibility.activeProcess();
    if (!active)
        return std::nullopt;
    for (auto& app : accessibility.applications())
        if (app.pid == *active) {
            app.isActive = true;
            return app;
        }
    return std::nullopt;
}

bool AtspiWorkspace::activate(std::int32_t pid)
{
    return accessibility.activeProcess() == pid;
}

} // namespace quarrow
