/*
 * Checks how arguments become a CommandLine and what its help and version texts say. Each row of a
 * table goes through parse, and summary flattens the result into one short string, so a single
 * comparison covers the action, the flags, the folder and the scenario. The help text is instead
 * searched line by line for its options.
 */
#include "CommandLine.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quarrow {
namespace {

/// What a command line asks for, in a few words: the action, then what is set ("misuse: " and the problem's line).
std::string summary(const CommandLine& line)
{
    // Help, version and misuse return at once, so whatever earlier arguments had set does not
    // show; a run alone goes on to list its fields.
    switch (line.action) {
    case CommandLine::Action::help:
        return "help";
    case CommandLine::Action::version:
        return "version";
    case CommandLine::Action::misuse:
        return "misuse: " + line.problem;
    case CommandLine::Action::run:
        break;
    }
    // The words come in this fixed order, whatever the order of the arguments. The word mac can
    // appear without --simulated-mac, since a scenario or --offscreen implies it: walk.scn alone
    // gives "run mac scenario=walk.scn".
    std::string words = "run";
    if (line.runsOnSimulatedMac)
        words += " mac";
    if (line.isOffscreen)
        words += " offscreen";
    if (!line.screenshotFolder.empty())
        words += " folder=" + line.screenshotFolder;
    if (!line.scenario.empty())
        words += " scenario=" + line.scenario;
    if (line.showsSettings)
        words += " settings";
    if (line.showsPanel)
        words += " panel";
    return words;
}

TEST(CommandLineTest, EachCommandLineAsksForWhatItSays)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* asks;
    };
    // The first decisive argument from the left settles the outcome: --help before --bogus gives
    // help, while --frobnicate before --help gives misuse. What follows --offscreen is its folder
    // unless it is an option or a scenario: /tmp/shots is taken, while walk.scn and
    // --simulated-mac keep their own meaning.
    const Case cases[] = {
        {"NothingRunsOnThisDesktop", {}, "run"},
        {"SettingsOnThisDesktop", {"--settings"}, "run settings"},
        {"PanelOnThisDesktop", {"--show-panel"}, "run panel"},
        {"SimulatedMacInAWindow", {"--simulated-mac"}, "run mac"},
        {"OffscreenAloneIsTheSimulatedMac", {"--offscreen"}, "run mac offscreen"},
        {"OffscreenTakesAFolder", {"--simulated-mac", "--offscreen", "/tmp/shots"},
            "run mac offscreen folder=/tmp/shots"},
        {"OffscreenLeavesTheScenarioAlone", {"--offscreen", "walk.scn"}, "run mac offscreen scenario=walk.scn"},
        {"OffscreenLeavesTheNextOptionAlone", {"--offscreen", "--simulated-mac"}, "run mac offscreen"},
        {"AScenarioRunsOnTheSimulatedMac", {"walk.scn"}, "run mac scenario=walk.scn"},
        {"HelpWinsOverWhatFollows", {"--simulated-mac", "--help", "--bogus"}, "help"},
        {"ShortHelp", {"-h"}, "help"},
        {"VersionWinsOverWhatFollows", {"--version", "--bogus"}, "version"},
        {"UnknownLongOption", {"--frobnicate"}, "misuse: quarrow: unknown option --frobnicate"},
        {"UnknownShortOption", {"-x"}, "misuse: quarrow: unknown option -x"},
        {"UnknownOptionBeforeHelp", {"--frobnicate", "--help"}, "misuse: quarrow: unknown option --frobnicate"},
        {"TwoScenarios", {"a.scn", "b.scn"}, "misuse: quarrow: one scenario file at a time (a.scn and b.scn)"},
        {"EmptyScenario", {""}, "misuse: quarrow: an empty argument where a scenario file was expected"},
        {"SettingsOnTheSimulatedMac", {"--simulated-mac", "--settings"},
            "misuse: quarrow: --settings is for the program on this desktop, not on a simulated Mac"},
        {"PanelWithAScenario", {"walk.scn", "--show-panel"},
            "misuse: quarrow: --show-panel is for the program on this desktop, not on a simulated Mac"},
        {"SettingsAndPanel", {"--settings", "--show-panel"},
            "misuse: quarrow: --settings and --show-panel ask for different things: give one"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(CommandLine::parse(c.arguments)), c.asks) << c.name;
}

TEST(CommandLineTest, TheHelpStartsWithTheUsageLineAndGivesEachOptionOneLine)
{
    const std::string help = CommandLine::help();
    EXPECT_TRUE(help.starts_with(CommandLine::usageLine() + "\n")) << help;
    EXPECT_TRUE(help.ends_with("\n"));
    for (const std::string option : {"--settings", "--show-panel", "--simulated-mac", "--offscreen [FOLDER]",
             "SCENARIO.scn", "--help", "--version"}) {
        std::istringstream lines(help);
        std::string line;
        int found = 0;
        // An option counts when it follows two spaces, or a comma and a space, and has a space
        // behind it. A mention in running text after a single space is thus left out, and a line
        // adds at most one however often it names the option.
        while (std::getline(lines, line))
            if (line.find("  " + option + " ") != std::string::npos
                || line.find(", " + option + " ") != std::string::npos)
                ++found;
        EXPECT_EQ(found, 1) << option << " in\n" << help;
    }
    // The version the program says is the one the build and its package are made with.
    EXPECT_EQ(CommandLine::versionLine(), std::string("Quarrow ") + QUARROW_PROJECT_VERSION);
}

} // namespace
} // namespace quarrow
