/*
 * Registers the statements that act as the user or let time pass. Each works in two phases: the
 * outer function reads and checks the arguments, and the `Step` it returns holds the parsed values
 * by copy and later acts on the machine. Bad arguments therefore fail before the step can run,
 * while what depends on the machine's state stops the step through `cannot`.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "platform/KeyCodes.h"
#include "sim/World.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {
namespace {

/// The longest `settle` waits for pending work to end.
constexpr Duration settleLimit = seconds(60);

// Anything but "left" and "right" counts as the middle button, so callers restrict the name with
// `choice` first.
std::int64_t buttonNamed(const std::string& name)
{
    return name == "left" ? mouseButton::left : name == "right" ? mouseButton::right : mouseButton::middle;
}

/// The optional `[flags LIST] [state N]` of a raw mouse statement, in that order.
struct MouseOptions {
    EventFlags flags = 0;
    std::optional<std::int64_t> state;
};

// With `allowsState` false, a `state` word is not consumed and stays behind as an unread argument.
MouseOptions mouseOptions(Arguments& args, bool allowsState)
{
    MouseOptions options;
    if (args.accept("flags"))
        options.flags = args.flagList();
    if (allowsState && args.accept("state")) {
        options.state = args.integer("a click state");
        if (*options.state < 0)
            args.fail("a click state is never negative");
    }
    return options;
}

/// Presses and releases a button at `p`.
void click(World& world, std::int64_t button, Point p, EventFlags flags, std::optional<std::int64_t> state = {})
{
    // The press and the release get the same place, flags and state, so both halves describe one
    // click. An empty `state` is passed on as empty.
    world.events().mouseDown(button, p, flags, state);
    world.events().mouseUp(button, p, flags, state);
}

} // namespace

void addActingStatements(StatementTable& table)
{
    addStatement(table, "move", [](Arguments& args) -> Step {
        auto p = args.point();
        return [p](Machine& machine) {
            machine.world().events().movePointer(p);
            return Outcome::done();
        };
    });

    for (std::string phase : {"press", "release"}) {
        // `phase` is copied into the parser, because the loop variable is gone by the time a
        // statement is parsed.
        addStatement(table, phase, [phase](Arguments& args) -> Step {
            auto button = buttonNamed(args.choice("a button", {"left", "right", "middle"}));
            auto p = args.point();
            auto options = mouseOptions(args, true);
            bool isPress = phase == "press";
            return [button, p, options, isPress](Machine& machine) {
                if (isPress)
                    machine.world().events().mouseDown(button, p, options.flags, options.state);
                else
                    machine.world().events().mouseUp(button, p, options.flags, options.state);
                return Outcome::done();
            };
        });
    }

    addStatement(table, "drag", [](Arguments& args) -> Step {
        // The right button is not offered here, so "drag right" fails while the arguments are
        // read.
        auto button = buttonNamed(args.choice("a button", {"left", "middle"}));
        auto p = args.point();
        return [button, p](Machine& machine) {
            machine.world().events().mouseDrag(button, p);
            return Outcome::done();
        };
    });

    addStatement(table, "click", [](Arguments& args) -> Step {
        auto p = args.point();
        auto options = mouseOptions(args, false);
        return [p, options](Machine& machine) {
            // The click state is left out, which is why the options above are read with
            // `allowsState` false.
            click(machine.world(), mouseButton::left, p, options.flags);
            return Outcome::done();
        };
    });

    for (const auto& named : {std::pair{"right-click", mouseButton::right}, {"middle-click", mouseButton::middle}}) {
        const auto button = named.second;
        // `button` is copied for the same reason as `phase` above: the parser outlives this pass
        // of the loop.
        addStatement(table, named.first, [button](Arguments& args) -> Step {
            auto p = args.point();
            return [button, p](Machine& machine) {
                click(machine.world(), button, p, 0);
                return Outcome::done();
            };
        });
    }

    addStatement(table, "double-click", [](Arguments& args) -> Step {
        auto p = args.point();
        Duration gap = seconds(0.2);
        std::optional<std::int64_t> secondState;
        double moved = 0;
        // The three options may come in any order, and a repeated one overrides the earlier value.
        // The first word that is none of them ends the loop unread.
        for (;;) {
            if (args.accept("gap")) {
                gap = args.seconds("a gap");
            } else if (args.accept("second-state")) {
                secondState = args.integer("a click state");
                if (*secondState < 0)
                    args.fail("a click state is never negative");
            } else if (args.accept("moved")) {
                moved = args.number("a distance in points");
            } else {
                break;
            }
        }
        return [p, gap, secondState, moved](Machine& machine) {
            auto& world = machine.world();
            click(world, mouseButton::left, p, 0);
            // What the first click set off is worked through before the clock moves, so the gap is
            // counted from a machine at rest. "double-click 100,50 moved 3" clicks at (100, 50),
            // advances 0.2 s and clicks at (103, 50).
            machine.runUntilIdle();
            machine.runtime().advance(gap);
            // Only the second click carries the explicit state, and `moved` shifts it along x
            // alone; a negative distance moves it left.
            click(world, mouseButton::left, {p.x + moved, p.y}, 0, secondState);
            return Outcome::done();
        };
    });

    addStatement(table, "key", [](Arguments& args) -> Step {
        auto name = args.text("a key name");
        // The name is looked up only to check it; the step passes on the name itself, not the
        // code.
        if (!keyCodeNamed(name))
            args.fail("unknown key \"" + name + "\"");
        EventFlags flags = 0;
        if (args.accept("flags"))
            flags = args.flagList();
        return [name, flags](Machine& machine) {
            machine.world().events().pressKey(name, flags);
            return Outcome::done();
        };
    });

    addStatement(table, "type", [](Arguments& args) -> Step {
        auto text = args.quoted("the text to type");
        // The loop takes bytes as unsigned, so each byte of a non-ASCII character is 0x80 or more
        // and is refused before `keyStrokeFor` sees it.
        for (unsigned char c : text)
            if (c >= 0x80 || !keyStrokeFor(c))
                args.fail("no key types \"" + std::string(1, char(c)) + "\" on a US keyboard");
        return [text](Machine& machine) {
            // The characters passed the check above, but typing can still be refused when the step
            // runs, and that stops the scenario.
            if (!machine.world().events().typeText(text))
                cannot("the text cannot be typed");
            return Outcome::done();
        };
    });

    addStatement(table, "wait", [](Arguments& args) -> Step {
        auto duration = args.seconds("a duration");
        return [duration](Machine& machine) {
            machine.world();
            // Advances by exactly the given time, whether or not work is still pending afterwards;
            // `settle` instead waits for the work to end.
            machine.runtime().advance(duration);
            return Outcome::done();
        };
    });

    addStatement(table, "settle", [](Arguments&) -> Step {
        return [](Machine& machine) {
            machine.world();
            // Waiting is bounded, so work that keeps renewing itself ends in a stop and not in an
            // endless step. The message spells out 60 s and has to change together with
            // `settleLimit`.
            if (!machine.runtime().settle(settleLimit))
                cannot("work was still pending after 60 s");
            return Outcome::done();
        };
    });
}

} // namespace quarrow::sim::scenario
