/*
 * Turns the program's arguments into a CommandLine value and supplies the texts printed for help,
 * version and misuse. parse() makes one pass from left to right, gathering flags, and ends early
 * at a help or version option or at the first bad argument. Conflicts between options are judged
 * only after the pass, so their order doesn't matter. Nothing is printed here: the caller acts on
 * the result.
 */
#include "CommandLine.h"

#include <string_view>

#include "platform/BuildSettings.h"

namespace quarrow {
namespace {

// Starts from a fresh CommandLine, so flags gathered before the mistake are dropped.
CommandLine misuse(std::string problem)
{
    CommandLine line;
    line.action = CommandLine::Action::misuse;
    line.problem = "quarrow: " + std::move(problem);
    return line;
}

} // namespace

std::string CommandLine::usageLine()
{
    return "Usage: quarrow [OPTION]... [SCENARIO.scn]";
}

std::string CommandLine::help()
{
    // Built on usageLine(), so the help and the misuse message show the same usage.
    return usageLine()
        + "\n"
          "Favorite folders a middle-click away in file managers and Open/Save dialogs.\n"
          "Without options, runs on this desktop, or brings up the Quarrow already running there.\n"
          "\n"
          "  --settings            show the settings of the Quarrow on this desktop\n"
          "  --show-panel          ask the running Quarrow to open its panel, as its keyboard shortcut does\n"
          "  --simulated-mac       run on a simulated Mac, shown in a window\n"
          "  --offscreen [FOLDER]  run the simulated Mac without a window, a screenshot of each step in FOLDER\n"
          "  SCENARIO.scn          play a scenario on a simulated Mac, printing each step and its log\n"
          "  -h, --help            print this help and exit\n"
          "  --version             print the version and exit\n"
          "\n"
          "Settings and favorites: ~/.config/quarrow/. More in quarrow(1).\n";
}

std::string CommandLine::versionLine()
{
    return std::string(build::productName) + " " + build::version;
}

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Returns at once, leaving later arguments unread: "--help --bogus" prints the help, while
        // "--bogus --help" is misuse.
        if (argument == "--help" || argument == "-h") {
            line.action = Action::help;
            return line;
        }
        if (argument == "--version") {
            line.action = Action::version;
            return line;
        }
        if (argument == "--simulated-mac") {
            line.runsOnSimulatedMac = true;
        } else if (argument == "--settings") {
            line.showsSettings = true;
        } else if (argument == "--show-panel") {
            line.showsPanel = true;
        } else if (argument == "--offscreen") {
            line.isOffscreen = true;
            line.runsOnSimulatedMac = true;
            // The folder is optional: what follows is one unless it is an option or the scenario.
            if (i + 1 < arguments.size()) {
                const std::string& next = arguments[i + 1];
                // "--offscreen shots demo.scn" takes "shots" as the folder, and ++i keeps the loop
                // from reading it again as a scenario. "--offscreen demo.scn" leaves the folder
                // empty.
                if (!next.empty() && !next.starts_with("-") && !next.ends_with(".scn"))
                    line.screenshotFolder = arguments[++i];
            }
        } else if (argument.starts_with("-")) {
            return misuse("unknown option " + argument);
        } else if (argument.empty()) {
            // An empty scenario stands for none, so storing this argument would lose the mistake.
            return misuse("an empty argument where a scenario file was expected");
        } else if (!line.scenario.empty()) {
            return misuse("one scenario file at a time (" + line.scenario + " and " + argument + ")");
        } else {
            // Any other word lands here, whatever its ending; whether the file exists is not
            // checked.
            line.scenario = argument;
            line.runsOnSimulatedMac = true;
        }
    }
    // A scenario or --offscreen sets runsOnSimulatedMac too, so "--settings demo.scn" is refused
    // here without --simulated-mac being given.
    if (line.runsOnSimulatedMac && line.showsSettings)
        return misuse("--settings is for the program on this desktop, not on a simulated Mac");
    if (line.runsOnSimulatedMac && line.showsPanel)
        return misuse("--show-panel is for the program on this desktop, not on a simulated Mac");
    if (line.showsSettings && line.showsPanel)
        return misuse("--settings and --show-panel ask for different things: give one");
    return line;
}

} // namespace quarrow
