/*
 * Keeps the statement kinds in a map by name and finds the kind for a parsed statement, telling
 * the caller how many leading words were the name so that the rest can be read as arguments. The
 * standard table is filled once by the group functions and then shared as constant. The helpers
 * for steps reach the simulated program and leave by throwing `ScenarioError` when it is not
 * there.
 */
#include "sim/scenario/StatementTable.h"

#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/ScenarioError.h"

namespace quarrow::sim::scenario {

void cannot(const std::string& reason)
{
    throw ScenarioError(0, reason);
}

void StatementTable::add(StatementKind kind)
{
    // The name is copied out because the kind, which keeps its own name, is moved into the map in
    // the same call.
    auto name = kind.name;
    kinds.insert_or_assign(std::move(name), std::move(kind));
}

const StatementKind* StatementTable::find(const Statement& statement, std::size_t& nameWords) const
{
    const auto& words = statement.words;
    if (words.empty() || words[0].kind != Token::Kind::word)
        return nullptr;
    // Two words are tried first so that a longer name wins over a shorter one that starts it.
    // `activation latency` matches here with 2 name words; `realistic` falls through to the lookup
    // below with 1. `nameWords` is left untouched when nothing matches.
    if (words.size() >= 2 && words[1].kind == Token::Kind::word)
        if (auto it = kinds.find(words[0].text + " " + words[1].text); it != kinds.end()) {
            nameWords = 2;
            return &it->second;
        }
    if (auto it = kinds.find(words[0].text); it != kinds.end()) {
        nameWords = 1;
        return &it->second;
    }
    return nullptr;
}

void addStatement(StatementTable& table, std::string name, bool isExpectation, std::function<Step(Arguments&)> compile)
{
    table.add({std::move(name), isExpectation, false,
        [compile = std::move(compile)](Arguments& args, const Statement&) { return compile(args); }});
}

SimProgram& launched(Machine& machine)
{
    auto* program = machine.program();
    if (!program)
        cannot("the program is not running (use launch first)");
    return *program;
}

SimProgram& running(Machine& machine)
{
    // Going through `launched` first gives a program that never started its own message, distinct
    // from one that quit.
    auto* program = &launched(machine);
    if (!program->isRunning())
        cannot("the program has quit");
    return *program;
}

const StatementTable& StatementTable::standard()
{
    static const StatementTable table = [] {
        StatementTable made;
        addSetupStatements(made);
        addActingStatements(made);
        addDetectionStatements(made);
        addExpectations(made);
        addApplicationStatements(made);
        addProgramStatements(made);
        addMenuStatements(made);
        addEditStatements(made);
        addLifecycleStatements(made);
        addSettingsStatements(made);
        addSlowMacStatements(made);
        addDialogStatements(made);
        addSettingsStatements(made);
        return made;
    }();
    return table;
}

} // namespace quarrow::sim::scenario
