/*
 * Prepares the simulated Mac that a scenario runs on: its user, screens, files, defaults,
 * permissions, applications, windows, volumes, servers and delays. Each parser checks what the
 * words alone can show, such as a malformed address or a missing path, while its step checks what
 * depends on the machine, such as a window id already taken. Paths are kept as written and
 * resolved by the machine only when the step runs. The steps change the simulated world directly
 * and report plain success, or stop the file through `cannot`; none of them is an expectation.
 */
#include <string>
#include <vector>

#include "platform/BuildSettings.h"
#include "sim/ShareFolders.h"
#include "sim/SimNetwork.h"
#include "sim/SimNetworkMounts.h"
#include "sim/SimPermissions.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"
#include "sim/scenario/Machine.h"
#include "sim/scenario/StatementTable.h"
#include "storage/DefaultsStore.h"

namespace quarrow::sim::scenario {
namespace {

// The application whose automation consent `permission finder` sets.
const std::string finderBundleId = "com.apple.finder";

// Takes all remaining words as paths, so it has to be the last thing a parser reads. The list may
// be empty; the callers reject that.
std::vector<ScenarioPath> paths(Arguments& args)
{
    std::vector<ScenarioPath> list;
    while (!args.atEnd())
        list.push_back(args.path());
    return list;
}

bool isAddress(const std::string& text)
{
    int parts = 0;
    std::size_t i = 0;
    // The bound includes the text's end, so that a trailing dot yields one more, empty part: in
    // `1.2.3.` the last round starts at 6, which is the length, and fails. An empty text fails the
    // same way in the first round.
    while (i <= text.size()) {
        auto end = text.find('.', i);
        if (end == std::string::npos)
            end = text.size();
        // The order of the tests matters: `std::stoi` throws on an empty or non-numeric part, and
        // the limit of three digits keeps the number within range.
        auto part = text.substr(i, end - i);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos
            || std::stoi(part) > 255)
            return false;
        ++parts;
        // Steps over the dot. After the last part this is one past the length, which ends the
        // loop.
        i = end + 1;
    }
    return parts == 4;
}

/// Reads the optional DOMAIN before the KEY of a defaults statement: present when `words` words remain.
std::string domainIfGiven(Arguments& args, std::size_t wordsWithDomain)
{
    // The count includes the domain itself, so this has to run before the parser reads anything
    // else. With 3 for `defaults write`, the words DOMAIN KEY VALUE name a domain, while KEY VALUE
    // leaves two and means the app's own.
    return args.remaining() == wordsWithDomain ? args.text("a domain") : std::string(build::bundleIdentifier);
}

// The process id of a running application. It stops the file when there is none, so callers need
// no test of their own.
std::int32_t runningPid(Machine& machine, const std::string& bundleId)
{
    auto pid = machine.world().apps().pidOf(bundleId);
    if (!pid)
        cannot("no application runs with bundle id \"" + bundleId + "\"");
    return *pid;
}

/// The process a statement names by bundle id, or none for every application.
std::optional<std::int32_t> pidOrAll(Machine& machine, const std::optional<std::string>& bundleId)
{
    // Only an absent id means every application. An id that matches nothing running stops the file
    // and does not widen the statement to all.
    if (!bundleId)
        return std::nullopt;
    return runningPid(machine, *bundleId);
}

} // namespace

// Registers the statements with the table. The steps capture their values by copy, because they
// run after the parser and its locals are gone.
void addSetupStatements(StatementTable& table)
{
    addStatement(table, "user", [](Arguments& args) -> Step {
        auto name = args.text("a user name");
        // Refuses whatever could not serve as a single path component.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            args.fail("\"" + name + "\" cannot be a user name");
        return [name](Machine& machine) {
            // Whether the Mac has been used already is known only to the machine, so this ordering
            // rule is checked when the step runs and not while the script is read.
            if (!machine.setUserName(name))
                cannot("\"user\" must come before every statement that uses the simulated Mac");
            return Outcome::done();
        };
    });

    addStatement(table, "computer-name", [](Arguments& args) -> Step {
        // No value stands for `none` and clears the name, which is different from setting an empty
        // one.
        std::optional<std::string> name;
        if (!args.accept("none"))
            name = args.quoted("the computer's name");
        return [name](Machine& machine) {
            if (name)
                machine.world().systemInfo().setComputerName(*name);
            else
                machine.world().systemInfo().clearComputerName();
            return Outcome::done();
        };
    });

    addStatement(table, "screen", [](Arguments& args) -> Step {
        auto frame = args.rect();
        // Handed on as absent when the script gives no visible area; nothing is filled in here.
        std::optional<Rect> visible;
        if (args.accept("visible"))
            visible = args.rect();
        return [frame, visible](Machine& machine) {
            machine.addScreen(frame, visible);
            return Outcome::done();
        };
    });

    addStatement(table, "folder", [](Arguments& args) -> Step {
        auto list = paths(args);
        if (list.empty())
            args.fail("missing a path");
        return [list](Machine& machine) {
            // Works through the paths in order and stops at the first failure; the folders made
            // before it remain.
            for (const auto& path : list)
                if (auto result = machine.world().files().createDirectories(machine.path(path)); !result)
                    cannot("cannot create the folder " + machine.path(path) + ": " + *result.error);
            return Outcome::done();
        };
    });

    // Shared by `file` and `write`. The path must already be resolved by the machine. It captures
    // nothing, so the parsers and steps can each hold a copy of it.
    auto writeFile = [](Machine& machine, const std::string& path, const std::string& text) {
        auto& files = machine.world().files();
        auto slash = path.rfind('/');
        // Creates the parent folders first. For `/a/b.txt` the last slash is at 2 and `/a` is
        // created; for `/b.txt` it is at 0, and the root needs no creating.
        if (slash > 0)
            if (auto result = files.createDirectories(path.substr(0, slash)); !result)
                cannot("cannot create the folder of " + path + ": " + *result.error);
        // Tested separately so that the report names the real reason and not just a failed write.
        if (files.isDirectory(path))
            cannot(path + " is a folder");
        if (auto result = files.writeAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end())); !result)
            cannot("cannot write " + path + ": " + *result.error);
    };

    addStatement(table, "file", [writeFile](Arguments& args) -> Step {
        auto list = paths(args);
        if (list.empty())
            args.fail("missing a path");
        return [list, writeFile](Machine& machine) {
            // Writes an empty text, so a file that already exists is emptied.
            for (const auto& path : list)
                writeFile(machine, machine.path(path), {});
            return Outcome::done();
        };
    });

    // Added to the table directly because its parser needs the statement itself: the text to write
    // is in the statement's body, not among the arguments.
    table.add({"write", false, true, [writeFile](Arguments& args, const Statement& statement) -> Step {
                   auto path = args.path();
                   // A statement without a body writes an empty file.
                   auto text = statement.body.value_or("");
                   return [path, text, writeFile](Machine& machine) {
                       writeFile(machine, machine.path(path), text);
                       return Outcome::done();
                   };
               }});

    addStatement(table, "defaults write", [](Arguments& args) -> Step {
        auto domain = domainIfGiven(args, 3);
        auto key = args.text("a key");
        auto value = args.defaultsValue();
        return [domain, key, value](Machine& machine) {
            machine.world().defaultsStore().defaultsWrite(domain, key, value);
            return Outcome::done();
        };
    });

    addStatement(table, "defaults delete", [](Arguments& args) -> Step {
        // One less than for `defaults write`, as no value follows the key: DOMAIN KEY is two
        // words, KEY alone means the app's own domain.
        auto domain = domainIfGiven(args, 2);
        auto key = args.text("a key");
        return [domain, key](Machine& machine) {
            machine.world().defaultsStore().defaultsDelete(domain, key);
            return Outcome::done();
        };
    });

    addStatement(table, "permission", [](Arguments& args) -> Step {
        // The permission is read first because the two accept different states: accessibility is
        // granted or denied, while the Finder's can also be not asked yet or unknown.
        auto which = args.choice("a permission", {"accessibility", "finder"});
        if (which == "accessibility") {
            bool granted = args.choice("a state", {"granted", "denied"}) == "granted";
            return [granted](Machine& machine) {
                machine.world().permissions().setAccessibilityGranted(granted);
                return Outcome::done();
            };
        }
        auto state = args.choice("a state", {"granted", "denied", "not-asked", "unknown"});
        return [state](Machine& machine) {
            auto& permissions = machine.world().permissions();
            if (state == "unknown") {
                // The system cannot tell: Finder is not reachable for the question.
                permissions.setAutomationFailure(finderBundleId, -600);
                return Outcome::done();
            }
            // Clears what an earlier `unknown` set; otherwise that failure would still be in place
            // beside the new consent.
            permissions.setAutomationFailure(finderBundleId, std::nullopt);
            // The last case is `not-asked`: the parser lets through four states, and `unknown` has
            // returned above.
            permissions.setAutomationConsent(finderBundleId,
                state == "granted"      ? AutomationConsent::granted
                    : state == "denied" ? AutomationConsent::denied
                                        : AutomationConsent::notAsked);
            return Outcome::done();
        };
    });

    addStatement(table, "app", [](Arguments& args) -> Step {
        auto bundleId = args.text("a bundle id");
        // Stays empty when the script gives no name, and is passed on like that.
        std::string name;
        if (args.accept("name"))
            name = args.quoted("the application's name");
        return [bundleId, name](Machine& machine) {
            machine.world().apps().launchApp({bundleId, name, std::nullopt});
            return Outcome::done();
        };
    });

    addStatement(table, "window", [](Arguments& args) -> Step {
        auto id = args.text("a window id");
        args.require("of");
        auto bundleId = args.text("a bundle id");
        args.require("at");
        auto frame = args.rect();
        std::string title;
        if (args.accept("title"))
            title = args.quoted("the window's title");
        return [id, bundleId, frame, title](Machine& machine) {
            auto& world = machine.world();
            // Checked before the launch, so that a taken id stops the file without having started
            // an application.
            if (world.windows().window(id))
                cannot("the window id \"" + id + "\" is taken");
            // Supplies the process id that the window belongs to, so the script needs no `app`
            // statement first.
            auto pid = world.apps().launchApp({bundleId, {}, std::nullopt});
            world.windows().addWindow({.id = id, .pid = pid, .frame = frame, .title = title});
            return Outcome::done();
        };
    });

    addStatement(table, "mount", [](Arguments& args) -> Step {
        auto type = args.text("a file-system type");
        auto from = args.text("what is mounted");
        args.require("at");
        auto path = args.path();
        // The optional words are taken in this fixed order. After `external` the word `removable`
        // is no longer accepted, so the two flags are never both set.
        bool isNetwork = args.accept("network");
        bool isExternal = args.accept("external");
        bool isRemovable = !isExternal && args.accept("removable");
        std::optional<std::string> volumeName;
        if (args.accept("volume-name"))
            volumeName = args.quoted("the volume's name");
        return [=](Machine& machine) {
            auto& world = machine.world();
            auto mountPoint = machine.path(path);
            world.files().createDirectories(mountPoint);
            // The third value is the opposite of `network`: true for a local file system. The
            // share folders below are given the same description.
            world.volumes().addMount({mountPoint, from, !isNetwork, type});
            // A share of a known server shows its own folders there.
            world.shareFolders().show({mountPoint, from, !isNetwork, type});
            // Only a mount from a device gets a disk record. The prefix `/dev/` is five characters
            // long, so `/dev/disk2s1` is recorded as `disk2s1`.
            if (from.starts_with("/dev/")) {
                auto name = volumeName;
                // Without a given name the volume is called after the last part of its mount
                // point: `/Volumes/Backup` gives `Backup`. The root has no such part and so needs
                // a fixed name.
                if (!name)
                    name = mountPoint == "/" ? "Macintosh HD" : mountPoint.substr(mountPoint.rfind('/') + 1);
                // The first flag is true only for a disk that is neither external nor removable.
                // `removable` gives false and true, `external` gives false and false, and neither
                // word gives true and false.
                world.volumes().addDisk(from.substr(5), {!isExternal && !isRemovable, isRemovable, name});
            }
            return Outcome::done();
        };
    });

    addStatement(table, "unmount", [](Arguments& args) -> Step {
        auto path = args.path();
        return [path](Machine& machine) {
            // Comes before hiding the share's folders, so a path where nothing is mounted stops
            // the file with the folders untouched.
            if (!machine.world().volumes().removeMount(machine.path(path)))
                cannot("nothing is mounted at " + machine.path(path));
            machine.world().shareFolders().hide(machine.path(path));
            return Outcome::done();
        };
    });

    addStatement(table, "server", [](Arguments& args) -> Step {
        SimServer server;
        server.name = args.text("a host name");
        // The options can come in any order, and the loop ends at the first word that is none of
        // them. A repeated `share` adds another share, while a repeated `ip` replaces the address
        // before it.
        for (;;) {
            if (args.accept("ip")) {
                auto address = args.text("an address A.B.C.D");
                // Checked while the script is read, so a mistyped address is reported before any
                // statement runs.
                if (!isAddress(address))
                    args.fail("\"" + address + "\" is not an address A.B.C.D");
                server.address = address;
            } else if (args.accept("share")) {
                server.shares.push_back(args.text("a share name"));
            } else if (args.accept("needs-password")) {
                server.password = "password";
            } else if (args.accept("offline")) {
                server.isOffline = true;
            } else {
                break;
            }
        }
        return [server](Machine& machine) {
            machine.world().network().addServer(server);
            return Outcome::done();
        };
    });

    addStatement(table, "dns", [](Arguments& args) -> Step {
        auto host = args.text("a host name");
        std::optional<std::string> address;
        // `none` leaves the address without a value, and the entry is then set for the host with
        // no address. Anything else has to pass `isAddress`.
        if (!args.accept("none")) {
            address = args.text("an address A.B.C.D or none");
            if (!isAddress(*address))
                args.fail("\"" + *address + "\" is not an address A.B.C.D");
        }
        return [host, address](Machine& machine) {
            machine.world().network().setNameEntry(host, address);
            return Outcome::done();
        };
    });

    addStatement(table, "password-dialog", [](Arguments& args) -> Step {
        AuthenticationAnswer answer;
        auto choice = args.choice("what the user does", {"cancel", "right", "wrong"});
        // For `right` the kind alone says that the server's own password is entered, so the script
        // need not know it and `password` is left alone.
        answer.kind = choice == "cancel" ? AuthenticationAnswer::Kind::cancel
            : choice == "right"          ? AuthenticationAnswer::Kind::enterServerPassword
                                         : AuthenticationAnswer::Kind::enterPassword;
        // Must differ from the password that `needs-password` gives a server, or `wrong` would let
        // the user in.
        if (choice == "wrong")
            answer.password = "not the password";
        // Without `after`, the answer keeps its default delay.
        if (args.accept("after"))
            answer.after = args.seconds("how long the user takes");
        return [answer](Machine& machine) {
            machine.world().networkMounts().setAuthenticationAnswer(answer);
            return Outcome::done();
        };
    });

    addStatement(table, "mount-latency", [](Arguments& args) -> Step {
        auto latency = args.seconds("a latency");
        return [latency](Machine& machine) {
            machine.world().networkMounts().setMountLatency(latency);
            return Outcome::done();
        };
    });

    addStatement(table, "ax latency", [](Arguments& args) -> Step {
        auto latency = args.seconds("a latency");
        std::optional<std::string> bundleId;
        if (!args.atEnd())
            bundleId = args.text("a bundle id");
        return [latency, bundleId](Machine& machine) {
            // The application is looked up when the step runs, so it must have been started by an
            // earlier statement. The delay is set for that process id, or for every application
            // when no id was given.
            machine.world().accessibility().setAXLatency(latency, pidOrAll(machine, bundleId));
            return Outcome::done();
        };
    });

    addStatement(table, "ax fail", [](Arguments& args) -> Step {
        std::optional<std::string> bundleId;
        if (!args.atEnd())
            bundleId = args.text("a bundle id");
        return [bundleId](Machine& machine) {
            // Uses the same scope as `ax latency`: one running application, or all of them when
            // the script names none.
            machine.world().accessibility().setAXFailure(AXError::cannotComplete, pidOrAll(machine, bundleId));
            return Outcome::done();
        };
    });

    addStatement(table, "ax ok", [](Arguments& args) -> Step {
        std::optional<std::string> bundleId;
        if (!args.atEnd())
            bundleId = args.text("a bundle id");
        return [bundleId](Machine& machine) {
            // An id has to belong to a running application here too, even though the statement
            // only restores normal behaviour.
            machine.world().accessibility().setAXNormal(pidOrAll(machine, bundleId));
            return Outcome::done();
        };
    });

    addStatement(table, "double-click-interval", [](Arguments& args) -> Step {
        auto interval = args.seconds("an interval");
        return [interval](Machine& machine) {
            machine.world().events().setDoubleClickInterval(interval);
            return Outcome::done();
        };
    });

    addStatement(table, "log private", [](Arguments& args) -> Step {
        // Reduced to a yes or no while the script is read, so the step has nothing left to reject.
        bool shows = args.choice("on or off", {"on", "off"}) == "on";
        return [shows](Machine& machine) {
            machine.world().logs().setShowsPrivate(shows);
            return Outcome::done();
        };
    });
}

} // namespace quarrow::sim::scenario
