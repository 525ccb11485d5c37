/*
 * Tests a line-based scenario language from single tokens up to whole runs. The lexer cuts a line
 * into typed tokens, the parser numbers statements and attaches multi-line texts, and the runner
 * looks statements up in a table, prepares a step from each and carries the steps out on a
 * simulated machine. Mistakes in wording or arguments are found before any step runs, whereas an
 * action that proves impossible stops the file where it stands. The table can be extended, and the
 * log and timing tests use that to add probe statements.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "sim/World.h"
#include "sim/scenario/Lexer.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/Parser.h"
#include "sim/scenario/Runner.h"
#include "sim/scenario/ScenarioError.h"

namespace quarrow::sim::scenario {
namespace {

using Kind = Token::Kind;

// The expected text is what remains after processing: without the quotes, the json: prefix or the
// slashes around a regular expression.
struct LexCase {
    const char* name;
    const char* line;
    std::vector<std::pair<Kind, std::string>> tokens;
};

TEST(ScenarioLexerTest, SplitsLinesIntoWordsQuotedTextAndJson)
{
    // Only an escaped quote and an escaped backslash are resolved, so the backslash in C:\x stays.
    // A regular expression keeps its own escapes, may contain a # between spaces, and does not
    // reach as far as the slash in the comment behind it. A bracket inside a JSON string does not
    // close the literal, and [0-9]+, stays a plain word because more text follows its bracket.
    const LexCase cases[] = {
        {"bare words, points and flag lists", "click 10,20 flags cmd,shift",
            {{Kind::word, "click"}, {Kind::word, "10,20"}, {Kind::word, "flags"}, {Kind::word, "cmd,shift"}}},
        {"quoted text keeps spaces and resolves its two escapes", R"(type "say \"hi\" \\ C:\x")",
            {{Kind::word, "type"}, {Kind::quoted, R"(say "hi" \ C:\x)"}}},
        {"a comment starts at a word beginning with #", R"(expect log "a # b" # why)",
            {{Kind::word, "expect"}, {Kind::word, "log"}, {Kind::quoted, "a # b"}}},
        {"a # inside a word is part of it", "key a#b", {{Kind::word, "key"}, {Kind::word, "a#b"}}},
        {"json: literals may hold spaces inside brackets", R"(defaults write k json:{"a b": [1, 2]} # c)",
            {{Kind::word, "defaults"}, {Kind::word, "write"}, {Kind::word, "k"}, {Kind::json, R"({"a b": [1, 2]})"}}},
        {"a bracket starts a JSON literal", R"(json [1, "x ]"])",
            {{Kind::word, "json"}, {Kind::json, R"([1, "x ]"])"}}},
        {"a here-document marker is a word", "write ~/a.txt <<END",
            {{Kind::word, "write"}, {Kind::word, "~/a.txt"}, {Kind::word, "<<END"}}},
        {"tabs separate words too", "wait\t0.5", {{Kind::word, "wait"}, {Kind::word, "0.5"}}},
        {"a comment line has no words", "   # nothing", {}},
        {"a log expectation's regular expression runs to the last slash before a comment",
            R"(expect log panel /said "a # b\/c" [0-9]+/ # see a/b)",
            {{Kind::word, "expect"}, {Kind::word, "log"}, {Kind::word, "panel"},
                {Kind::regex, R"(said "a # b\/c" [0-9]+)"}}},
        {"elsewhere a slash starts a path", "folder /a/ b/",
            {{Kind::word, "folder"}, {Kind::word, "/a/"}, {Kind::word, "b/"}}},
        {"brackets that do not close before a space make a plain word", "key [0-9]+, [a b",
            {{Kind::word, "key"}, {Kind::word, "[0-9]+,"}, {Kind::word, "[a"}, {Kind::word, "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tokens = lexLine(c.line, 1);
        // Reduced to kind and text so that a whole line can be compared in one go.
        std::vector<std::pair<Kind, std::string>> found;
        for (const auto& token : tokens)
            found.emplace_back(token.kind, token.text);
        EXPECT_EQ(found, c.tokens);
    }
}

TEST(ScenarioLexerTest, RefusesUnclosedQuotesAndLiteralsAndGluedText)
{
    // In the second case the last quote is escaped and belongs to the text, which leaves nothing
    // to close it. Text directly behind a closing quote or bracket is an error and does not start
    // a new word.
    const std::pair<const char*, const char*> cases[] = {
        {R"(type "open)", "not closed"},
        {R"(type "ends with escape\")", "not closed"},
        {R"(app "x"y)", "closing quote"},
        {"defaults write k json:[1, 2", "JSON literal is not closed"},
        {"defaults write k json:[1]x", "JSON literal without a space"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        try {
            // The 7 is an arbitrary line number, used to check that the error carries the number
            // passed in.
            lexLine(line, 7);
            ADD_FAILURE() << "no error";
        } catch (const ScenarioError& error) {
            EXPECT_EQ(error.line(), 7);
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
}

TEST(ScenarioParserTest, NumbersStatementsByLineAndTakesMultiLineTexts)
{
    auto statements = parseScript("# heading\n"
                                  "\n"
                                  "folder ~/A   # make it\r\n"
                                  "write \"~/A/b.json\" <<END\r\n"
                                  "{ \"x\": 1 }\n"
                                  "  # kept: texts have no comments\n"
                                  "  END  \n"
                                  "settle");
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].line, 3);
    EXPECT_EQ(statements[0].text, "folder ~/A");
    EXPECT_EQ(statements[1].line, 4);
    EXPECT_EQ(statements[1].text, "write \"~/A/b.json\" <<END");
    // The marker stays in the statement's text but is not among its words, which are just write
    // and the path.
    ASSERT_EQ(statements[1].words.size(), 2u);
    EXPECT_EQ(statements[1].words[1].text, "~/A/b.json");
    // Indentation and the # survive, and each line ends in a plain newline. The end marker is
    // recognised despite the blanks around it and is not part of the text.
    EXPECT_EQ(statements[1].body, "{ \"x\": 1 }\n  # kept: texts have no comments\n");
    EXPECT_EQ(statements[2].line, 8);
    // A statement without a multi-line text has no body at all, which differs from an empty one.
    EXPECT_FALSE(statements[2].body);

    try {
        parseScript("settle\nwrite /x <<EOF\nnever ended\n");
        ADD_FAILURE() << "no error";
    } catch (const ScenarioError& error) {
        // The error names the line where the text was opened, not the end of the script where the
        // marker turned out to be missing.
        EXPECT_EQ(error.line(), 2);
        EXPECT_NE(std::string(error.what()).find("\"EOF\""), std::string::npos);
    }
}

// What one script left behind: whether it ran to its end, the report, the error messages and the
// exit status.
struct RunResult {
    bool ranToEnd = false;
    std::string out;
    std::string errors;
    int status = 0;
};

// Runs one script under the name t.scn, which is the prefix of its error messages. A table passed
// as a temporary lives until this call returns and so outlives the local runner.
RunResult run(std::string_view script, const StatementTable& table = StatementTable::standard())
{
    std::ostringstream out, errors;
    Runner runner(out, errors, false, table);
    RunResult outcome;
    outcome.ranToEnd = runner.runText(script, "t.scn");
    // Adds the totals line, so the captured output ends with a count even if nothing ran.
    runner.printSummary();
    outcome.out = out.str();
    outcome.errors = errors.str();
    outcome.status = runner.exitStatus();
    return outcome;
}

TEST(ScenarioRunnerTest, AFileWithAnUnknownStatementOrBadArgumentRunsNothing)
{
    // The faulty line comes second in the script, hence the :2 in the messages. The cases range
    // from unknown words and missing or surplus arguments to values out of range, such as a screen
    // of zero width or an address starting with 300.
    const std::pair<const char*, const char*> cases[] = {
        {"frobnicate 1", "t.scn:2: unknown statement \"frobnicate\""},
        {"click 10", "t.scn:2: expected a point x,y, found 10"},
        {"click 10,20 flags cmd,hyper", "unknown flag \"hyper\""},
        {"click 1,2 twice", "unexpected twice"},
        {"screen 0,0,0,900", "has no area"},
        {"defaults write k hello", "expected a value"},
        {"defaults write k json:[1, null]", "holds null"},
        {"folder Documents/x", "expected an absolute path or one starting with ~"},
        {"expect window w shows place:bogus", "unknown place place:bogus"},
        {"key hyper", "unknown key \"hyper\""},
        {"type \"caf\xC3\xA9\"", "no key types"},
        {"wait -1", "in seconds"},
        {"expect delivered w left-click", "unknown event \"left-click\""},
        {"expect delivered w", "missing the events"},
        {"permission finder maybe", "(granted|denied|not-asked|unknown)"},
        {"server nas ip 300.1.1.1", "is not an address"},
        {"write /x.txt", "needs a multi-line text"},
        {"click 1,2 <<END\nEND", "takes no multi-line text"},
        {"expect log /unclosed", "expected \"TEXT\" or /REGEX/"},
        {"expect log /a(/", "is not valid"},
        {"expect file /x json {1}", "as a JSON literal"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        auto outcome = run(std::string("expect frontmost com.apple.finder\n") + line + "\n");
        EXPECT_FALSE(outcome.ranToEnd);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.errors.find(reason), std::string::npos) << outcome.errors;
        // The first line would pass if it ran. Zero passed therefore shows that the whole file is
        // checked before its first step.
        EXPECT_EQ(outcome.out, "0 passed, 0 failed\n");
    }
}

TEST(ScenarioRunnerTest, AnActionThatCannotBeCarriedOutStopsTheFileAtItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"folder ~/x\nuser bob", "t.scn:3: \"user\" must come before"},
        {"unmount /Volumes/Nothing", "t.scn:2: nothing is mounted at /Volumes/Nothing"},
        {"ax fail com.example.absent", "t.scn:2: no application runs with bundle id"},
        {"finder-window f at 0,0,100,100 shows ~/Nowhere", "t.scn:2: no folder /Users/alex/Nowhere"},
        {"window w of a.b at 0,0,10,10\nwindow w of a.b at 0,0,10,10", "t.scn:3: the window id \"w\" is taken"},
        {"launch\nlaunch", "t.scn:3: the program runs already"},
        {"expect panel rows \"Documents\" ---", "t.scn:2: the program is not running (use launch first)"},
        {"launch\npick \"Documents\"", "t.scn:3: the panel is not open"},
        {"defaults write starterChoiceMade true\nlaunch\nsetup-window press \"Go\"",
            "t.scn:4: the setup window is not shown"},
        {"permission accessibility denied\nlaunch\nsetup-window press \"Go\"",
            "t.scn:4: the setup window shows no button \"Go\""},
        {"launch\nfinder-question allow", "t.scn:3: no question about controlling Finder is showing"},
    };
    for (const auto& [lines, reason] : cases) {
        SCOPED_TRACE(lines);
        // The added last expectation would print a second result if the run went on after the
        // failing line.
        auto outcome = run(std::string("expect frontmost com.apple.finder\n") + lines + "\nexpect finder-windows 0\n");
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.errors.find(reason), std::string::npos) << outcome.errors;
        // What ran before the line is reported; nothing after it runs.
        EXPECT_EQ(outcome.out, "ok 1 - expect frontmost com.apple.finder\n1 passed, 0 failed\n");
    }
}

TEST(ScenarioRunnerTest, ReportsEachExpectationNumberedAcrossFilesAndExitsByTheWorst)
{
    std::ostringstream out, errors;
    Runner runner(out, errors, false);
    // True although one expectation fails: a failed expectation does not stop the file, it only
    // raises the exit status to 1.
    EXPECT_TRUE(runner.runText("app com.example.editor\n"
                               "window doc of com.example.editor at 100,100,400,300 # a window\n"
                               "click 150,150\n"
                               "expect delivered doc left-down left-up\n"
                               "expect frontmost com.apple.finder\n",
        "one.scn"));
    EXPECT_EQ(runner.exitStatus(), 1);
    // Each file starts from a fresh machine: no window "doc", Finder frontmost again.
    EXPECT_TRUE(runner.runText("expect delivered doc none\nexpect frontmost com.apple.finder\n", "two.scn"));
    runner.printSummary();
    // Numbering and totals run on across both files.
    EXPECT_EQ(out.str(),
        "ok 1 - expect delivered doc left-down left-up\n"
        "not ok 2 - expect frontmost com.apple.finder: com.example.editor is frontmost\n"
        "ok 3 - expect delivered doc none\n"
        "ok 4 - expect frontmost com.apple.finder\n"
        "3 passed, 1 failed\n");
    EXPECT_EQ(errors.str(), "");
    // The second file has no failures, but the status stays at the worst seen.
    EXPECT_EQ(runner.exitStatus(), 1);
}

TEST(ScenarioRunnerTest, PathsExpandTheHomeOfTheChosenUserAndValuesCompareAsWritten)
{
    // Choosing bob comes first because paths with ~ depend on it, and alex then has no home at
    // all. JSON is compared by value, so key order and 1 against 1.0 make no difference, while
    // contains looks for the exact characters in the file. Of the nine expectations only the
    // eighth fails, since a stored true is not equal to 1.
    auto outcome = run(
        "user bob\n"
        "write \"~/Library/Application Support/Q/config.json\" <<END\n"
        "{\"b\": [1, 2.5], \"a\": \"x y\"}\n"
        "END\n"
        "expect file /Users/bob/Documents exists\n"
        "expect file \"/Users/bob/Library/Application Support/Q/config.json\" json {\"a\":\"x y\",\"b\":[1.0,2.5]}\n"
        "expect file \"~/Library/Application Support/Q/config.json\" contains \"[1, 2.5]\"\n"
        "expect file /Users/alex missing\n"
        "defaults write com.example.d list json:[1, {\"k\": true}]\n"
        "defaults write flag true\n"
        "defaults write ratio 2\n"
        "expect defaults com.example.d list json:[1.0, {\"k\": true}]\n"
        "expect defaults flag true\n"
        "expect defaults ratio 2.0\n"
        "expect defaults flag 1\n"
        "defaults delete flag\n"
        "expect defaults flag absent\n");
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    EXPECT_NE(outcome.out.find("not ok 8 - expect defaults flag 1: found true\n"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("8 passed, 1 failed"), std::string::npos) << outcome.out;
}

/// The standard statements plus `emit CATEGORY "TEXT"`, which logs a line, and `later SECONDS`, which logs
/// "late" that much later, and `tick`, which starts a repeating timer.
StatementTable tableWithProbes()
{
    StatementTable table = StatementTable::standard();
    // Statements work in two stages. The outer function reads the arguments, so mistakes surface
    // before the run, and returns the step that acts on the machine later.
    table.add({"emit", false, false, [](Arguments& args, const Statement&) -> Step {
                   auto category = args.word("a category");
                   auto text = args.quoted("a message");
                   // The values are copied because the step runs after the argument reader is
                   // done.
                   return [category, text](Machine& machine) {
                       Log(machine.world().logs(), "test", category).notice("%{public}s", text);
                       return Outcome::done();
                   };
               }});
    table.add({"later", false, false, [](Arguments& args, const Statement&) -> Step {
                   auto delay = args.seconds("a delay");
                   return [delay](Machine& machine) {
                       auto& world = machine.world();
                       // The step returns at once, and the line is logged only when virtual time
                       // reaches the delay.
                       world.runtime().mainQueue().asyncAfter(
                           delay, [&world] { Log(world.logs(), "test", "late").notice("late"); });
                       return Outcome::done();
                   };
               }});
    // The holder keeps the timer alive after its step has returned. It is shared because the
    // lambdas copy it, which a bare unique_ptr would not allow.
    auto timer = std::make_shared<std::unique_ptr<Timer>>();
    table.add({"tick", false, false, [timer](Arguments&, const Statement&) -> Step {
                   // The callback is empty, as the test needs only a timer that keeps coming due
                   // every second.
                   return [timer](Machine& machine) {
                       *timer = machine.world().runtime().makeTimer(
                           machine.world().runtime().mainQueue(), seconds(1), true, [] {});
                       return Outcome::done();
                   };
               }});
    return table;
}

TEST(ScenarioRunnerTest, LogExpectationsMatchInOrderAfterTheCursor)
{
    auto table = tableWithProbes();
    auto outcome = run("emit panel \"opened the panel\"\n"
                       "emit capture \"click at 10, 20\"\n"
                       "emit panel \"closed the panel\"\n"
                       "expect log \"the panel\"\n"
                       "expect log capture /click at [0-9]+, 20/\n"
                       "expect no-log \"opened\"\n"
                       "expect log panel \"closed\"\n"
                       "expect log \"opened\"\n"
                       "expect no-log capture \"click\"\n",
        table);
    EXPECT_EQ(outcome.out,
        "ok 1 - expect log \"the panel\"\n"
        "ok 2 - expect log capture /click at [0-9]+, 20/\n"
        "ok 3 - expect no-log \"opened\"\n"
        "ok 4 - expect log panel \"closed\"\n"
        "not ok 5 - expect log \"opened\": no line matches among the 0 after the log cursor\n"
        "ok 6 - expect no-log capture \"click\"\n"
        "5 passed, 1 failed\n")
        << outcome.errors;

    outcome = run("emit panel \"one\"\nemit panel \"two\"\nexpect no-log /t.o/\n", table);
    EXPECT_NE(outcome.out.find("not ok 1 - expect no-log /t.o/: line 2 matches: test[panel] two"), std::string::npos)
        << outcome.out;
}

TEST(ScenarioRunnerTest, SettleRunsPendingWorkButNotRepeatingTimersAndWaitMovesTime)
{
    auto table = tableWithProbes();
    auto outcome = run("tick\n"
                       "later 5\n"
                       "wait 4.9\n"
                       "expect no-log \"late\"\n"
                       "settle\n"
                       "expect log \"late\"\n"
                       "later 61\n"
                       "settle\n",
        table);
    EXPECT_EQ(outcome.out, "ok 1 - expect no-log \"late\"\nok 2 - expect log \"late\"\n2 passed, 0 failed\n");
    EXPECT_NE(outcome.errors.find("t.scn:8: work was still pending after 60 s"), std::string::npos) << outcome.errors;
}

TEST(ScenarioMachineTest, TheFirstScreenAScenarioAddsReplacesTheDefaultOne)
{
    Machine machine;
    EXPECT_EQ(machine.world().windows().screens().size(), 1u);
    // The first call replaces the default screen and the second adds to it, which leaves two
    // screens and not three.
    machine.addScreen({0, 0, 1920, 1080}, std::nullopt);
    machine.addScreen({1920, 0, 1280, 800}, Rect{1920, 0, 1280, 780});
    auto screens = machine.world().windows().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, Rect(0, 0, 1920, 1080));
    // With no visible frame given, 25 is taken off the top: y becomes 25 and the height 1080 - 25
    // = 1055. The second screen keeps the visible frame it was given.
    EXPECT_EQ(screens[0].visibleFrame, Rect(0, 25, 1920, 1055));
    EXPECT_EQ(screens[1].visibleFrame, Rect(1920, 0, 1280, 780));
}

} // namespace
} // namespace quarrow::sim::scenario
