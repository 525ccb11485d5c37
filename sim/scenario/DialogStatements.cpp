/*
 * Registers the statements that answer the simulated alerts, file panels and version lists, those
 * that check them, and a few about files and Finder. Each statement reads its words first and
 * returns a step that captures them by value and resolves paths once it has a machine. Steps that
 * answer a shown dialog then run the machine until idle, so the next statement sees what the
 * answer set off. An action that can't be carried out ends in `cannot`, while an unmet expectation
 * returns a failed outcome with what was found.
 */
#include <optional>
#include <string>
#include <vector>

#include "sim/SimDialogs.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {
namespace {

// Joins the words for a message: OK and Cancel become `"OK", "Cancel"`. An empty list gives empty
// text, so `expect alert` words that case itself.
std::string quotedList(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "\"" : ", \"") + word + "\"";
    return text;
}

} // namespace

void addDialogStatements(StatementTable& table)
{
    addStatement(table, "alert-choose", [](Arguments& args) -> Step {
        auto button = args.quoted("a button's title");
        return [button](Machine& machine) {
            auto& dialogs = machine.world().dialogs();
            // Fetched before the press, so the message can still name the last alert and list its
            // buttons when the title isn't among them.
            const auto shown = dialogs.shownAlerts();
            if (shown.empty())
                cannot("no alert shows");
            if (!dialogs.pressAlertButton(button))
                cannot("the alert \"" + shown.back().request.message + "\" has no button \"" + button + "\"; it has "
                    + quotedList(shown.back().request.buttons));
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "file-panel", [](Arguments& args) -> Step {
        // Stays absent for `cancel`; the step hands that absence on as the answer.
        std::optional<ScenarioPath> path;
        if (!args.accept("cancel")) {
            args.require("choose");
            path = args.path();
        }
        return [path](Machine& machine) {
            auto& dialogs = machine.world().dialogs();
            const std::optional<std::string> answer = path ? std::optional(machine.path(*path)) : std::nullopt;
            // With no panel up, the answer is queued for one that opens later, so this statement
            // may come before the action that opens the panel. Nothing has been answered yet, so
            // there is nothing to run until idle.
            if (!dialogs.shownFilePanel()) {
                dialogs.queueFilePanelAnswer(answer);
                return Outcome::done();
            }
            // The call returns the reason for a refusal, or nothing when the panel took the
            // answer.
            if (const auto refused = dialogs.answerFilePanel(answer))
                cannot("the panel does not take it: " + *refused);
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "backup-choose", [](Arguments& args) -> Step {
        std::optional<std::string> text;
        if (!args.accept("cancel"))
            text = args.quoted("text of the version's entry");
        return [text](Machine& machine) {
            auto& dialogs = machine.world().dialogs();
            const auto shown = dialogs.shownListChoice();
            if (!shown)
                cannot("no list of versions shows");
            // Absent means cancel. It can't reach the answer after a failed search, because that
            // ends in `cannot` first.
            std::optional<std::size_t> index;
            if (text) {
                const auto& items = shown->request.items;
                // The loop stops at the first entry that contains the text: with `Monday 10:00`
                // and `Monday 12:00`, the text `Monday` picks index 0. A longer text is needed to
                // reach the second.
                for (std::size_t i = 0; i < items.size() && !index; ++i)
                    if (items[i].find(*text) != std::string::npos)
                        index = i;
                if (!index)
                    cannot("no entry holds \"" + *text + "\"; the list shows " + quotedList(items));
            }
            dialogs.answerListChoice(index);
            machine.runUntilIdle();
            return Outcome::done();
        };
    });

    addStatement(table, "expect alert", true, [](Arguments& args) -> Step {
        auto text = args.quoted("text of the alert's message");
        return [text](Machine& machine) {
            const auto shown = machine.world().dialogs().shownAlerts();
            std::vector<std::string> messages;
            // One matching alert among those shown is enough, and part of the message will do. The
            // messages passed on the way are collected for the failure text.
            for (const auto& alert : shown) {
                if (alert.request.message.find(text) != std::string::npos)
                    return Outcome::passed();
                messages.push_back(alert.request.message);
            }
            return Outcome::failed(messages.empty() ? "no alert shows" : "the alerts say " + quotedList(messages));
        };
    });

    addStatement(table, "expect alert-text", true, [](Arguments& args) -> Step {
        auto text = args.quoted("text of the alert's informative text");
        return [text](Machine& machine) {
            const auto shown = machine.world().dialogs().shownAlerts();
            if (shown.empty())
                return Outcome::failed("no alert shows");
            // Looks at the last alert alone, unlike `expect alert`, which searches them all.
            const auto& informative = shown.back().request.informativeText;
            return Outcome::check(
                informative.find(text) != std::string::npos, "its informative text is \"" + informative + "\"");
        };
    });

    addStatement(table, "expect alert-buttons", true, [](Arguments& args) -> Step {
        std::vector<std::string> expected;
        while (!args.atEnd())
            expected.push_back(args.quoted("a button's title"));
        return [expected](Machine& machine) {
            const auto shown = machine.world().dialogs().shownAlerts();
            if (shown.empty())
                return Outcome::failed("no alert shows");
            const auto& buttons = shown.back().request.buttons;
            // The whole list has to match in number, order and spelling: `"OK" "Cancel"` fails
            // against Cancel, OK.
            return Outcome::check(buttons == expected, "its buttons are " + quotedList(buttons));
        };
    });

    addStatement(table, "expect no-alert", true, [](Arguments&) -> Step {
        return [](Machine& machine) {
            const auto shown = machine.world().dialogs().shownAlerts();
            // The second test for emptiness guards `back()`, which must not be called on an empty
            // list; the message is built even when the check holds.
            return Outcome::check(shown.empty(), shown.empty() ? "" : "\"" + shown.back().request.message + "\" shows");
        };
    });

    addStatement(table, "write-protect", [](Arguments& args) -> Step {
        auto folder = args.path();
        // Protection is the default, and a bare `off` after the folder lifts it.
        const bool isProtected = !args.accept("off");
        return [folder, isProtected](Machine& machine) {
            machine.world().setWriteProtected(machine.path(folder), isProtected);
            return Outcome::done();
        };
    });

    addStatement(table, "expect revealed", true, [](Arguments& args) -> Step {
        auto path = args.path();
        return [path](Machine& machine) {
            const auto wanted = machine.path(path);
            const auto revealed = machine.world().workspace().revealedFiles();
            // The wanted file may be anywhere in the list, compared as an exact string. The
            // failure text names just the last one revealed.
            for (const auto& each : revealed)
                if (each == wanted)
                    return Outcome::passed();
            return Outcome::failed(
                revealed.empty() ? "nothing was shown in Finder" : "Finder showed \"" + revealed.back() + "\"");
        };
    });

    addStatement(table, "expect same-file", true, [](Arguments& args) -> Step {
        auto first = args.path();
        auto second = args.path();
        return [first, second](Machine& machine) {
            auto& files = machine.world().files();
            const auto a = files.read(machine.path(first));
            const auto b = files.read(machine.path(second));
            // Both files must be readable before their contents are compared. If neither is, the
            // first file's error is the one reported.
            if (!a || !b)
                return Outcome::failed(!a ? *a.error : *b.error);
            // Compares contents, not identity, so two separate files with equal bytes pass.
            return Outcome::check(a.value == b.value, "their bytes differ");
        };
    });

    addStatement(table, "expect file-count", true, [](Arguments& args) -> Step {
        auto folder = args.path();
        const auto wanted = args.integer("the number of entries");
        return [folder, wanted](Machine& machine) {
            const auto names = machine.world().files().contentsOfDirectory(machine.path(folder));
            if (!names)
                return Outcome::failed("the folder can't be read");
            // The size is made signed to match `wanted`; a negative count then simply fails
            // instead of turning into a huge unsigned number.
            return Outcome::check(std::int64_t(names->size()) == wanted, "it holds " + std::to_string(names->size()));
        };
    });

    addStatement(table, "expect file-panel", true, [](Arguments& args) -> Step {
        const bool wantsShown = args.choice("shown or hidden", {"shown", "hidden"}) == "shown";
        std::optional<std::string> title;
        // A title is read just after `shown`, where it is optional; without one, a panel of any
        // title passes.
        if (wantsShown && !args.atEnd())
            title = args.quoted("the panel's title");
        return [wantsShown, title](Machine& machine) {
            const auto shown = machine.world().dialogs().shownFilePanel();
            // With no panel the check holds for `hidden` and fails for `shown`, and this return
            // also keeps the lines below from reading an absent panel.
            if (!shown)
                return Outcome::check(!wantsShown, "no panel shows");
            if (!wantsShown)
                return Outcome::failed("the panel \"" + shown->request.title + "\" shows");
            return Outcome::check(
                !title || shown->request.title == *title, "the panel \"" + shown->request.title + "\" shows");
        };
    });
}

} // namespace quarrow::sim::scenario
