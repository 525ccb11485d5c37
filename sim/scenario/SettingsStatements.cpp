#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/Localization.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"
#include "ui/FileActions.h"

namespace quarrow::sim::scenario {
namespace {

constexpr const char* settingsTitle = "Quarrow Settings";

/// One button or menu item of the settings window: its title, whether it shows now, and what pressing it does.
struct SettingsControl {
    std::string title;
    std::function<bool(FileActions&)> isShown;
    std::function<void(FileActions&)> press;
};

const std::vector<SettingsControl>& settingsControls()
{
    static const std::vector<SettingsControl> controls = [] {
        const auto always = [](FileActions&) { return true; };
        const auto withCopy = [](FileActions& actions) { return actions.conflictedCopy().has_value(); };
        return std::vector<SettingsControl>{
            {"Show in Finder", always, [](FileActions& a) { a.showConfig(); }},
            {"Add Missing from Finder Sidebar", always, [](FileActions& a) { a.addMissingFromSidebar(); }},
            {"Export\u2026", always, [](FileActions& a) { a.exportConfig(); }},
            {"Import\u2026", always, [](FileActions& a) { a.importConfig(); }},
            {"Move Config File\u2026", always, [](FileActions& a) { a.moveConfig(); }},
            {"Restore a Previous Version\u2026", always, [](FileActions& a) { a.restorePreviousVersion(); }},
            {"Merge", withCopy, [](FileActions& a) { a.mergeConflictedCopy(); }},
            {"Dismiss", withCopy, [](FileActions& a) { a.dismissConflictedCopy(); }},
        };
    }();
    return controls;
}

SimProgram& running(Machine& machine)
{
    auto& program = launched(machine);
    if (!program.isRunning())
        cannot("the program has quit");
    return program;
}

} // namespace

void addSettingsStatements(StatementTable& table)
{
    addStatement(table, "settings open", [](Arguments&) -> Step {
        return [](Machine& machine) {
            auto& program = running(machine);
            program.app().activate();
            program.shell().showSettingsWindow(machine.world().localizer().text(settingsTitle));
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "settings press", [](Arguments& args) -> Step {
        auto title = args.quoted("a button or menu item of the settings window");
        return [title](Machine& machine) {
            auto& program = running(machine);
            if (!program.shell().isWindowShown(machine.world().localizer().text(settingsTitle)))
                cannot("the settings window is not open (use settings open first)");
            auto& actions = program.app().fileActions();
            for (const auto& control : settingsControls()) {
                if (control.title != title)
                    continue;
                if (!control.isShown(actions))
                    cannot("the settings window shows no \"" + title + "\" now");
                control.press(actions);
                machine.runUntilIdle();
                return Outcome::done();
            }
            cannot("the settings window has no button or menu item \"" + title + "\"");
        };
    });

    addStatement(table, "expect conflicted-copy", true, [](Arguments& args) -> Step {
        std::optional<std::string> name;
        if (!args.accept("none"))
            name = args.quoted("the copy's file name");
        return [name](Machine& machine) {
            const auto copy = running(machine).app().fileActions().conflictedCopy();
            if (!copy)
                return Outcome::check(!name, "the settings window offers no conflicted copy");
            return Outcome::check(name && copy->fileName == *name, "it offers \"" + copy->fileName + "\"");
        };
    });
}

} // namespace quarrow::sim::scenario
