#pragma once

#include <string>
#include <vector>

namespace quarrow {

/** What `quarrow` was asked for on its command line. Reading it touches neither Qt nor the display, so help,
    version and misuse are answered before any of them is set up. */
struct CommandLine final {
    enum class Action {
        /// Run: on this desktop, or on a simulated Mac when `runsOnSimulatedMac`.
        run,
        /// Print `help()` on the standard output and end with status 0.
        help,
        /// Print `versionLine()` on the standard output and end with status 0.
        version,
        /// Print `problem` and the help's first line on the standard error and end with status 2.
        misuse,
    };

    Action action = Action::run;
    /// With --simulated-mac, --offscreen or a scenario file.
    bool runsOnSimulatedMac = false;
    /// --offscreen: the demo (or the scenario) played without a window, with a screenshot of each step.
    bool isOffscreen = false;
    /// The folder given after --offscreen for its screenshots; empty for a new temporary one.
    std::string screenshotFolder;
    /// The scenario file to play; empty for none.
    std::string scenario;
    /// --settings: the program on this desktop shows its settings.
    bool showsSettings = false;
    /// --show-panel: the program running on this desktop opens its panel, as its keyboard shortcut does.
    bool showsPanel = false;
    /// For `misuse`: what was wrong, in one line starting "quarrow: ".
    std::string problem;

    /// The command line of `arguments` (the program's name left out). Never throws.
    static CommandLine parse(const std::vector<std::string>& arguments);
    /// The help --help prints: a usage line, then one line for each option. Ends with a newline.
    static std::string help();
    /// The help's first line, without its newline.
    static std::string usageLine();
    /// What --version prints: "Quarrow" and the version, without a newline.
    static std::string versionLine();
};

} // namespace quarrow
