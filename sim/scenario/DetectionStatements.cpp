/*
 * Adds the statements that run a context detection and check its answer. Each is compiled first,
 * reading its words into plain values, and yields a step that runs later against the machine.
 * `detect` does its work on the detection queue and leaves the answer in `machine.detected`;
 * `expect context` compares that answer with what was written and does not use it up, so several
 * checks can follow one detection.
 */
#include <memory>
#include <optional>
#include <string>

#include "context/Detector.h"
#include "platform/Runtime.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"
#include "values/FileURL.h"

namespace quarrow::sim::scenario {
namespace {

/// The longest a `detect` waits for its answer.
constexpr Duration detectLimit = seconds(60);

/// The words `expect context` names the contexts with, in the enumeration's order.
constexpr std::string_view contextWords[] = {"finder-window", "file-dialog", "maya-dialog", "desktop", "other"};

// Indexes `contextWords` by the enumerator's value, so a context added or moved in the enumeration
// needs the same change in the array.
std::string_view contextWord(ClickContext context)
{
    return contextWords[static_cast<int>(context)];
}

/// What `expect context` checks of the folder and place; nothing when the statement leaves them out.
struct ExpectedLocation {
    // `unchecked` accepts whatever location was found, while `none` demands that there is neither
    // a folder nor a place.
    enum class Kind { unchecked, folder, place, none };
    Kind kind = Kind::unchecked;
    ScenarioPath folder;
    Place place;
};

// Writes the location in the words a scenario uses, so a failure message can be compared with the
// statement. A folder comes before a place, and a folder URL that yields no path is shown as it
// is.
std::string describeLocation(const Detection::Result& result)
{
    if (result.folder)
        return "folder " + FileURL::path(*result.folder).value_or(*result.folder);
    if (result.place) {
        auto url = result.place->url();
        // Swaps the URL's scheme for "place:": whatever stands before the first colon goes, so a
        // URL ending in ":network" reads "place:network".
        return "place place:" + url.substr(url.find(':') + 1);
    }
    return "none";
}

std::string describe(const Detection::Result& result)
{
    return std::string(contextWord(result.context)) + " " + describeLocation(result) + " hit-role "
        + result.hitRole.value_or("none") + " details \"" + result.details + "\"";
}

/// The folder a result shows, as a standardized path.
std::optional<std::string> folderPath(const Detection::Result& result)
{
    if (!result.folder)
        return std::nullopt;
    auto path = FileURL::path(*result.folder);
    if (!path)
        return std::nullopt;
    return FileURL::standardizedPath(*path);
}

// Checks the location part alone. A folder or place matches only when the result does not also
// carry the other kind.
bool locationMatches(Machine& machine, const ExpectedLocation& expected, const Detection::Result& result)
{
    switch (expected.kind) {
    case ExpectedLocation::Kind::unchecked:
        return true;
    case ExpectedLocation::Kind::folder:
        // Both paths are standardized, so two spellings of one folder compare equal.
        return !result.place && folderPath(result) == FileURL::standardizedPath(machine.path(expected.folder));
    case ExpectedLocation::Kind::place:
        return !result.folder && result.place == expected.place;
    case ExpectedLocation::Kind::none:
        return !result.folder && !result.place;
    }
    return false;
}

} // namespace

void addDetectionStatements(StatementTable& table)
{
    table.add({"detect", false, false, [](Arguments& args, const Statement&) -> Step {
                   auto point = args.point();
                   return [point](Machine& machine) {
                       auto& detector = machine.detector();
                       // Shared with the queued task, which may finish after this step has given
                       // up waiting and still needs somewhere to write.
                       auto answer = std::make_shared<std::optional<Detection::Result>>();
                       machine.detectionQueue().async([&detector, point, answer] {
                           // The answer is stored only after the folder is resolved, so the wait
                           // below cannot end on a half-finished result.
                           auto result = detector.detect(point);
                           detector.resolveFolder(result);
                           *answer = std::move(result);
                       });
                       if (!machine.runtime().runUntil([answer] { return answer->has_value(); }, detectLimit))
                           cannot("detection did not end within 60 s");
                       machine.detected = std::move(*answer);
                       return Outcome::done();
                   };
               }});

    table.add({"expect context", true, false, [](Arguments& args, const Statement&) -> Step {
                   auto word = args.choice("a context",
                       {contextWords[0], contextWords[1], contextWords[2], contextWords[3], contextWords[4]});
                   // `choice` admits only the five words, so the loop always replaces this
                   // starting value.
                   ClickContext context = ClickContext::other;
                   for (int i = 0; i < 5; ++i)
                       if (contextWords[i] == word)
                           context = static_cast<ClickContext>(i);
                   ExpectedLocation location;
                   if (args.accept("folder")) {
                       location.kind = ExpectedLocation::Kind::folder;
                       location.folder = args.path();
                   } else if (args.accept("place")) {
                       auto target = args.pathOrPlace();
                       // `pathOrPlace` also reads ordinary paths, which belong after `folder`, so
                       // they are refused here while the statement is compiled.
                       if (!std::holds_alternative<Place>(target))
                           args.fail("expected a place (place:NAME) after place");
                       location.kind = ExpectedLocation::Kind::place;
                       location.place = std::get<Place>(target);
                   } else if (args.accept("none")) {
                       location.kind = ExpectedLocation::Kind::none;
                   }
                   // Two levels keep two cases apart: an empty outer value means the statement did
                   // not mention the role, an empty inner one (`hit-role none`) that the result
                   // must have no role.
                   std::optional<std::optional<std::string>> hitRole;
                   if (args.accept("hit-role")) {
                       auto role = args.text("a role or none");
                       hitRole = role == "none" ? std::nullopt : std::optional<std::string>(role);
                   }
                   std::optional<std::string> details;
                   if (args.accept("details"))
                       details = args.quoted("the details text");
                   return [context, location, hitRole, details](Machine& machine) {
                       if (!machine.detected)
                           cannot("nothing was detected yet (use detect first)");
                       const auto& result = *machine.detected;
                       // Parts left out of the statement count as met; the details, when given,
                       // must be equal as a whole, not merely contained.
                       bool holds = result.context == context && locationMatches(machine, location, result)
                           && (!hitRole || *hitRole == result.hitRole) && (!details || *details == result.details);
                       return Outcome::check(holds, "detected " + describe(result));
                   };
               }});
}

} // namespace quarrow::sim::scenario
