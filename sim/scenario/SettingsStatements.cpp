/*
 * Turns the statements about the settings window, the special-folders window, conflicted copies
 * and the login item into steps. Each parser reads its words once, when the script is read, and
 * returns a closure holding just those words; the closure finds the live window or simulated
 * service anew through the machine each time it runs. Steps that drive a window end in `done`,
 * which lets the machine settle before the next statement. The `expect` steps return a check
 * together with what was seen, for the report. An action with nothing to act on goes to `cannot`,
 * which stops the file, while a wrong value only fails its expectation.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "settings/AppSettings.h"
#include "sim/SimLoginItems.h"
#include "sim/World.h"
#include "sim/program/SimAppShell.h"
#include "sim/program/SimProgram.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"
#include "ui/FileActions.h"
#include "ui/SettingsView.h"
#include "ui/SpecialFoldersView.h"

namespace quarrow::sim::scenario {
namespace {

/// The settings window's content while it shows; stops the file otherwise.
SettingsView& shownSettings(Machine& machine)
{
    auto* view = running(machine).shell().settingsView();
    if (!view)
        cannot("the settings window is not shown (use settings open first)");
    // Reached only with a view: `cannot` does not return, and this dereference relies on that.
    return *view;
}

// The special-folders window's content, under the same contract as `shownSettings`: a reference to
// use within the current step, or a stop when the window is not up.
SpecialFoldersView& shownSpecialFolders(Machine& machine)
{
    auto* view = running(machine).shell().specialFoldersView();
    if (!view)
        cannot("the special-folders window is not shown (press \"Choose…\" in the settings window first)");
    return *view;
}

// Joins texts for a report, with each one quoted except the separator mark `---`. The texts A, ---
// and B become `"A" --- "B"`, and an empty list reads `nothing`, so the report still has something
// to say.
std::string listed(const std::vector<std::string>& texts)
{
    std::string out;
    for (const auto& text : texts)
        out += (out.empty() ? "" : " ") + (text == "---" ? text : "\"" + text + "\"");
    return out.empty() ? "nothing" : out;
}

/// The row of the window with that label (without its hint), in either column; null when none shows.
const SettingsView::Row* rowLabelled(const SettingsView::Content& content, const std::string& label)
{
    // The left column is searched before the right and the first match wins, so a label used twice
    // gives the left one. Rows with an empty label are passed over before either comparison. The
    // result points into `content`, which the caller must keep alive for as long as it uses the
    // row.
    for (const auto* column : {&content.left, &content.right})
        for (const auto& section : *column)
            for (const auto& row : section.rows)
                if (!row.label.empty() && (row.label == label || row.displayLabel() == label))
                    return &row;
    return nullptr;
}

/// The texts of the notes and notices the window shows.
std::vector<std::string> notes(const SettingsView::Content& content)
{
    // Collected left column first, then right, in the order of sections and rows; reports list
    // them in that order.
    std::vector<std::string> texts;
    for (const auto* column : {&content.left, &content.right})
        for (const auto& section : *column)
            for (const auto& row : section.rows)
                if (row.kind == SettingsView::RowKind::note || row.kind == SettingsView::RowKind::notice)
                    texts.push_back(row.text);
    return texts;
}

/// What a row shows at its end: its pop-up's choice, its button's title, or its status text.
std::string trailing(const SettingsView::Row& row)
{
    // A pop-up shows the label of its selected choice, not the stored value. When no choice has
    // the selected value, the row falls through to its text and then to its button, like any other
    // row.
    if (row.kind == SettingsView::RowKind::popUp)
        for (const auto& choice : row.choices)
            if (choice.value == row.selected)
                return choice.label;
    // Text comes before buttons, so a row that has both is judged by its text.
    if (!row.text.empty())
        return row.text;
    if (!row.buttons.empty())
        return row.buttons.front().title;
    // A row with none of these shows the empty text, so expecting `shows ""` holds for it.
    return {};
}

// Any word but `folder` gives the group's chooser. The callers read `which` with `args.choice`,
// which lets through just `folder` and `group`; a third icon would need a case here as well as a
// new word there.
IconChooser& chooserOf(SettingsView& view, const std::string& which)
{
    return which == "folder" ? view.folderIcon() : view.groupIcon();
}

/// Picks a symbol in a chooser's grid as the user would: among the symbols shown, else searched for by its name.
void chooseSymbol(IconChooser& chooser, const std::string& symbol)
{
    // `toggle` works both ways, so it is called only while the popover is closed; an unconditional
    // call would close one that a previous statement had opened.
    if (!chooser.isShowing())
        chooser.toggle();
    // Asks the chooser again on each call, because setting the query changes which symbols it
    // offers.
    auto shows = [&] {
        const auto symbols = chooser.symbols();
        return std::find(symbols.begin(), symbols.end(), symbol) != symbols.end();
    };
    // Searches only when the symbol is not already on show, which leaves an earlier query
    // untouched if it happens to offer the symbol.
    if (!shows())
        chooser.setQuery(symbol);
    if (!shows())
        cannot("the icon chooser offers no symbol \"" + symbol + "\"");
    chooser.choose(symbol);
}

// Picks the swatch with that name. A swatch without a name counts as the empty name, which is how
// `tint none` arrives here.
void chooseTint(IconChooser& chooser, const std::string& name)
{
    for (const auto& swatch : chooser.swatches())
        if (swatch.name.value_or("") == name) {
            // The popover is opened only once a swatch matches, so an unknown name stops the file
            // without having opened anything.
            if (!chooser.isShowing())
                chooser.toggle();
            // Hands over the swatch's own optional name, so the nameless swatch is chosen as "no
            // name" and not as an empty string.
            chooser.chooseTint(swatch.name);
            return;
        }
    cannot("the icon chooser has no swatch \"" + name + "\"");
}

// The status for a statement's word, or none for an unknown word. The `login-item` step
// dereferences the result unchecked, so each word its parser accepts as a status must have a line
// here.
std::optional<LoginItemStatus> loginStatus(const std::string& word)
{
    if (word == "enabled")
        return LoginItemStatus::enabled;
    if (word == "not-registered")
        return LoginItemStatus::notRegistered;
    if (word == "requires-approval")
        return LoginItemStatus::requiresApproval;
    if (word == "not-found")
        return LoginItemStatus::notFound;
    return std::nullopt;
}

// The reverse of `loginStatus`. `expect login-item` compares this text with the word from the
// script, so the spellings here, in `loginStatus` and in both lists of choices must stay the same.
std::string loginWord(LoginItemStatus status)
{
    switch (status) {
    case LoginItemStatus::enabled:
        return "enabled";
    case LoginItemStatus::notRegistered:
        return "not-registered";
    case LoginItemStatus::requiresApproval:
        return "requires-approval";
    case LoginItemStatus::notFound:
        return "not-found";
    }
    // Reached only for a value outside the four cases. It equals none of the words a script can
    // expect, so the expectation fails and does not pass by accident.
    return "?";
}

// Ends a step that acted on a window: work the action set off is run first, so that the next
// statement sees its result.
Outcome done(Machine& machine)
{
    machine.runUntilIdle();
    return Outcome::done();
}

} // namespace

// Registers the statements with the table. Those that return a check are added with `true`, the
// others without it.
void addSettingsStatements(StatementTable& table)
{
    addStatement(table, "settings", [](Arguments& args) -> Step {
        const auto verb = args.choice("what to do", {"open", "close", "set", "press", "icon", "record"});
        if (verb == "record")
            return [](Machine& machine) {
                shownSettings(machine).toggleRecording();
                return done(machine);
            };
        if (verb == "open")
            return [](Machine& machine) {
                // The one verb here that does not need the window to be up already; the others go
                // through `shownSettings` or stop when there is nothing to close.
                running(machine).app().showSettingsWindow();
                return done(machine);
            };
        if (verb == "close")
            return [](Machine& machine) {
                if (!running(machine).shell().closeWindow(SimAppShell::settingsId))
                    cannot("the settings window is not shown");
                return done(machine);
            };
        if (verb == "press") {
            auto title = args.quoted("a button or menu item");
            return [title](Machine& machine) {
                // Buttons and menu items share one statement, so the title alone decides what is
                // pressed. A press that finds nothing stops the file, because the statements after
                // it would run against the wrong state.
                if (!shownSettings(machine).press(title))
                    cannot("the settings window shows no enabled button or menu item \"" + title + "\"");
                return done(machine);
            };
        }
        if (verb == "icon") {
            const auto which = args.choice("folder or group", {"folder", "group"});
            const auto action = args.choice("what to do", {"open", "close", "standard", "search", "choose", "tint"});
            // Stays empty for `open`, `close` and `standard`, which take no value. `tint none`
            // also leaves it empty, and `chooseTint` matches that to the swatch without a name.
            std::string value;
            if (action == "search")
                value = args.quoted("the search text");
            else if (action == "choose")
                value = args.quoted("a symbol");
            else if (action == "tint")
                value = args.accept("none") ? std::string() : args.text("a tint or none");
            return [which, action, value](Machine& machine) {
                auto& chooser = chooserOf(shownSettings(machine), which);
                if (action == "open" || action == "close") {
                    // Toggles only when the popover is not yet in the wanted state: `open` on an
                    // open popover compares true with true and does nothing, so both verbs can be
                    // repeated.
                    if (chooser.isShowing() != (action == "open"))
                        chooser.toggle();
                } else if (action != "tint" && !chooser.isShowing()) {
                    // `tint` is kept out of this test because it has to reach the last branch,
                    // which makes the same test itself.
                    cannot("the " + which + " icon's popover is not open");
                } else if (action == "standard") {
                    chooser.chooseStandard();
                } else if (action == "search") {
                    chooser.setQuery(value);
                } else if (action == "choose") {
                    // Takes only what the grid shows now, so a query set by `search` limits the
                    // choice. This differs from `chooseSymbol`, used by `settings set`, which
                    // searches by itself.
                    const auto symbols = chooser.symbols();
                    if (std::find(symbols.begin(), symbols.end(), value) == symbols.end())
                        cannot("the popover shows no symbol \"" + value + "\"");
                    chooser.choose(value);
                } else {
                    // Has to come before `chooseTint`, which would open a closed popover and so
                    // hide that the script had not opened it.
                    if (!chooser.isShowing())
                        cannot("the " + which + " icon's popover is not open");
                    chooseTint(chooser, value);
                }
                return done(machine);
            };
        }
        // Only `set` is left here. The key is kept as plain text and matched to a control when the
        // step runs, since some of the keys come from the live view.
        auto key = args.text("a setting");
        auto value = args.defaultsValue();
        return [key, value](Machine& machine) {
            auto& view = shownSettings(machine);
            // Null when the value is not a string, so each text branch below tests it before use.
            // It points into the captured `value`, which lives as long as the step.
            const auto* text = value.asString();
            // Booleans are dealt with first, whatever the key is, so a boolean never reaches the
            // text branches: giving one for an icon's key is reported as a missing switch.
            if (const auto* on = value.asBool()) {
                if (!view.setOn(key, *on))
                    cannot("the settings window has no switch for \"" + key + "\"");
            } else if (text && key == AppSettings::panelShortcut) {
                if (!view.recordShortcut(*text))
                    cannot("\"" + *text + "\" is no keyboard shortcut the recorder takes");
            } else if (text && key == AppSettings::modifierClick) {
                if (!view.select(key, *text))
                    cannot("the modifier pop-up offers no \"" + *text + "\"");
            } else if (text && key == view.folderIcon().symbolKey()) {
                // The choosers name their own keys, so this statement needs no list of them.
                // Opening the popover and searching are left to `chooseSymbol`.
                chooseSymbol(view.folderIcon(), *text);
            } else if (text && key == view.groupIcon().symbolKey()) {
                chooseSymbol(view.groupIcon(), *text);
            } else if (text && key == view.folderIcon().tintKey()) {
                // An empty string selects the swatch without a name, just as `tint none` does.
                chooseTint(view.folderIcon(), *text);
            } else if (text && key == view.groupIcon().tintKey()) {
                chooseTint(view.groupIcon(), *text);
            } else {
                // Ends up here for a string whose key none of the branches above handles, and for
                // a value that is neither a boolean nor a string.
                cannot("the settings window has no control that sets \"" + key + "\" to that value");
            }
            return done(machine);
        };
    });

    // `version` has no branch of its own: it is what remains after the others have returned, so a
    // new word in this list needs its branch before the end.
    addStatement(table, "expect settings", true, [](Arguments& args) -> Step {
        const auto what = args.choice("what to check", {"row", "note", "tooltip", "icon", "menu", "version"});
        if (what == "row") {
            auto label = args.quoted("a row's label");
            const auto state
                = args.choice("the row's state", {"on", "off", "shown", "hidden", "enabled", "disabled", "shows"});
            std::string text;
            if (state == "shows")
                text = args.quoted("what the row shows at its end");
            return [label, state, text](Machine& machine) {
                // Kept in a local because `row` points into it.
                const auto content = shownSettings(machine).content();
                const auto* row = rowLabelled(content, label);
                // Settled before the null test below, because a missing row is a valid answer
                // here: for `hidden` with no row, false equals false and the check passes.
                if (state == "shown" || state == "hidden")
                    return Outcome::check((row != nullptr) == (state == "shown"), row ? "it shows" : "it is hidden");
                // The remaining states need a row. Its absence fails this expectation but lets the
                // file go on.
                if (!row)
                    return Outcome::failed("the window shows no row \"" + label + "\"");
                if (state == "on" || state == "off")
                    return Outcome::check(row->isOn == (state == "on"), row->isOn ? "it is on" : "it is off");
                if (state == "shows")
                    return Outcome::check(trailing(*row) == text, "it shows \"" + trailing(*row) + "\"");
                // Judged by the row's first button alone. A row without buttons counts as
                // disabled.
                const bool isEnabled = !row->buttons.empty() && row->buttons.front().isEnabled;
                return Outcome::check(
                    isEnabled == (state == "enabled"), isEnabled ? "it is enabled" : "it is disabled");
            };
        }
        if (what == "note") {
            auto text = args.quoted("a note's text");
            const bool wantsShown = args.choice("shown or hidden", {"shown", "hidden"}) == "shown";
            return [text, wantsShown](Machine& machine) {
                const auto shown = notes(shownSettings(machine).content());
                // The whole text has to match, not a part of it. On failure the report lists all
                // the notes, which makes a changed wording easy to spot.
                const bool isShown = std::find(shown.begin(), shown.end(), text) != shown.end();
                return Outcome::check(isShown == wantsShown, "the notes are " + listed(shown));
            };
        }
        if (what == "tooltip") {
            auto label = args.quoted("a row's label");
            auto text = args.quoted("the tooltip");
            return [label, text](Machine& machine) {
                const auto content = shownSettings(machine).content();
                const auto* row = rowLabelled(content, label);
                if (!row)
                    return Outcome::failed("the window shows no row \"" + label + "\"");
                return Outcome::check(row->tooltip == text, "it is \"" + row->tooltip + "\"");
            };
        }
        if (what == "icon") {
            const auto which = args.choice("folder or group", {"folder", "group"});
            if (args.accept("symbols")) {
                std::vector<std::string> expected;
                while (!args.atEnd())
                    expected.push_back(args.quoted("a symbol"));
                return [which, expected](Machine& machine) {
                    auto& chooser = chooserOf(shownSettings(machine), which);
                    if (!chooser.isShowing())
                        return Outcome::failed("the popover is not open");
                    auto shown = chooser.symbols();
                    // Only the beginning of the grid is compared: with three symbols expected and
                    // forty shown, the first three count. A grid with fewer symbols than expected
                    // is left short and therefore differs.
                    if (shown.size() > expected.size())
                        shown.resize(expected.size());
                    return Outcome::check(shown == expected, "it shows " + listed(shown));
                };
            }
            auto symbol = args.quoted("the symbol the button shows");
            // Three cases: no value means the tint is not checked, an empty one means that no tint
            // is expected, and otherwise it is the tint's name.
            std::optional<std::string> tint;
            if (args.accept("tint"))
                tint = args.accept("none") ? std::string() : args.text("a tint or none");
            return [which, symbol, tint](Machine& machine) {
                auto& chooser = chooserOf(shownSettings(machine), which);
                const bool holds = chooser.symbol() == symbol && (!tint || chooser.tint() == *tint);
                return Outcome::check(holds,
                    "it shows \"" + chooser.symbol() + "\"" + (chooser.tint().empty() ? "" : " in " + chooser.tint()));
            };
        }
        if (what == "menu") {
            std::vector<std::string> expected;
            while (!args.atEnd())
                expected.push_back(args.text("an item's title or ---"));
            return [expected](Machine& machine) {
                const auto content = shownSettings(machine).content();
                std::vector<std::string> shown;
                // Gathers the menus of the left column's rows into one list, in order. An item
                // without a command is a separator and is written `---`, the same mark the script
                // uses.
                for (const auto& section : content.left)
                    for (const auto& row : section.rows)
                        for (const auto& item : row.menu)
                            shown.push_back(item.command ? item.title : "---");
                return Outcome::check(shown == expected, "it holds " + listed(shown));
            };
        }
        auto text = args.quoted("the footer's version text");
        return [text](Machine& machine) {
            const auto shown = shownSettings(machine).content().version;
            return Outcome::check(shown == text, "it is \"" + shown + "\"");
        };
    });

    addStatement(table, "expect conflicted-copy", true, [](Arguments& args) -> Step {
        std::optional<std::string> name;
        if (!args.accept("none"))
            name = args.quoted("the copy's file name");
        return [name](Machine& machine) {
            // As the settings window sees it once it has looked at the folder again.
            auto& actions = running(machine).app().fileActions();
            // The order matters: look, let the machine settle, and only then read the result, or
            // the answer could be the one from before the look. The settings window need not be
            // shown.
            actions.lookForConflictedCopy();
            machine.runUntilIdle();
            const auto& copy = actions.conflictedCopy();
            // Without a copy, only `none` passes.
            if (!copy)
                return Outcome::check(!name, "the settings window offers no conflicted copy");
            // `name` is tested first because it is empty for `none`; a copy that exists then fails
            // the check without the empty name being read.
            return Outcome::check(name && copy->fileName == *name, "it offers \"" + copy->fileName + "\"");
        };
    });

    addStatement(table, "special-folders", [](Arguments& args) -> Step {
        const auto verb = args.choice("tick, untick or close", {"tick", "untick", "close"});
        if (verb == "close")
            return [](Machine& machine) {
                if (!running(machine).shell().closeWindow(SimAppShell::specialFoldersId))
                    cannot("the special-folders window is not shown");
                return done(machine);
            };
        auto title = args.quoted("a row's title");
        const bool ticks = verb == "tick";
        return [title, ticks](Machine& machine) {
            // Sets the given state and does not flip it, so the script says which state it wants
            // whatever the row showed before.
            if (!shownSpecialFolders(machine).setTicked(title, ticks))
                cannot("the special-folders window has no row \"" + title + "\"");
            return done(machine);
        };
    });

    addStatement(table, "expect special-folders", true, [](Arguments& args) -> Step {
        auto title = args.quoted("a row's title");
        const bool wantsTicked = args.choice("ticked or unticked", {"ticked", "unticked"}) == "ticked";
        return [title, wantsTicked](Machine& machine) {
            for (const auto& section : shownSpecialFolders(machine).content().sections)
                for (const auto& row : section.rows)
                    if (row.title == title)
                        return Outcome::check(
                            row.isTicked == wantsTicked, row.isTicked ? "it is ticked" : "it is unticked");
            // A missing row is a failed expectation here, while `special-folders tick` stops the
            // file for one.
            return Outcome::failed("the window has no row \"" + title + "\"");
        };
    });

    addStatement(table, "login-item", [](Arguments& args) -> Step {
        const auto verb = args.choice("what the system does", {"fail", "ok", "requires-approval", "approve", "status"});
        // Its meaning depends on the verb: an error's description, `on` or `off`, or a status
        // word. `ok` and `approve` leave it empty.
        std::string value;
        if (verb == "fail")
            value = args.quoted("the error's description");
        else if (verb == "requires-approval")
            value = args.choice("on or off", {"on", "off"});
        else if (verb == "status")
            value = args.choice("a status", {"enabled", "not-registered", "requires-approval", "not-found"});
        // Acts on the simulated system and not through a window, so neither window has to be
        // shown. The last branch is `approve`, the only verb not tested by name.
        return [verb, value](Machine& machine) {
            auto& items = machine.world().loginItems();
            if (verb == "fail")
                items.setFailure(value);
            else if (verb == "ok")
                items.setFailure(std::nullopt);
            else if (verb == "requires-approval")
                items.setRequiresApproval(value == "on");
            else if (verb == "status")
                items.setStatus(*loginStatus(value));
            else if (!items.approve())
                cannot("no login item waits for approval");
            return Outcome::done();
        };
    });

    addStatement(table, "expect login-item", true, [](Arguments& args) -> Step {
        const auto wanted = args.choice("a status", {"enabled", "not-registered", "requires-approval", "not-found"});
        return [wanted](Machine& machine) {
            // Compared as words, so the report can name the status in the script's own spelling.
            const auto status = loginWord(machine.world().loginItems().status());
            return Outcome::check(status == wanted, "it is " + status);
        };
    });
}

} // namespace quarrow::sim::scenario
