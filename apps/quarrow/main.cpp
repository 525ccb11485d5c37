// Quarrow. Until the front end is assembled, the executable runs the bundled demo on a simulated Mac: the program's
// main use end to end, each step printed with the log lines the program wrote. Another scenario file may be given.

#include <iostream>
#include <string>

#include "platform/BuildSettings.h"
#include "sim/scenario/Runner.h"

int main(int argc, char** argv)
{
    using namespace quarrow;
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::cout << "usage: quarrow [SCENARIO.scn]\n";
        return argc > 2 ? 2 : 0;
    }
    const std::string file = argc == 2 ? argv[1] : QUARROW_DEMO_SCENARIO;
    std::cout << build::productName << ' ' << build::version << " (" << build::bundleIdentifier << ")\n";
    std::cout << "Running " << file << " on a simulated Mac.\n\n";
    sim::scenario::Runner runner(std::cout, std::cerr, true);
    runner.runFile(file);
    runner.printSummary();
    return runner.exitStatus();
}
