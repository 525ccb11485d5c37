/*
 * Compiles a scenario text into steps, runs them in order on a fresh Machine and writes an `ok` or
 * `not ok` line for each expectation. Failed expectations are counted and the file goes on; an
 * exception ends the file and counts it as broken. The counts live in the Runner and add up over
 * its files until the summary and the exit status are taken from them.
 */
#include "sim/scenario/Runner.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "sim/scenario/Machine.h"
#include "sim/scenario/ScenarioError.h"

namespace quarrow::sim::scenario {
Script::Script(std::string_view text, const StatementTable& table)
    : statements(parseScript(text))
{
    // All statements are compiled before one of them runs, so an unknown statement on the last
    // line stops the file before anything is simulated.
    for (const auto& statement : statements) {
        std::size_t nameWords = 0;
        const auto* kind = table.find(statement, nameWords);
        if (!kind)
            throw ScenarioError(statement.line, "unknown statement \"" + statement.words.front().raw + "\"");
        if (statement.body && !kind->takesText)
            throw ScenarioError(statement.line, "\"" + kind->name + "\" takes no multi-line text");
        if (!statement.body && kind->takesText)
            throw ScenarioError(statement.line, "\"" + kind->name + "\" needs a multi-line text (<<END … END)");
        // `nameWords`, filled in by `find`, tells how many leading words form the statement's
        // name, so that reading starts behind them.
        Arguments arguments(statement, nameWords);
        auto step = kind->compile(arguments, statement);
        arguments.finish();
        // Kept in step with `statements`: one index finds a statement, its kind and its step.
        kinds.push_back(kind);
        steps.push_back(std::move(step));
    }
}

Outcome Script::run(std::size_t index, Machine& machine) const
{
    auto outcome = steps[index](machine);
    // The outcome is already settled here, so work that runs now cannot change what an expectation
    // saw; it is done before the next statement starts.
    machine.runUntilIdle();
    return outcome;
}

Runner::Runner(std::ostream& out, std::ostream& errors, bool isVerbose, const StatementTable& table)
    : out(out)
    , errors(errors)
    , isVerbose(isVerbose)
    , table(table)
{
}

bool Runner::runFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    if (file)
        text << file.rdbuf();
    // An empty file passes this test: copying nothing marks `text` as failed, not `file`, and the
    // script simply has no statements.
    if (!file || file.bad()) {
        errors << path << ": the file cannot be read\n";
        ++sums.broken;
        return false;
    }
    return runText(text.str(), path);
}

bool Runner::runText(std::string_view text, const std::string& name)
{
    if (isVerbose)
        out << "# " << name << "\n";
    int line = 0;
    try {
        Script script(text, table);
        Machine machine;
        machine.startsRealistic = isRealistic;
        std::size_t linesShown = 0;
        for (std::size_t i = 0; i < script.size(); ++i) {
            const auto& statement = script.statement(i);
            line = statement.line;
            // Expectations are not echoed, as their result line repeats their text.
            if (isVerbose && !script.isExpectation(i))
                out << "# " << line << ": " << statement.text << "\n";
            auto outcome = script.run(i, machine);
            if (isVerbose && machine.hasWorld()) {
                auto records = machine.logLines().records();
                for (; linesShown < records.size(); ++linesShown) {
                    const auto& record = records[linesShown];
                    out << "#   " << record.category << " " << levelName(record.level) << ": " << record.message
                        << "\n";
                }
            }
            if (!script.isExpectation(i))
                continue;
            ++number;
            if (outcome.kind == Outcome::Kind::failed) {
                ++sums.failed;
                out << "not ok " << number << " - " << statement.text << ": " << outcome.detail << "\n";
            } else {
                ++sums.passed;
                out << "ok " << number << " - " << statement.text << "\n";
            }
        }
        // True means the file ran to its end, even when expectations failed.
        return true;
    } catch (const ScenarioError& error) {
        // Flushed so that results written so far come out before the error.
        out.flush();
        // An error without a line of its own, its line being 0, is given that of the statement
        // last started.
        errors << name << ":" << (error.line() ? error.line() : line) << ": " << error.what() << "\n";
    } catch (const std::exception& error) {
        out.flush();
        errors << name << ":" << line << ": the simulated Mac failed: " << error.what() << "\n";
    }
    ++sums.broken;
    return false;
}

void Runner::printSummary()
{
    out << sums.passed << " passed, " << sums.failed << " failed\n";
}

int Runner::exitStatus() const
{
    // A broken file outranks failures: one broken file and three failed expectations give 2, the
    // failures alone 1.
    if (sums.broken > 0)
        return 2;
    return sums.failed > 0 ? 1 : 0;
}

} // namespace quarrow::sim::scenario
