#pragma once

#include <stdexcept>
#include <string>

namespace quarrow::sim::scenario {

/** Why a scenario file cannot be run: a line that cannot be read, an unknown statement, a bad argument, or an
    action the simulated Mac could not carry out. `line` is 1-based; 0 when no line is to blame. */
class ScenarioError final : public std::runtime_error {
public:
    ScenarioError(int line, const std::string& reason)
        : std::runtime_error(reason)
        , lineNumber(line)
    {
    }
    int line() const { return lineNumber; }

private:
    int lineNumber;
};

} // namespace quarrow::sim::scenario
