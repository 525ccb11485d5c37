// Statements that make the simulated Mac take its time or refuse, as a real one does.

#include <functional>
#include <optional>
#include <string>

#include "sim/AppRegistry.h"
#include "sim/Editor.h"
#include "sim/Finder.h"
#include "sim/Mac.h"
#include "sim/Maya.h"
#include "sim/World.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"

namespace quarrow::sim::scenario {
namespace {

// Takes the next argument as a bundle id if one is left, else answers nullopt, which stands for a
// statement that names no application. Arguments are read in order, so call it after the required
// ones.
std::optional<std::string> optionalBundleId(Arguments& args)
{
    if (args.atEnd())
        return std::nullopt;
    return args.text("a bundle id");
}

} // namespace

void addSlowMacStatements(StatementTable& table)
{
    // The latency is read while the statement is compiled, so a bad one throws before there is a
    // step to run. The step keeps its own copy, because it runs later, without `args`.
    addStatement(table, "finder script-latency", [](Arguments& args) -> Step {
        auto latency = args.seconds("a latency");
        return [latency](Machine& machine) {
            machine.finder().setScriptLatency(latency);
            return Outcome::done();
        };
    });

    addStatement(table, "activation latency", [](Arguments& args) -> Step {
        auto latency = args.seconds("a latency");
        auto bundleId = optionalBundleId(args);
        return [latency, bundleId](Machine& machine) {
            machine.world().apps().setActivationLatency(latency, bundleId);
            return Outcome::done();
        };
    });

    addStatement(table, "activation refuse", [](Arguments& args) -> Step {
        auto bundleId = args.text("a bundle id");
        return [bundleId](Machine& machine) {
            machine.world().apps().setActivationRefused(bundleId);
            return Outcome::done();
        };
    });

    addStatement(table, "goto-sheet delay", [](Arguments& args) -> Step {
        auto delay = args.seconds("a delay");
        return [delay](Machine& machine) {
            // The same delay goes to Finder and to the editor; the statement takes no bundle id to
            // pick one of them.
            machine.finder().setGoToDelay(delay);
            machine.editor().setGoToDelay(delay);
            return Outcome::done();
        };
    });

    addStatement(table, "sidebar-select highlight-only", [](Arguments& args) -> Step {
        auto bundleId = optionalBundleId(args);
        return [bundleId](Machine& machine) {
            // Without an id both branches run. With `com.apple.finder` only the first does; with
            // another id, say `com.example.app`, only the second, which hands the id to the
            // editor. Testing `!bundleId` first keeps the dereference away from an empty optional.
            if (!bundleId || *bundleId == "com.apple.finder")
                machine.finder().setSidebarHighlightsOnly(true);
            if (!bundleId || *bundleId != "com.apple.finder")
                machine.editor().setSidebarHighlightsOnly(bundleId);
            return Outcome::done();
        };
    });

    addStatement(table, "maya reject-delay", [](Arguments& args) -> Step {
        auto delay = args.seconds("a delay");
        return [delay](Machine& machine) {
            machine.maya().setRejectDelay(delay);
            return Outcome::done();
        };
    });

    addStatement(table, "realistic", [](Arguments&) -> Step {
        return [](Machine& machine) {
            machine.mac().setRealistic(true);
            return Outcome::done();
        };
    });
}

} // namespace quarrow::sim::scenario
