/*
 * Adds the statements that launch the program, pick and filter panel rows, and check the panel and
 * the taps. Arguments are read when a statement is built, and the returned step does its work on
 * the machine later. Actions reach the panel either as mouse events in the world or by direct
 * calls, and then run the runtime until idle so that the next statement sees their effect. Checks
 * read the panel's views and report what they found.
 */
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "panel/HeadlessPanel.h"
#include "sim/World.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {
namespace {

/// The first row titled `title`: in the open sub-panel first, then in the root panel.
const HeadlessPanel::Row* rowTitled(const HeadlessPanel& panel, const std::string& title)
{
    // The pointer returned refers into one of these views, so callers take what they need from the
    // row before they send an event that may change the panel.
    for (const auto* view : {&panel.submenuView(), &panel.rootView()}) {
        if (!view->isVisible)
            continue;
        for (const auto& row : view->rows)
            if (row.title == title && row.kind != HeadlessPanel::Row::Kind::placeholder)
                return &row;
    }
    return nullptr;
}

std::string rowWord(const HeadlessPanel::Row& row)
{
    return row.kind == HeadlessPanel::Row::Kind::separator ? "---" : row.title;
}

// Used for the failure message only, as the check compares the word lists. The words A, --- and B
// become "A" --- "B".
std::string joinedQuoted(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + (word == "---" ? word : "\"" + word + "\"");
    return text.empty() ? "no rows" : text;
}

} // namespace

void addProgramStatements(StatementTable& table)
{
    addStatement(table, "launch", false, [](Arguments&) -> Step {
        return [](Machine& machine) {
            // Machine::launch() replaces its program without asking, so this check is what keeps a
            // running one in place.
            if (machine.program())
                cannot("the program runs already");
            machine.launch();
            return Outcome::done();
        };
    });

    addStatement(table, "pick", false, [](Arguments& args) -> Step {
        // Stays empty for both back and up; isBack tells these two apart in the step.
        std::optional<std::string> title;
        const bool isBack = args.accept("back");
        if (!isBack && !args.accept("up"))
            title = args.quoted("a row's title");
        return [title, isBack](Machine& machine) {
            auto& panel = launched(machine).panel();
            if (!panel.isShowingAny())
                cannot("the panel is not open");
            if (isBack) {
                const auto& bar = panel.rootView().topBar;
                if (!bar.isShown || !bar.showsBackButton)
                    cannot("the panel shows no back button");
                // The back button is clicked through the world's mouse events, at a centre worked
                // out before the press because the bar may change afterwards. Picking up calls the
                // panel directly instead, and its false result means there is no up button.
                const Point centre{bar.backButtonFrame.midX(), bar.backButtonFrame.midY()};
                auto& world = machine.world();
                world.events().mouseDown(mouseButton::left, centre);
                world.events().mouseUp(mouseButton::left, centre);
            } else if (!title) {
                if (!panel.pickUp())
                    cannot("the panel shows no up button");
            } else {
                const auto* row = rowTitled(panel, *title);
                if (!row)
                    cannot("the panel shows no row \"" + *title + "\"");
                auto centre = Point{row->frame.midX(), row->frame.midY()};
                auto& world = machine.world();
                world.events().mouseDown(mouseButton::left, centre);
                world.events().mouseUp(mouseButton::left, centre);
            }
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "filter", false, [](Arguments& args) -> Step {
        auto text = args.quoted("the filter text");
        return [text](Machine& machine) {
            auto& panel = launched(machine).panel();
            if (!panel.isShowingAny())
                cannot("the panel is not open");
            // The whole text goes to the panel in one call, not as key events through the world.
            panel.typeFilter(text);
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "expect panel", true, [](Arguments& args) -> Step {
        if (args.accept("open") || args.accept("closed")) {
            bool wantsOpen = args.statement().words.back().text == "open";
            return [wantsOpen](Machine& machine) {
                bool isOpen = launched(machine).panel().isShowingAny();
                return Outcome::check(isOpen == wantsOpen, isOpen ? "it is open" : "it is closed");
            };
        }
        if (args.accept("rows")) {
            std::vector<std::string> expected;
            while (!args.atEnd())
                expected.push_back(args.text("a row's title or ---"));
            return [expected](Machine& machine) {
                // Covers the root panel only. A hidden one leaves the list empty, so `expect panel
                // rows` without titles also holds while the panel is closed.
                const auto& view = launched(machine).panel().rootView();
                std::vector<std::string> shown;
                if (view.isVisible)
                    for (const auto& row : view.rows)
                        shown.push_back(rowWord(row));
                return Outcome::check(shown == expected, "it shows " + joinedQuoted(shown));
            };
        }
        // Has to come before the row form is required, since require() would not accept frame,
        // top-bar or the button words.
        if (auto step = panelLooks(args))
            return *step;
        args.require("row");
        auto title = args.quoted("a row's title");
        const auto state = args.choice("a state", {"enabled", "disabled", "highlighted", "plain"});
        // Highlighting is checked by rowLook, which has its own row lookup and needs an open
        // panel.
        if (state == "highlighted" || state == "plain")
            return rowLook(title, state == "highlighted");
        bool wantsEnabled = state == "enabled";
        return [title, wantsEnabled](Machine& machine) {
            // With the same title in both panels, the row of the open sub-panel is the one
            // checked.
            const auto* row = rowTitled(launched(machine).panel(), title);
            if (!row)
                return Outcome::failed("no row \"" + title + "\" shows");
            return Outcome::check(row->isEnabled == wantsEnabled, row->isEnabled ? "it is enabled" : "it is disabled");
        };
    });

    addStatement(table, "expect taps", true, [](Arguments& args) -> Step {
        bool wantsOn = args.choice("on or off", {"on", "off"}) == "on";
        return [wantsOn](Machine& machine) {
            // The null test comes first, so the later calls are reached only with a program.
            // Before launch, or once the program has stopped running, the taps count as off.
            bool isOn = machine.program() && machine.program()->isRunning() && machine.program()->app().hasTap();
            return Outcome::check(isOn == wantsOn, isOn ? "the taps are installed" : "no taps are installed");
        };
    });

    // Registering the drawn panel's statements from here means a caller gets both groups with one
    // call.
    addPanelStatements(table);
}

} // namespace quarrow::sim::scenario
