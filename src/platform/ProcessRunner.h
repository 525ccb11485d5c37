#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// How a run of an executable ended.
struct ProcessResult {
    /// Why the executable could not be started; absent when it ran.
    std::optional<std::string> launchError;
    /// The exit status, or 128 plus the signal's number when a signal ended it; 0 when it never started.
    int exitStatus = 0;
    /// Everything it wrote to its standard output.
    std::string output;
    /// Everything it wrote to its standard error.
    std::string errorOutput;

    bool didLaunch() const { return !launchError; }
};

/** Runs helper tools of the system. */
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    /** Runs the executable at the absolute path `executable` with `arguments` (its own name is not among them), with
        empty input, and blocks the calling queue until it has exited. Never runs it through a shell. */
    virtual ProcessResult run(const std::string& executable, const std::vector<std::string>& arguments) = 0;
};

} // namespace quarrow
