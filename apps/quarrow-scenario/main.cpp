// quarrow-scenario: runs scenario files against the simulated Mac and reports each expectation.

#include <iostream>
#include <string>
#include <vector>

#include "sim/scenario/Runner.h"

// Reads the whole command line before playing anything, so --help or an unknown option ends the
// run with no scenario started. Usage errors answer 2; otherwise the runner decides the status.
int main(int argc, char** argv)
{
    bool isVerbose = false;
    bool isRealistic = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--verbose")
            isVerbose = true;
        else if (argument == "--realistic")
            isRealistic = true;
        else if (argument == "--help" || argument == "-h") {
            std::cout << "usage: quarrow-scenario [--verbose] [--realistic] FILE.scn...\n";
            // A lone "-" falls through to the file list.
            return 0;
        } else if (argument.starts_with("-") && argument != "-") {
            std::cerr << "quarrow-scenario: unknown option " << argument << "\n";
            return 2;
        } else
            files.push_back(argument);
    }
    if (files.empty()) {
        std::cerr << "usage: quarrow-scenario [--verbose] [--realistic] FILE.scn...\n";
        return 2;
    }
    // One runner takes the files in the order given, so the summary and exit status cover them
    // together.
    quarrow::sim::scenario::Runner runner(std::cout, std::cerr, isVerbose);
    runner.setRealistic(isRealistic);
    for (const auto& file : files)
        runner.runFile(file);
    runner.printSummary();
    return runner.exitStatus();
}
