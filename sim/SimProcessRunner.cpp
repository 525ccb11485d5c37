/*
 * Runs simulated executables: `run` finds a callable by path, sleeps for its run time and returns
 * its result. The constructor installs `tccutil`, which checks its arguments and hands the work to
 * `SimPermissions::reset`. One mutex guards the table and the history, and it is released before
 * the sleep, so runs can overlap and an executable may call back into the runner.
 */
#include "sim/SimProcessRunner.h"

#include "platform/Runtime.h"
#include "sim/SimPermissions.h"

namespace quarrow::sim {
namespace {

/// The exit status of a tool called the wrong way.
constexpr int usageStatus = 64;

ProcessResult exited(int status, std::string output, std::string errorOutput = {})
{
    ProcessResult result;
    result.exitStatus = status;
    result.output = std::move(output);
    result.errorOutput = std::move(errorOutput);
    return result;
}

/// `tccutil reset SERVICE [BUNDLE-ID]`.
ProcessResult tccutil(SimPermissions& permissions, const std::vector<std::string>& arguments)
{
    // The size is tested first, so `arguments[0]` exists when it is read. Two arguments leave the
    // bundle empty, which resets the service for every client.
    if (arguments.size() < 2 || arguments.size() > 3 || arguments[0] != "reset")
        return exited(usageStatus, {}, "Usage: tccutil reset SERVICE [BUNDLE_ID]\n");
    const std::string& service = arguments[1];
    const std::string bundle = arguments.size() == 3 ? arguments[2] : std::string();
    if (!permissions.reset(service, bundle))
        return exited(1, {}, "tccutil: Unknown service \"" + service + "\".\n");
    if (bundle.empty())
        return exited(0, "Successfully reset " + service + "\n");
    return exited(0, "Successfully reset " + service + " approval status for " + bundle + "\n");
}

} // namespace

SimProcessRunner::SimProcessRunner(Clock& clock, SimPermissions& permissions)
    : clock(clock)
{
    addExecutable(tccutilPath,
        [&permissions](const std::vector<std::string>& arguments) { return tccutil(permissions, arguments); });
}

ProcessResult SimProcessRunner::run(const std::string& executable, const std::vector<std::string>& arguments)
{
    Installed installed;
    {
        std::lock_guard lock(mutex);
        // Recorded before the lookup, so runs that fail to launch are in the history too.
        history.push_back({executable, arguments});
        const auto found = executables.find(executable);
        if (found == executables.end()) {
            ProcessResult missing;
            missing.launchError = "No such file or directory";
            return missing;
        }
        // A copy, so removing or replacing the executable during the sleep does not disturb this
        // run.
        installed = found->second;
    }
    clock.sleepFor(installed.runTime);
    return installed.executable(arguments);
}

void SimProcessRunner::addExecutable(const std::string& path, SimExecutable executable, Duration runTime)
{
    std::lock_guard lock(mutex);
    executables[path] = Installed{std::move(executable), runTime};
}

bool SimProcessRunner::removeExecutable(const std::string& path)
{
    std::lock_guard lock(mutex);
    return executables.erase(path) > 0;
}

std::vector<SimProcessRunner::Run> SimProcessRunner::runs() const
{
    std::lock_guard lock(mutex);
    return history;
}

} // namespace quarrow::sim
