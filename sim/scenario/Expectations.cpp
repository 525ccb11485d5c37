/*
 * Adds the `expect` statements that check deliveries, defaults, files, the frontmost application
 * and the log. Each reads its arguments when it is compiled, so a badly written statement fails
 * there, and returns a step that inspects the machine and reports what it found. The log checks
 * share `machine.logCursor`: a successful `expect log` moves it past the line it matched, which
 * limits later log checks to what follows.
 */
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"
#include "sim/World.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/PlistJson.h"
#include "sim/scenario/StatementTable.h"
#include "storage/DefaultsStore.h"

namespace quarrow::sim::scenario {
namespace {

// Registers one statement with the flags common to this group and hides the unused `Statement`
// from its compile function.
void addExpectation(StatementTable& table, std::string name, std::function<Step(Arguments&)> compile)
{
    table.add({std::move(name), true, false, [compile](Arguments& args, const Statement&) { return compile(args); }});
}

// Accepts the fixed mouse names, or "key:" followed by a name `keyCodeNamed` knows. Checking while
// compiling makes a misspelt event an error of the statement, not a mismatch at run time.
bool isDeliveryName(const std::string& name)
{
    static const std::vector<std::string> mouse = {"left-down", "left-up", "left-drag", "right-down", "right-up",
        "right-drag", "middle-down", "middle-up", "middle-drag"};
    if (std::find(mouse.begin(), mouse.end(), name) != mouse.end())
        return true;
    return name.starts_with("key:") && keyCodeNamed(name.substr(4));
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

std::string textOf(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

/// What the log statements share: an optional category, then the pattern.
struct LogQuery {
    // Empty when the statement gives no category; records of every category then qualify.
    std::string category;
    LogPattern pattern;

    bool matches(const LogRecord& record) const
    {
        if (!category.empty() && record.category != category)
            return false;
        // A search, not a full match: the expression may match anywhere in the message unless it
        // anchors itself.
        if (pattern.isRegex)
            return std::regex_search(record.message, std::regex(pattern.text));
        return record.message.find(pattern.text) != std::string::npos;
    }
};

LogQuery logQuery(Arguments& args)
{
    LogQuery query;
    if (auto first = args.peek(); first && first->kind == Token::Kind::word && !first->text.starts_with('/'))
        query.category = args.word("a category");
    query.pattern = args.logPattern();
    return query;
}

std::string describeRecord(const LogRecord& record)
{
    return record.subsystem + "[" + record.category + "] " + record.message;
}

} // namespace

void addExpectations(StatementTable& table)
{
    addExpectation(table, "expect delivered", [](Arguments& args) -> Step {
        auto id = args.text("a window id");
        std::vector<std::string> expected;
        if (!args.accept("none")) {
            while (!args.atEnd()) {
                auto name = args.word("an event");
                if (!isDeliveryName(name))
                    args.fail("unknown event \"" + name + "\"");
                expected.push_back(name);
            }
            // An empty list is refused, so that expecting no events has to be written out as
            // `none`.
            if (expected.empty())
                args.fail("missing the events (or none)");
        }
        return [id, expected](Machine& machine) {
            std::vector<std::string> received;
            for (const auto& delivery : machine.world().events().takeDeliveries(id))
                received.push_back(delivery.name);
            // The whole sequence must be equal: left-down left-up does not match left-down
            // left-drag left-up.
            return Outcome::check(
                received == expected, received.empty() ? "received nothing" : "received " + joined(received));
        };
    });

    addExpectation(table, "expect defaults", [](Arguments& args) -> Step {
        // The domain is recognized by the word count: three words are domain, key and value, fewer
        // mean the program's own domain. `absent` counts as the value here.
        std::string domain = args.remaining() == 3 ? args.text("a domain") : std::string(build::bundleIdentifier);
        auto key = args.text("a key");
        std::optional<PlistValue> expected;
        if (!args.accept("absent"))
            expected = args.defaultsValue();
        return [domain, key, expected](Machine& machine) {
            auto stored = machine.world().defaultsStore().persistentDomain(domain);
            std::optional<PlistValue> found;
            // A missing domain and a missing key both leave `found` empty, so either one satisfies
            // `absent`.
            if (stored)
                if (auto it = stored->find(key); it != stored->end())
                    found = it->second;
            if (!expected)
                return Outcome::check(!found, found ? "found " + describe(*found) : "");
            return Outcome::check(
                found && sameValue(*found, *expected), found ? "found " + describe(*found) : "found nothing");
        };
    });

    addExpectation(table, "expect file", [](Arguments& args) -> Step {
        auto path = args.path();
        auto what = args.choice("what to expect", {"exists", "missing", "json", "contains"});
        // Each form builds its own step, and the path is turned into a real one only when the step
        // runs, since that takes the machine.
        if (what == "exists" || what == "missing") {
            bool shouldExist = what == "exists";
            return [path, shouldExist](Machine& machine) {
                bool exists = machine.world().files().exists(machine.path(path));
                return Outcome::check(exists == shouldExist, exists ? "it exists" : "it is missing");
            };
        }
        if (what == "json") {
            auto expected = args.json("a JSON literal");
            return [path, expected](Machine& machine) {
                auto read = machine.world().files().read(machine.path(path));
                if (!read)
                    return Outcome::failed("it cannot be read: " + *read.error);
                // With exceptions turned off, malformed text gives a discarded value, which
                // becomes an ordinary failure below.
                auto found = nlohmann::json::parse(textOf(*read.value), nullptr, false);
                if (found.is_discarded())
                    return Outcome::failed("it is not JSON");
                // Compares parsed values, so spacing and the order of object keys in the file do
                // not matter.
                return Outcome::check(found == expected, "it holds " + found.dump());
            };
        }
        auto text = args.quoted("the text");
        return [path, text](Machine& machine) {
            auto read = machine.world().files().read(machine.path(path));
            if (!read)
                return Outcome::failed("it cannot be read: " + *read.error);
            auto bytes = textOf(*read.value);
            return Outcome::check(bytes.find(text) != std::string::npos,
                "its " + std::to_string(bytes.size()) + " bytes do not hold the text");
        };
    });

    addExpectation(table, "expect frontmost", [](Arguments& args) -> Step {
        auto bundleId = args.text("a bundle id");
        return [bundleId](Machine& machine) {
            auto& world = machine.world();
            auto app = world.apps().app(world.apps().frontmostPid());
            if (!app)
                return Outcome::failed("no application is frontmost");
            // An application without a bundle identifier is compared by its name, so the statement
            // can name it that way.
            auto frontmost = app->bundleIdentifier.value_or(app->name);
            return Outcome::check(frontmost == bundleId, frontmost + " is frontmost");
        };
    });

    addExpectation(table, "expect log", [](Arguments& args) -> Step {
        auto query = logQuery(args);
        return [query](Machine& machine) {
            machine.world();
            auto records = machine.logLines().records();
            // Takes the first match from the cursor on. With the cursor at 4 and a match at index
            // 6 it moves to 7, so consecutive `expect log` statements must match in log order.
            // Without a match the cursor stays where it was.
            for (auto i = machine.logCursor; i < records.size(); ++i)
                if (query.matches(records[i])) {
                    machine.logCursor = i + 1;
                    return Outcome::passed();
                }
            // The minimum keeps the unsigned subtraction from wrapping when the cursor lies past
            // the end: 3 records and a cursor of 5 give 0.
            auto after = records.size() - std::min(machine.logCursor, records.size());
            return Outcome::failed("no line matches among the " + std::to_string(after) + " after the log cursor");
        };
    });

    addExpectation(table, "expect no-log", [](Arguments& args) -> Step {
        auto query = logQuery(args);
        return [query](Machine& machine) {
            machine.world();
            auto records = machine.logLines().records();
            // Looks at the records from the cursor to the present end and leaves the cursor alone,
            // so a later `expect log` can still match them. Lines logged after this step are not
            // covered.
            for (auto i = machine.logCursor; i < records.size(); ++i)
                if (query.matches(records[i]))
                    return Outcome::failed("line " + std::to_string(i + 1) + " matches: " + describeRecord(records[i]));
            return Outcome::passed();
        };
    });
}

} // namespace quarrow::sim::scenario
