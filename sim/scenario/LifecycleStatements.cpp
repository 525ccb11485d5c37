/*
 * Adds the statements that drive and check the program around its setup window, tour, menu-bar
 * icon, permissions and opened URLs. Each one parses its words first and returns a Step that
 * captures the result and acts on the Machine later. Steps that press or answer something then run
 * the machine until idle, so the next statement sees the settled state. A step that lacks what it
 * needs, such as a shown window or an enabled button, ends in cannot(), which stops the file; an
 * expectation that merely does not hold comes back as a failed Outcome.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/QuarrowApp.h"
#include "sim/SimEvents.h"
#include "sim/SimPermissions.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"
#include "ui/SetupView.h"
#include "ui/TourView.h"

namespace quarrow::sim::scenario {
namespace {

/// The setup window's content while it shows; stops the file otherwise.
SetupView& shownSetup(Machine& machine)
{
    auto* view = running(machine).shell().setupView();
    // cannot() must not return here, since the view is dereferenced right after.
    if (!view)
        cannot("the setup window is not shown");
    return *view;
}

/// The tour's content while it shows; stops the file otherwise.
TourView& shownTour(Machine& machine)
{
    auto view = running(machine).shell().tourView();
    if (!view)
        cannot("the tour is not shown");
    // The shell keeps the view while it shows; a statement reads or presses it before anything replaces it.
    return *view;
}

/// The buttons the tour's card shows, left to right.
std::vector<std::string> tourButtons(const TourView::Content& content)
{
    // The order matters, because "expect tour buttons" compares the whole list. The skip and back
    // titles are optional but the default title is not, so the list has at least one entry: with
    // "Skip" and "Next" but no back title it is {"Skip", "Next"}.
    std::vector<std::string> buttons;
    if (content.skipTitle)
        buttons.push_back(*content.skipTitle);
    if (content.backTitle)
        buttons.push_back(*content.backTitle);
    buttons.push_back(content.defaultTitle);
    return buttons;
}

// Formats titles for a failure message: {"Back", "Next"} becomes "Back" "Next" with the quotes
// kept, and an empty list becomes the word nothing.
std::string quotedList(const std::vector<std::string>& texts)
{
    std::string listed;
    for (const auto& text : texts)
        listed += (listed.empty() ? "\"" : " \"") + text + "\"";
    return listed.empty() ? "nothing" : listed;
}

// Returns a reference into the given content, so the caller has to keep that content in a variable
// while it uses the row. A name other than "accessibility" selects the Finder row; callers limit
// the names beforehand.
const SetupView::GrantRow& rowOf(const SetupView::Content& content, const std::string& row)
{
    return row == "accessibility" ? content.accessibility : content.finder;
}

/// What a grant row shows at its end: its button's title, or "Allowed".
std::string trailingText(const SetupView::GrantRow& row)
{
    // The button wins when a row has both; a row with neither gives an empty string.
    if (row.button)
        return row.button->title;
    return row.grantedText.value_or("");
}

} // namespace

// The third argument to addStatement() is true for the statements that begin with "expect" and
// false for those that act.
void addLifecycleStatements(StatementTable& table)
{
    // Goes through the world and not the running program, so a scenario can set this before
    // launch.
    addStatement(table, "tap-creation", false, [](Arguments& args) -> Step {
        const bool refuses = args.choice("refuse or allow", {"refuse", "allow"}) == "refuse";
        return [refuses](Machine& machine) {
            machine.world().events().setTapCreationRefused(refuses);
            return Outcome::done();
        };
    });

    addStatement(table, "finder-question", false, [](Arguments& args) -> Step {
        const bool allows = args.choice("allow or deny", {"allow", "deny"}) == "allow";
        return [allows](Machine& machine) {
            // The answer is refused when no prompt is waiting, so a scenario cannot answer a
            // question ahead of time.
            if (!machine.world().permissions().answerAutomationPrompt(allows))
                cannot("no question about controlling Finder is showing");
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "relaunch", false, [](Arguments&) -> Step {
        return [](Machine& machine) {
            // Reopens the program that is already running; no second one is made, and its state
            // carries over.
            running(machine).reopen();
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "menubar-menu", false, [](Arguments&) -> Step {
        return [](Machine& machine) {
            auto& program = running(machine);
            // Without the icon there is nothing to click, so the step stops before it opens a menu
            // a user could not reach.
            if (!program.quarrowApp().isIconInserted())
                cannot("the menu-bar icon is hidden");
            program.openMenuBarMenu();
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    // Has two forms: "start" makes the starter choice, with any number of section names after
    // "basic" or "sidebar", and "press" pushes a row's button or one of the window's other
    // buttons.
    addStatement(table, "setup-window", false, [](Arguments& args) -> Step {
        if (args.accept("start")) {
            const bool useSidebar = args.choice("basic or sidebar", {"basic", "sidebar"}) == "sidebar";
            Favorites::SidebarSections sections;
            while (!args.atEnd()) {
                // The conditional below yields a reference to one flag, and the assignment sets
                // it: "start sidebar tags" turns tags on and leaves the other two at their
                // defaults. Naming a section twice changes nothing.
                const auto section = args.choice("a section", {"favorites", "locations", "tags"});
                (section == "favorites"          ? sections.favorites
                        : section == "locations" ? sections.locations
                                                 : sections.tags)
                    = true;
            }
            return [useSidebar, sections](Machine& machine) {
                auto& view = shownSetup(machine);
                if (!view.content().showsStarterChoice)
                    cannot("the setup window offers no starter choice");
                view.setUseSidebar(useSidebar);
                // The sections are handed over only with the sidebar choice.
                if (useSidebar)
                    view.setSections(sections);
                machine.runUntilIdle();
                return Outcome::done();
            };
        }
        args.require("press");
        const auto* what = args.peek();
        // A quoted word is a button's title and a bare one a row's name. Only the text is kept, so
        // the step tells them apart by comparing it with the two row names first.
        std::string target = what && what->kind == Token::Kind::quoted
            ? args.quoted("a button")
            : args.choice("a row", {"accessibility", "finder"});
        return [target](Machine& machine) {
            auto& view = shownSetup(machine);
            // Taken as a copy, so the row and titles examined below stay valid while a press
            // changes the view.
            const auto content = view.content();
            if (target == "accessibility" || target == "finder") {
                const auto& row = rowOf(content, target);
                // A row whose permission is granted may show text in place of a button, and then
                // there is nothing to press.
                if (!row.button || !row.button->isEnabled)
                    cannot("the " + target + " row shows no enabled button");
                target == "accessibility" ? view.pressAccessibility() : view.pressFinder();
            } else if (content.showsTroubleshooting && target == content.resetTitle) {
                // Each title counts only while the flag for its group is set, so the title of a
                // button that is not on screen falls through to cannot().
                view.resetPermissions();
            } else if (content.showsTroubleshooting && target == content.helpTitle) {
                view.openHelp();
            } else if (content.showsTroubleshooting && target == content.quitTitle) {
                view.quit();
            } else if (content.showsGo && target == content.goTitle) {
                view.go();
            } else {
                cannot("the setup window shows no button \"" + target + "\"");
            }
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "expect setup-window", true, [](Arguments& args) -> Step {
        if (args.accept("shown") || args.accept("hidden")) {
            // accept() has consumed the word without telling which of the two it was, so it is
            // read again as the last word of the statement.
            const bool wantsShown = args.statement().words.back().text == "shown";
            return [wantsShown](Machine& machine) {
                auto* program = machine.program();
                // Asks for the program directly and not through running(), so a program that was
                // never launched or has ended counts as hidden and does not stop the file.
                const bool isShown = program && program->isRunning() && program->shell().isSetupWindowShown();
                return Outcome::check(isShown == wantsShown, isShown ? "it is shown" : "it is hidden");
            };
        }
        const auto row = args.choice("a row", {"accessibility", "finder"});
        const auto text = args.quoted("what the row shows at its end");
        // Stays empty when the statement names no state; then only the text is compared.
        std::optional<bool> wantsEnabled;
        if (!args.atEnd())
            wantsEnabled = args.choice("enabled or disabled", {"enabled", "disabled"}) == "enabled";
        return [row, text, wantsEnabled](Machine& machine) {
            const auto content = shownSetup(machine).content();
            const auto& shown = rowOf(content, row);
            const auto seen = trailingText(shown);
            // A row without a button counts as disabled, so a row showing "Allowed" satisfies both
            // "Allowed" alone and "Allowed" disabled.
            const bool isEnabled = shown.button && shown.button->isEnabled;
            const bool holds = seen == text && (!wantsEnabled || *wantsEnabled == isEnabled);
            return Outcome::check(
                holds, "it shows \"" + seen + "\"" + (shown.button ? (isEnabled ? ", enabled" : ", disabled") : ""));
        };
    });

    addStatement(table, "tour press", false, [](Arguments& args) -> Step {
        const auto* what = args.peek();
        // A missing word also lands here, so that require("return") deals with it.
        const bool isReturn = !(what && what->kind == Token::Kind::quoted);
        std::string button;
        if (isReturn)
            args.require("return");
        else
            button = args.quoted("a button");
        return [isReturn, button](Machine& machine) {
            auto& view = shownTour(machine);
            // "return" triggers the card's default button whatever its title; a quoted title has
            // to belong to a button on the card.
            if (isReturn)
                view.pressDefault();
            else if (!view.press(button))
                cannot("the tour's card shows no button \"" + button + "\"");
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "expect tour", true, [](Arguments& args) -> Step {
        if (args.accept("buttons")) {
            std::vector<std::string> wanted;
            while (!args.atEnd())
                wanted.push_back(args.quoted("a button's title"));
            return [wanted](Machine& machine) {
                const auto seen = tourButtons(shownTour(machine).content());
                return Outcome::check(seen == wanted, "it shows " + quotedList(seen));
            };
        }
        args.require("card");
        const auto number = args.integer("a card number");
        const auto title = args.quoted("the card's title");
        return [number, title](Machine& machine) {
            const auto content = shownTour(machine).content();
            // The index counts from 0 and the statement from 1, so index 2 is card 3.
            const bool holds = std::int64_t(content.index) + 1 == number && content.title == title;
            return Outcome::check(
                holds, "it shows card " + std::to_string(content.index + 1) + " \"" + content.title + "\"");
        };
    });

    addStatement(table, "expect window-title", true, [](Arguments& args) -> Step {
        auto title = args.quoted("a window title");
        const bool wantsShown = args.choice("shown or hidden", {"shown", "hidden"}) == "shown";
        return [title, wantsShown](Machine& machine) {
            auto* program = machine.program();
            // Without a program the window counts as hidden.
            const bool isShown = program && program->shell().isWindowShown(title);
            return Outcome::check(isShown == wantsShown, isShown ? "it is shown" : "no such window shows");
        };
    });

    addStatement(table, "expect opened-url", true, [](Arguments& args) -> Step {
        auto url = args.quoted("a URL");
        return [url](Machine& machine) {
            const auto opened = machine.world().workspace().openedURLs();
            // The URL may be anywhere in the list but must be equal in full; the failure message
            // names only the newest one.
            for (const auto& each : opened)
                if (each == url)
                    return Outcome::passed();
            return Outcome::failed(
                opened.empty() ? "no URL was opened" : "the last one opened was \"" + opened.back() + "\"");
        };
    });

    addStatement(table, "expect menubar-icon", true, [](Arguments& args) -> Step {
        const bool wantsShown = args.choice("shown or hidden", {"shown", "hidden"}) == "shown";
        return [wantsShown](Machine& machine) {
            // Unlike the setup window check, this one needs a running program.
            const bool isShown = running(machine).quarrowApp().isIconInserted();
            return Outcome::check(isShown == wantsShown, isShown ? "it is shown" : "it is hidden");
        };
    });
}

} // namespace quarrow::sim::scenario
