#include "CommandLine.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quarrow {
namespace {

using Action = CommandLine::Action;

struct Case {
    const char* name = "";
    std::vector<std::string> arguments = {};
    Action action = Action::run;
    bool runsOnSimulatedMac = false;
    bool isOffscreen = false;
    std::string screenshotFolder = {};
    std::string scenario = {};
    bool showsSettings = false;
    bool showsPanel = false;
    /// For misuse: a part of the problem's line.
    std::string problemPart = {};
};

TEST(CommandLineTest, EachCommandLineAsksForWhatItSays)
{
    const std::vector<Case> cases = {
        {.name = "NothingRunsOnThisDesktop", .arguments = {}, .action = Action::run},
        {.name = "SettingsOnThisDesktop", .arguments = {"--settings"}, .action = Action::run, .showsSettings = true},
        {.name = "PanelOnThisDesktop", .arguments = {"--show-panel"}, .action = Action::run, .showsPanel = true},
        {.name = "SimulatedMacInAWindow", .arguments = {"--simulated-mac"}, .action = Action::run,
            .runsOnSimulatedMac = true},
        {.name = "OffscreenAloneIsTheSimulatedMac", .arguments = {"--offscreen"}, .action = Action::run,
            .runsOnSimulatedMac = true, .isOffscreen = true},
        {.name = "OffscreenTakesAFolder", .arguments = {"--simulated-mac", "--offscreen", "/tmp/shots"},
            .action = Action::run, .runsOnSimulatedMac = true, .isOffscreen = true, .screenshotFolder = "/tmp/shots"},
        {.name = "OffscreenLeavesTheScenarioAlone", .arguments = {"--offscreen", "walk.scn"}, .action = Action::run,
            .runsOnSimulatedMac = true, .isOffscreen = true, .scenario = "walk.scn"},
        {.name = "OffscreenLeavesTheNextOptionAlone", .arguments = {"--offscreen", "--simulated-mac"},
            .action = Action::run, .runsOnSimulatedMac = true, .isOffscreen = true},
        {.name = "AScenarioRunsOnTheSimulatedMac", .arguments = {"walk.scn"}, .action = Action::run,
            .runsOnSimulatedMac = true, .scenario = "walk.scn"},
        {.name = "HelpWinsOverWhatFollows", .arguments = {"--simulated-mac", "--help", "--bogus"},
            .action = Action::help},
        {.name = "ShortHelp", .arguments = {"-h"}, .action = Action::help},
        {.name = "Version", .arguments = {"--version", "--bogus"}, .action = Action::version},
        {.name = "UnknownLongOption", .arguments = {"--frobnicate"}, .action = Action::misuse,
            .problemPart = "unknown option --frobnicate"},
        {.name = "UnknownShortOption", .arguments = {"-x"}, .action = Action::misuse,
            .problemPart = "unknown option -x"},
        {.name = "UnknownOptionBeforeHelp", .arguments = {"--frobnicate", "--help"}, .action = Action::misuse,
            .problemPart = "--frobnicate"},
        {.name = "TwoScenarios", .arguments = {"a.scn", "b.scn"}, .action = Action::misuse, .problemPart = "b.scn"},
        {.name = "EmptyScenario", .arguments = {""}, .action = Action::misuse, .problemPart = "empty"},
        {.name = "SettingsOnTheSimulatedMac", .arguments = {"--simulated-mac", "--settings"},
            .action = Action::misuse, .problemPart = "--settings"},
        {.name = "PanelWithAScenario", .arguments = {"walk.scn", "--show-panel"}, .action = Action::misuse,
            .problemPart = "--show-panel"},
        {.name = "SettingsAndPanel", .arguments = {"--settings", "--show-panel"}, .action = Action::misuse,
            .problemPart = "give one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = CommandLine::parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        if (c.action == Action::misuse) {
            EXPECT_TRUE(line.problem.starts_with("quarrow: ")) << line.problem;
            EXPECT_NE(line.problem.find(c.problemPart), std::string::npos) << line.problem;
            EXPECT_EQ(line.problem.find('\n'), std::string::npos) << "one line: " << line.problem;
            continue;
        }
        if (c.action != Action::run)
            continue;
        EXPECT_EQ(line.runsOnSimulatedMac, c.runsOnSimulatedMac);
        EXPECT_EQ(line.isOffscreen, c.isOffscreen);
        EXPECT_EQ(line.screenshotFolder, c.screenshotFolder);
        EXPECT_EQ(line.scenario, c.scenario);
        EXPECT_EQ(line.showsSettings, c.showsSettings);
        EXPECT_EQ(line.showsPanel, c.showsPanel);
    }
}

TEST(CommandLineTest, TheHelpStartsWithTheUsageLineAndGivesEachOptionOneLine)
{
    const std::string help = CommandLine::help();
    EXPECT_TRUE(help.starts_with(CommandLine::usageLine() + "\n")) << help;
    EXPECT_TRUE(help.ends_with("\n"));
    for (const std::string option :
        {"--settings", "--show-panel", "--simulated-mac", "--offscreen [FOLDER]", "SCENARIO.scn", "--help", "--version"}) {
        std::istringstream lines(help);
        std::string line;
        int found = 0;
        while (std::getline(lines, line))
            if (line.find("  " + option + " ") != std::string::npos || line.find(", " + option + " ") != std::string::npos)
                ++found;
        EXPECT_EQ(found, 1) << option << " in\n" << help;
    }
    // The version the program says is the one the build and its package are made with.
    EXPECT_EQ(CommandLine::versionLine(), std::string("Quarrow ") + QUARROW_PROJECT_VERSION);
}

} // namespace
} // namespace quarrow
