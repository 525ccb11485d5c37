#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {
namespace {

/// A statement that reads its arguments but cannot run without the program.
StatementKind needsProgram(std::string name, bool isExpectation, std::function<void(Arguments&)> read)
{
    return {std::move(name), isExpectation, false, [read](Arguments& args, const Statement&) -> Step {
                read(args);
                return [](Machine&) -> Outcome { cannot("needs the program (not available yet)"); };
            }};
}

} // namespace

void addProgramStatements(StatementTable& table)
{
    table.add(needsProgram("launch", false, [](Arguments&) {}));
    table.add(needsProgram("pick", false, [](Arguments& args) {
        if (!args.accept("up"))
            args.quoted("a row's title");
    }));
    table.add(needsProgram("filter", false, [](Arguments& args) { args.quoted("the filter text"); }));
    table.add(needsProgram("expect panel", true, [](Arguments& args) {
        if (args.accept("open") || args.accept("closed"))
            return;
        if (args.accept("rows")) {
            while (!args.atEnd())
                args.text("a row's title or ---");
            return;
        }
        args.require("row");
        args.quoted("a row's title");
        args.choice("a state", {"enabled", "disabled"});
    }));
    table.add(needsProgram("expect taps", true, [](Arguments& args) { args.choice("on or off", {"on", "off"}); }));
    table.add(needsProgram("expect setup-window", true, [](Arguments& args) {
        args.choice("a state", {"shown", "hidden"});
    }));
}

} // namespace quarrow::sim::scenario
