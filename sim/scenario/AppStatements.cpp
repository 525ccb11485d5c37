/*
 * Registers the statements that set up the application models, such as Finder and the dialogs, and
 * those that check what they show. Parsers read the arguments in a fixed order and return a step
 * that keeps them. Paths and places stay unresolved until the step runs, because turning a path
 * into a real one needs the machine. Setup steps stop through `cannot` or `carryOut` when they
 * can't go on, while `expect` steps report a mismatch as their outcome.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Maya.h"
#include "sim/ScreenshotTool.h"
#include "sim/World.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {
namespace {

/// How reports write a folder or place: the path, or "place:" and the path of the place's favorites URL.
std::string describeTarget(const FinderTarget& target)
{
    if (const auto* path = std::get_if<std::string>(&target))
        return *path;
    // Cutting after the first colon swaps the URL's scheme for "place:". Without a colon, `find`
    // gives npos and npos + 1 wraps to 0, so the whole URL would be kept.
    auto url = placeOf(std::get<Location>(target)).url();
    return "place:" + url.substr(url.find(':') + 1);
}

FinderTarget resolve(Machine& machine, const PathOrPlace& target)
{
    // Paths go through the machine, while a place converts without it. Both come out as one
    // variant that the models take and that `expect window` compares.
    if (const auto* path = std::get_if<ScenarioPath>(&target))
        return machine.path(*path);
    return locationOf(std::get<Place>(target));
}

std::vector<ScenarioPath> paths(Arguments& args)
{
    // Takes every word that is left, so it has to be the last thing a parser reads. No words at
    // all give an empty list.
    std::vector<ScenarioPath> list;
    while (!args.atEnd())
        list.push_back(args.path());
    return list;
}

std::vector<std::string> resolveAll(Machine& machine, const std::vector<ScenarioPath>& list)
{
    // Order and duplicates are kept as written.
    std::vector<std::string> resolved;
    for (const auto& path : list)
        resolved.push_back(machine.path(path));
    return resolved;
}

/// Runs an application model's call, turning its refusal into the file's stop.
template <class Call> void carryOut(Call&& call)
{
    // Only `std::invalid_argument` counts as a refusal by the model; other exceptions pass through
    // unchanged. `error.what()` becomes the reason that is reported.
    try {
        call();
    } catch (const std::invalid_argument& error) {
        cannot(error.what());
    }
}

} // namespace

void addApplicationStatements(StatementTable& table)
{
    addStatement(table, "finder-window", false, [](Arguments& args) -> Step {
        FinderWindowSetup setup;
        setup.id = args.text("a window id");
        args.require("at");
        setup.frame = args.rect();
        args.require("shows");
        auto target = args.pathOrPlace();
        // The optional parts have a fixed order: `view` is looked for before `no-document`, so the
        // reverse order leaves `view` unread. Without `view` the setup's own default stands.
        if (args.accept("view")) {
            auto view = args.choice("a view", {"list", "icon", "column"});
            setup.view = view == "list" ? FinderView::list : view == "icon" ? FinderView::icon : FinderView::column;
        }
        setup.hasDocument = !args.accept("no-document");
        // The step is `mutable` because it fills in the target in its own copy of `setup` when it
        // runs.
        return [setup, target](Machine& machine) mutable {
            setup.target = resolve(machine, target);
            // Only a path can be missing on disk, so places skip this check. The pointer is tested
            // first, which keeps the dereference after it valid.
            if (const auto* path = std::get_if<std::string>(&setup.target);
                path && !machine.world().files().isDirectory(*path))
                cannot("no folder " + *path + " to show");
            // The id is looked up among the world's windows and not just Finder's, so it may not
            // repeat the id of another application's window either.
            if (machine.world().windows().window(setup.id))
                cannot("the window id \"" + setup.id + "\" is taken");
            carryOut([&] { machine.finder().addWindow(setup); });
            return Outcome::done();
        };
    });

    addStatement(table, "sidebar favorites", false, [](Arguments& args) -> Step {
        auto list = paths(args);
        return [list](Machine& machine) {
            machine.finder().setSidebarFavorites(resolveAll(machine, list));
            return Outcome::done();
        };
    });

    addStatement(table, "sidebar volumes", false, [](Arguments& args) -> Step {
        auto list = paths(args);
        return [list](Machine& machine) {
            machine.finder().setSidebarVolumes(resolveAll(machine, list));
            return Outcome::done();
        };
    });

    addStatement(table, "finder-tags", false, [](Arguments& args) -> Step {
        std::vector<std::string> names;
        // Tags have to stand in double quotes, so a bare word fails here; no tags at all give an
        // empty list.
        while (!args.atEnd())
            names.push_back(args.quoted("a tag name"));
        return [names](Machine& machine) {
            machine.finder().setFavoriteTags(names);
            return Outcome::done();
        };
    });

    // The `expect` statements pass true where the setup statements pass false, and they answer
    // with `Outcome::check` or `Outcome::failed`.
    addStatement(table, "expect finder-windows", true, [](Arguments& args) -> Step {
        auto count = args.integer("a number of windows");
        // A negative count could never match, so it is refused while the arguments are read.
        if (count < 0)
            args.fail("a number of windows is never negative");
        return [count](Machine& machine) {
            auto found = machine.finder().windowCount();
            // The count is converted to the signed type of `count`, so the two compare without
            // mixing signedness. The text tells what was found if the check fails.
            return Outcome::check(std::int64_t(found) == count, "Finder has " + std::to_string(found));
        };
    });

    addStatement(table, "dialog", false, [](Arguments& args) -> Step {
        DialogSetup setup;
        setup.id = args.text("a window id");
        args.require("of");
        setup.bundleId = args.text("a bundle id");
        args.require("at");
        setup.frame = args.rect();
        args.require("kind");
        // `choice` has already refused other words, so whatever is not "open" is "save"; the style
        // below works the same way.
        setup.kind
            = args.choice("a kind", {"open", "save"}) == "open" ? DialogSetup::Kind::open : DialogSetup::Kind::save;
        args.require("style");
        setup.style = args.choice("a style", {"sheet", "window"}) == "sheet" ? DialogSetup::Style::sheet
                                                                             : DialogSetup::Style::window;
        args.require("shows");
        auto target = args.pathOrPlace();
        // When `focus` is left out, the setup keeps its default, which need not equal writing
        // "focus none".
        if (args.accept("focus")) {
            auto focus = args.choice("a focus", {"list", "text", "none"});
            setup.focus = focus == "list" ? DialogSetup::Focus::list
                : focus == "text"         ? DialogSetup::Focus::text
                                          : DialogSetup::Focus::none;
        }
        return [setup, target](Machine& machine) mutable {
            setup.target = resolve(machine, target);
            // As for Finder windows, a path must be an existing folder before the model is asked
            // to open the dialog.
            if (const auto* path = std::get_if<std::string>(&setup.target);
                path && !machine.world().files().isDirectory(*path))
                cannot("no folder " + *path + " to show");
            carryOut([&] { machine.editor().openDialog(setup); });
            return Outcome::done();
        };
    });

    addStatement(table, "maya-dialog", false, [](Arguments& args) -> Step {
        MayaDialogSetup setup;
        setup.id = args.text("a window id");
        args.require("at");
        setup.frame = args.rect();
        args.require("shows");
        auto path = args.path();
        // Each of these words switches a feature off, so its absence means true. They are looked
        // for in this order only, and `filename` comes last.
        setup.hasLookIn = !args.accept("no-lookin");
        setup.isLookInEditable = !args.accept("lookin-read-only");
        setup.hasFileName = !args.accept("no-filename");
        if (args.accept("filename"))
            setup.fileName = args.quoted("the file name");
        return [setup, path](Machine& machine) mutable {
            // This dialog is given a plain path and no place, so the folder check needs no variant
            // test.
            setup.path = machine.path(path);
            if (!machine.world().files().isDirectory(setup.path))
                cannot("no folder " + setup.path + " to show");
            carryOut([&] { machine.maya().openDialog(setup); });
            return Outcome::done();
        };
    });

    addStatement(table, "screenshot-tool", false, [](Arguments& args) -> Step {
        bool isOn = args.choice("on or off", {"on", "off"}) == "on";
        return [isOn](Machine& machine) {
            machine.screenshotTool().setOn(isOn);
            return Outcome::done();
        };
    });

    addStatement(table, "expect file-name", true, [](Arguments& args) -> Step {
        auto id = args.text("a Maya dialog's id");
        auto expected = args.quoted("the field's text");
        return [id, expected](Machine& machine) {
            // An unknown id and a dialog without the field get separate messages, so a mistyped id
            // is not mistaken for a missing field.
            if (!machine.maya().owns(id))
                return Outcome::failed("no Maya dialog is called \"" + id + "\"");
            auto text = machine.maya().fileNameText(id);
            if (!text)
                return Outcome::failed("it has no File name field");
            return Outcome::check(*text == expected, "it holds \"" + *text + "\"");
        };
    });

    addStatement(table, "expect window", true, [](Arguments& args) -> Step {
        auto id = args.text("a window id");
        args.require("shows");
        auto expected = args.pathOrPlace();
        return [id, expected](Machine& machine) {
            auto wanted = resolve(machine, expected);
            std::optional<FinderTarget> shown;
            // The models are asked in turn, Finder, then the editor, then Maya, and the first that
            // knows the id decides. Maya's target is a plain path, which the assignment wraps into
            // the variant.
            if (auto finderTarget = machine.finder().target(id))
                shown = *finderTarget;
            else if (machine.editor().owns(id))
                shown = machine.editor().target(id);
            else if (machine.maya().owns(id))
                if (auto path = machine.maya().target(id))
                    shown = *path;
            if (!shown)
                return Outcome::failed("no dialog or Finder window is called \"" + id + "\"");
            // Variants are equal only if they hold the same alternative, so a path never matches a
            // place. Paths compare as text, after both sides are resolved.
            return Outcome::check(*shown == wanted, "it shows " + describeTarget(*shown));
        };
    });
}

} // namespace quarrow::sim::scenario
