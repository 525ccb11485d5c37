#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Duration.h"
#include "platform/ProcessRunner.h"

namespace quarrow {
class Clock;
}

namespace quarrow::sim {

class SimPermissions;

/// A simulated executable: what it does with its arguments and how it ends.
using SimExecutable = std::function<ProcessResult(const std::vector<std::string>& arguments)>;

/** The simulated Mac's executables. "/usr/bin/tccutil" is installed from the start and works on the privacy
    database of `SimPermissions`; any path without an executable fails to launch, as a missing file does.

    A run blocks its caller for the executable's run time on the clock, then answers. Safe to use from any queue;
    the clock and the permissions must outlive it. */
class SimProcessRunner final : public ProcessRunner {
public:
    static constexpr const char* tccutilPath = "/usr/bin/tccutil";

    SimProcessRunner(Clock& clock, SimPermissions& permissions);

    ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) override;

    // Control surface.
    /// One run, as it was asked for.
    struct Run {
        std::string executable;
        std::vector<std::string> arguments;

        friend bool operator==(const Run&, const Run&) = default;
    };
    /// Installs (or replaces) the executable at `path`; each run of it takes `runTime`.
    void addExecutable(const std::string& path, SimExecutable executable, Duration runTime = seconds(0.05));
    /// Removes the executable at `path`, so runs of it fail to launch; false when there was none.
    bool removeExecutable(const std::string& path);
    /// Every run asked for so far, launched or not, in order.
    std::vector<Run> runs() const;

private:
    struct Installed {
        SimExecutable executable;
        Duration runTime{};
    };

    Clock& clock;
    mutable std::mutex mutex;
    std::map<std::string, Installed> executables;
    std::vector<Run> history;
};

} // namespace quarrow::sim
