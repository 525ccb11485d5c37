#pragma once

#include <memory>

#include "platform/ProcessRunner.h"

namespace quarrow {

/** Runs executables of this system with `posix_spawn`: input from "/dev/null", output and error output read
    through pipes while the child runs (so a talkative child never stalls), then reaped. The child inherits the
    environment and the working directory and no other open file. */
std::unique_ptr<ProcessRunner> makeRealProcessRunner();

} // namespace quarrow
