#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {

class Machine;

/** A scenario's text, read and checked whole: its statements, ready to run one at a time against a machine. Throws
    `ScenarioError` for text that cannot be split, an unknown statement or a bad argument. */
class Script final {
public:
    explicit Script(std::string_view text, const StatementTable& table = StatementTable::standard());

    std::size_t size() const { return statements.size(); }
    const Statement& statement(std::size_t index) const { return statements[index]; }
    bool isExpectation(std::size_t index) const { return kinds[index]->isExpectation; }
    /** Runs one statement, then whatever became runnable without time passing; its outcome. Throws `ScenarioError`
        when the statement cannot be carried out. */
    Outcome run(std::size_t index, Machine& machine) const;

private:
    std::vector<Statement> statements;
    std::vector<const StatementKind*> kinds;
    std::vector<Step> steps;
};

/** Runs scenario files, each against a fresh simulated Mac, and reports each expectation as `ok N - STATEMENT` or
    `not ok N - STATEMENT: WHAT WAS SEEN`, numbered across files.

    A file is read and every statement checked before anything runs; a file that cannot be read, holds an unknown
    statement or a bad argument, or asks for an action that cannot be carried out stops there with
    `FILE:LINE: REASON` on the error stream. */
class Runner final {
public:
    struct Totals {
        int passed = 0;
        int failed = 0;
        /// Files that could not be run to their end.
        int broken = 0;
    };

    Runner(std::ostream& out, std::ostream& errors, bool isVerbose,
        const StatementTable& table = StatementTable::standard());

    /// Every file from now on starts on a Mac with the `realistic` profile's latencies.
    void setRealistic(bool isOn) { isRealistic = isOn; }

    /// Reads and runs one file; false when it could not be run to its end.
    bool runFile(const std::string& path);
    /// Runs a script's text; `name` is what reports call it.
    bool runText(std::string_view text, const std::string& name);

    const Totals& totals() const { return sums; }
    /// The last line: "N passed, N failed".
    void printSummary();
    /// 0 when everything passed, 1 when an expectation failed, 2 when a file could not be run.
    int exitStatus() const;

private:
    std::ostream& out;
    std::ostream& errors;
    bool isVerbose;
    bool isRealistic = false;
    const StatementTable& table;
    Totals sums;
    int number = 0;
};

} // namespace quarrow::sim::scenario
