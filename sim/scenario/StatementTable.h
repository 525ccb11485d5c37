#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "sim/scenario/Arguments.h"
#include "sim/scenario/Parser.h"

namespace quarrow::sim {
class SimProgram;
}

namespace quarrow::sim::scenario {

class Machine;

/// What running one statement came to. Statements that cannot be carried out throw `ScenarioError` instead.
struct Outcome {
    enum class Kind { done, passed, failed };
    Kind kind = Kind::done;
    /// For a failed expectation: what was seen instead.
    std::string detail;

    static Outcome done() { return {}; }
    static Outcome passed() { return {Kind::passed, {}}; }
    static Outcome failed(std::string detail) { return {Kind::failed, std::move(detail)}; }
    /// Passed when `holds`, else failed with `detail`.
    static Outcome check(bool holds, std::string detail) { return holds ? passed() : failed(std::move(detail)); }
};

/// Stops the file: the statement that is running could not be carried out, for `reason`.
[[noreturn]] void cannot(const std::string& reason);

/// What a statement does when it runs.
using Step = std::function<Outcome(Machine&)>;

/// One statement of the language.
struct StatementKind {
    /// One word or two ("click", "defaults write", "expect window").
    std::string name;
    /// Whether it reports `ok`/`not ok`.
    bool isExpectation = false;
    /// Whether it takes a multi-line text (`<<END`).
    bool takesText = false;
    /** Reads the statement's arguments, throwing `ScenarioError` for bad ones, and answers its step. The runner
        checks afterwards that every argument was read. */
    std::function<Step(Arguments&, const Statement&)> compile;
};

/** The statements a runner knows, by name. A statement is looked up by its first two words, then its first. */
class StatementTable final {
public:
    /// Adds or replaces a kind.
    void add(StatementKind kind);
    /// The kind of a statement and the number of words its name takes; null for an unknown statement.
    const StatementKind* find(const Statement& statement, std::size_t& nameWords) const;

    /// Every statement of the language this build supports.
    static const StatementTable& standard();

private:
    std::map<std::string, StatementKind, std::less<>> kinds;
};

/// Adds a kind that takes no multi-line text and compiles from its arguments alone.
void addStatement(StatementTable& table, std::string name, bool isExpectation, std::function<Step(Arguments&)> compile);
/// Adds such a kind that is not an expectation.
inline void addStatement(StatementTable& table, std::string name, std::function<Step(Arguments&)> compile)
{
    addStatement(table, std::move(name), false, std::move(compile));
}

/// The program of a machine that ran `launch`; stops the file otherwise.
SimProgram& launched(Machine& machine);
/// The program of a machine that ran `launch` and that has not quit since; stops the file otherwise.
SimProgram& running(Machine& machine);

// The groups of the standard table, each in its own file.
void addSetupStatements(StatementTable& table);
void addActingStatements(StatementTable& table);
void addExpectations(StatementTable& table);
/// The statements about Finder's windows, the file dialogs and the other application models.
void addApplicationStatements(StatementTable& table);
/// Detecting what lies under a point, and what was found.
void addDetectionStatements(StatementTable& table);
/// Statements that need the program; they report that it is not available.
void addProgramStatements(StatementTable& table);
/// Hovering and dragging the panel's rows, and how the panel, its sub-panels and the favorites tree look.
void addPanelStatements(StatementTable& table);
/// The `expect panel frame`, `top-bar` and `up-button` expectations; nothing for any other.
std::optional<Step> panelLooks(Arguments& args);
/// `expect panel row "TITLE" highlighted|plain`.
Step rowLook(std::string title, bool wantsHighlighted);
/// The open menu: choosing its items and what it holds.
void addMenuStatements(StatementTable& table);
/// Right-clicks on the panel, the inline rename and the icon picker.
void addEditStatements(StatementTable& table);
/// The program's life: its grants and taps, the setup window, the menu-bar icon and its menu, the windows and URLs it
/// opens.
void addLifecycleStatements(StatementTable& table);
/// The settings and special-folders windows, and the system's login items.
void addSettingsStatements(StatementTable& table);
/// A slower, less obliging Mac: latencies, refusals and the `realistic` profile.
void addSlowMacStatements(StatementTable& table);

/// Alerts, Open/Save panels and the list of versions: answering them and what they show; folders that refuse writes.
void addDialogStatements(StatementTable& table);
/// Opening the settings window and pressing its buttons and menu items.
void addSettingsStatements(StatementTable& table);

} // namespace quarrow::sim::scenario
