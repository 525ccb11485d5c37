/*
 * Runs a script in two stages: `run` parses the source into blocks, then a `Run` walks them in
 * order, keeping the stack of time-outs and the last command's result. A command told to Finder by
 * name goes through `finderEvent`, which checks that Finder runs and may be controlled, spends its
 * latency and then hands the command to a `FinderDictionary`. That class resolves references
 * against the world and acts on the Finder model. Errors travel as a thrown `Failure` up to `run`,
 * which returns them as a failed result. The world's lock is taken in short scopes, so it is free
 * during the waits.
 */
#include "sim/SimScripting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <variant>
#include <vector>

#include "platform/Permissions.h"
#include "platform/Runtime.h"
#include "sim/Finder.h"
#include "sim/ScriptSyntax.h"
#include "sim/SimPermissions.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

namespace fs = std::filesystem;
using namespace ScriptSyntax;

/// How long a command waits for its answer outside every "with timeout" block.
constexpr Duration defaultTimeout = seconds(120);
constexpr const char* finderBundleIdentifier = "com.apple.finder";
// Matched without regard to case against the name in a tell, and reported as the application in
// Finder's errors.
constexpr const char* finderName = "Finder";

// Holds a path on the simulated Mac, not on the host; `hostPath` translates it before the file
// system is asked. The home and desktop references are made without checking that the folder
// exists.
struct FolderRef {
    std::string path;
};
// May name nothing at all, or a folder: a POSIX file is made from text alone, and whoever uses it
// checks the disk.
struct FileRef {
    std::string path;
};
// Keeps the window's id rather than its index, so it is tied to that window and not to its
// position in the list.
struct WindowRef {
    std::string id;
};
/// What a reference evaluates to: nothing, a text, a number, a folder, a POSIX file, a window or a special place.
using Value = std::variant<std::monostate, std::string, double, FolderRef, FileRef, WindowRef, Location>;

/// Stops the script; caught in `run` (or dropped, for a command Finder carries out after the script gave up).
struct Failure {
    ScriptError error;
};

// With an application, the message gets its prefix: "Can’t get x." from Finder becomes "Finder got
// an error: Can’t get x.". Pass `std::nullopt` for an error of the script itself, which keeps the
// message as it is and names no application.
[[noreturn]] void fail(int number, std::string message, std::optional<std::string> application = finderName)
{
    if (application)
        message = *application + " got an error: " + message;
    throw Failure{{number, std::move(message), std::move(application)}};
}

std::string lowered(std::string s)
{
    // The lambda takes an unsigned char because `std::tolower` is undefined for negative values
    // other than EOF, which the bytes of UTF-8 text can be as plain char. Letters are changed byte
    // by byte, so multi-byte characters are not case-folded.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The root already ends in a slash, so it is a special case: "/" and "Users" give "/Users", not
// "//Users".
std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string numberText(double number)
{
    // Default stream formatting drops a needless fraction and keeps six significant digits: 3.0
    // reads "3" and 0.5 reads "0.5".
    std::ostringstream out;
    out << number;
    return out.str();
}

/// Evaluates references and carries out commands in Finder; runs under the world's lock.
class FinderDictionary {
public:
    FinderDictionary(World& world, Finder& finder)
        : world(world)
        , finder(finder)
    {
    }

    /// The command's result as text, when it is text.
    std::optional<std::string> perform(const Command& command)
    {
        switch (command.kind) {
        case Command::Kind::activate:
            world.apps().requestActivation(world.apps().finderPid());
            return std::nullopt;
        case Command::Kind::get:
            // Only texts and numbers come back as a result; a folder, file, window or place
            // evaluates without error but yields no text.
            return textOf(evaluate(command.subject, 0));
        case Command::Kind::set:
            set(command);
            return std::nullopt;
        case Command::Kind::makeFinderWindow: {
            // Without a value, the window opens on Finder's own default; with one, the value must
            // be something a window can show.
            auto target = command.value.empty() ? std::optional(finder.newWindowTarget())
                                                : shownTarget(evaluate(command.value, 0));
            if (!target)
                fail(scriptError::cannotSet, "Can’t make class Finder window.");
            finder.openWindow(*target);
            return std::nullopt;
        }
        }
        return std::nullopt;
    }

    /// Reads `expression` from its innermost piece out to the piece at `from`.
    Value evaluate(const Expression& expression, std::size_t from)
    {
        Value value;
        // Pieces are stored outermost first, so the walk goes backwards and `value` always holds
        // the container of the next piece. `URL of folder "Docs" of home` is stored as property,
        // folder, home: home gives the home path, the folder adds "/Docs", and the property turns
        // that into a URL. An empty expression leaves the value empty.
        for (std::size_t i = expression.size(); i-- > from;) {
            const auto& piece = expression[i];
            bool hasContainer = i + 1 < expression.size();
            // Declared to return a `Value` so that it fits in value expressions, but it always
            // throws. It passes `i` on, so the message is rendered from the piece that failed.
            auto cantGet
                = [&]() -> Value { fail(scriptError::noSuchObject, "Can’t get " + render(expression, i) + "."); };
            // For pieces that stand on their own: having a container, as in `home of folder "x"`,
            // is an error.
            auto alone = [&](Value v) { return hasContainer ? cantGet() : v; };
            switch (piece.kind) {
            case Piece::Kind::text:
                value = alone(piece.name);
                break;
            case Piece::Kind::number:
                value = alone(piece.number);
                break;
            case Piece::Kind::startupDisk:
                value = alone(FolderRef{"/"});
                break;
            case Piece::Kind::home:
                value = alone(FolderRef{world.homeFolder()});
                break;
            case Piece::Kind::desktop:
                value = alone(FolderRef{world.homeFolder() + "/Desktop"});
                break;
            case Piece::Kind::posixFile:
                value = alone(FileRef{posixPath(piece.name)});
                break;
            case Piece::Kind::disk:
                if (auto mountPoint = hasContainer ? std::nullopt : disk(piece.name))
                    value = FolderRef{*mountPoint};
                else
                    cantGet();
                break;
            case Piece::Kind::folder: {
                // A folder without a container is looked up on the desktop, as Finder does. A
                // container without a path, such as a window or a special place, leads to the
                // "Can’t get" error.
                auto container = hasContainer ? folderPath(value) : std::optional(world.homeFolder() + "/Desktop");
                auto child = container ? folder(*container, piece.name) : std::nullopt;
                if (!child)
                    cantGet();
                value = FolderRef{*child};
                break;
            }
            case Piece::Kind::finderWindow: {
                auto ids = finder.windowIds();
                if (hasContainer)
                    cantGet();
                // Indexes count from 1: with two windows, 1 and 2 are accepted, while 0 and 3
                // fail. The check must come before the conversion to an unsigned index below. A
                // fraction is cut off, so 1.5 picks the first window.
                if (piece.number < 1 || piece.number > double(ids.size()))
                    fail(scriptError::invalidIndex, "Can’t get " + render(expression, i) + ". Invalid index.");
                value = WindowRef{ids[std::size_t(piece.number) - 1]};
                break;
            }
            case Piece::Kind::property:
                value = property(piece.name, value, cantGet);
                break;
            }
        }
        return value;
    }

private:
    // Reads a property of the value found so far. "target" needs a window, "URL" needs a folder or
    // an existing file, and any other name is answered with the display name.
    template <class CantGet> Value property(const std::string& name, const Value& of, CantGet cantGet)
    {
        auto window = std::get_if<WindowRef>(&of);
        // Stays empty when the value is not a window or when Finder has no target for its id; both
        // then end in `cantGet`.
        std::optional<FinderTarget> shown = window ? finder.target(window->id) : std::nullopt;
        if (name == "target") {
            if (!shown)
                return cantGet();
            // A target is either a folder path or a special place, so once the path is ruled out
            // the `std::get` below cannot throw.
            if (auto path = std::get_if<std::string>(&*shown))
                return FolderRef{*path};
            return std::get<Location>(*shown);
        }
        if (name == "URL") {
            if (auto folder = std::get_if<FolderRef>(&of))
                return Finder::fileURL(folder->path);
            // The directory flag is passed along because a POSIX file may well name a folder.
            if (auto file = std::get_if<FileRef>(&of); file && exists(file->path))
                return Finder::fileURL(file->path, isDirectory(file->path));
            return cantGet();
        }
        // A window's name is the title of what it shows, not a text of its own.
        if (shown)
            return finder.title(*shown);
        if (auto folder = std::get_if<FolderRef>(&of))
            return finder.title(folder->path);
        if (auto place = std::get_if<Location>(&of))
            return finder.title(*place);
        if (auto file = std::get_if<FileRef>(&of); file && exists(file->path))
            return fs::path(file->path).filename().string();
        return cantGet();
    }

    // Changes the target of a Finder window, the one property that can be set.
    void set(const Command& command)
    {
        auto cantSet = [&] {
            fail(scriptError::cannotSet, "Can’t set " + render(command.subject) + " to " + render(command.value) + ".");
        };
        // Must run before `front()` is used further down, as an empty subject has no first piece.
        if (command.subject.empty() || command.subject.front().kind != Piece::Kind::property)
            cantSet();
        // Starts at 1 to leave out the property itself and get the object that holds it. Errors in
        // the holder come first: with two windows open, setting the target of window 9 reports an
        // invalid index rather than "Can’t set".
        auto holder = evaluate(command.subject, 1);
        auto window = std::get_if<WindowRef>(&holder);
        if (command.subject.front().name != "target" || !window)
            cantSet();
        auto target = shownTarget(evaluate(command.value, 0));
        if (!target || !finder.setTarget(window->id, *target))
            cantSet();
    }

    /// What a window can be told to show: a folder, a POSIX file that is a folder, or a place.
    std::optional<FinderTarget> shownTarget(const Value& value)
    {
        if (auto folder = std::get_if<FolderRef>(&value))
            return folder->path;
        if (auto file = std::get_if<FileRef>(&value); file && isDirectory(file->path))
            return file->path;
        if (auto place = std::get_if<Location>(&value))
            return *place;
        return std::nullopt;
    }

    // The path of a value that can contain folders. It differs from `shownTarget` in refusing
    // special places, which a window can show but which have no path to search.
    std::optional<std::string> folderPath(const Value& value)
    {
        if (auto folder = std::get_if<FolderRef>(&value))
            return folder->path;
        if (auto file = std::get_if<FileRef>(&value); file && isDirectory(file->path))
            return file->path;
        return std::nullopt;
    }

    // Empty for values that have no text form; this is not an error.
    static std::optional<std::string> textOf(const Value& value)
    {
        if (auto text = std::get_if<std::string>(&value))
            return *text;
        if (auto number = std::get_if<double>(&value))
            return numberText(*number);
        return std::nullopt;
    }

    /// A POSIX path made absolute and plain: relative paths start at "/".
    static std::string posixPath(const std::string& text)
    {
        // The leading slash makes relative text absolute, and normalising removes doubled slashes
        // and dot steps: "a/../b/" becomes "/b/", then "/b" once the loop has run. The loop stops
        // at one character so that "/" itself survives.
        auto normal = fs::path("/" + text).lexically_normal().generic_string();
        while (normal.size() > 1 && normal.back() == '/')
            normal.pop_back();
        return normal;
    }

    bool exists(const std::string& path) const
    {
        // The overload with an error code is used so that a path that cannot be examined reads as
        // false instead of throwing past the `Failure` handlers.
        std::error_code error;
        return fs::exists(world.hostPath(path), error);
    }
    bool isDirectory(const std::string& path) const
    {
        std::error_code error;
        return fs::is_directory(world.hostPath(path), error);
    }

    /** The folder a Finder name picks inside `container`: a "/" in the name is a ":" on disk; the exact name first,
        then one that differs only in case, as the startup disk's file system matches names. */
    std::optional<std::string> folder(const std::string& container, const std::string& name)
    {
        auto onDisk = name;
        std::replace(onDisk.begin(), onDisk.end(), '/', ':');
        // These names would pass the directory test below but lead to the container itself or its
        // parent, not to a folder inside it.
        if (onDisk.empty() || onDisk == "." || onDisk == "..")
            return std::nullopt;
        if (isDirectory(joined(container, onDisk)))
            return joined(container, onDisk);
        std::error_code error;
        // The fallback returns the entry as spelled on disk: asking for "docs" finds "Docs" and
        // gives a path ending in "Docs". If several entries differ only in case, the first one in
        // directory order wins.
        auto wanted = lowered(onDisk);
        for (fs::directory_iterator it(world.hostPath(container), error), end; !error && it != end;
             it.increment(error)) {
            auto entry = it->path().filename().string();
            // The directory test keeps the search going past a plain file whose name matches.
            if (lowered(entry) == wanted && isDirectory(joined(container, entry)))
                return joined(container, entry);
        }
        return std::nullopt;
    }

    /// The mount point of the disk Finder shows under `name`: the startup disk, or a volume under /Volumes.
    std::optional<std::string> disk(const std::string& name)
    {
        auto wanted = lowered(name);
        // The startup disk is compared by the title Finder gives "/", since its mount point has no
        // last component to use as a name.
        if (lowered(finder.title(std::string("/"))) == wanted)
            return std::string("/");
        for (const auto& mount : world.volumes().mountTable()) {
            if (mount.mountPoint.rfind("/Volumes/", 0) != 0)
                continue;
            // A volume goes by the last part of its mount point, so "/Volumes/Data" answers to
            // "data" in any case. It must also exist as a folder, or the mount is passed over.
            if (lowered(fs::path(mount.mountPoint).filename().string()) == wanted && isDirectory(mount.mountPoint))
                return mount.mountPoint;
        }
        return std::nullopt;
    }

    World& world;
    Finder& finder;
};

} // namespace

/// One run of a script: the time-outs in force and the last result.
struct SimScripting::Run {
    SimScripting& owner;
    // The innermost time-out is last. The default at the bottom is never popped, so `back()` is
    // valid throughout the run.
    std::vector<Duration> timeouts{defaultTimeout};
    std::optional<std::string> result;

    // Walks the statements in order and calls itself for nested ones. `application` is the target
    // of the nearest enclosing tell, or empty outside any tell.
    void block(const Block& statements, const std::optional<std::string>& application)
    {
        for (const auto& statement : statements) {
            switch (statement.kind) {
            case Statement::Kind::timeout:
                // Negative times count as zero, which makes any command with a latency time out.
                // If the body throws, the pop is skipped, which does no harm because the failure
                // ends the whole run.
                timeouts.push_back(seconds(std::max(0.0, statement.seconds)));
                block(statement.body, application);
                timeouts.pop_back();
                break;
            case Statement::Kind::tell:
                // An inner tell replaces the outer application for its body only.
                block(statement.body, statement.application);
                break;
            case Statement::Kind::command:
                // Each command overwrites the result, even with nothing, so a script ending in
                // `activate` returns no text whatever it read before.
                result = command(statement.command, application);
                break;
            }
        }
    }

    // Picks who answers: this program outside a tell, Finder through `finderEvent`, or another
    // running application, which only understands `activate`.
    std::optional<std::string> command(const Command& command, const std::optional<std::string>& application)
    {
        auto& world = owner.world;
        if (!application) {
            auto guard = world.lock();
            if (command.kind == Command::Kind::activate) {
                world.apps().activate(world.apps().ownPid());
                return std::nullopt;
            }
            if (command.kind == Command::Kind::set)
                fail(scriptError::cannotSet,
                    "Can’t set " + render(command.subject) + " to " + render(command.value) + ".", std::nullopt);
            // Outside a tell, the command runs at once: it needs no consent, spends no latency and
            // is not counted as a Finder event.
            return FinderDictionary(world, owner.finder).perform(command);
        }
        // Comes before the world is locked, because `finderEvent` sleeps and takes the lock itself
        // when needed.
        if (lowered(*application) == lowered(finderName))
            return finderEvent(command);
        auto guard = world.lock();
        for (const auto& app : world.apps().runningApps()) {
            // Names match in any case, bundle identifiers only exactly. The first match decides,
            // and the loop never goes on to a second one.
            if (lowered(app.name) != lowered(*application) && app.bundleIdentifier != *application)
                continue;
            if (command.kind != Command::Kind::activate)
                fail(-1708, "Can’t continue.", app.name);
            world.apps().requestActivation(app.pid);
            return std::nullopt;
        }
        fail(scriptError::applicationNotRunning, "Application isn’t running.", *application);
    }

    // Carries out one Apple event to Finder. The checks come before the wait, so a missing Finder
    // or a refusal fails without spending any latency.
    std::optional<std::string> finderEvent(const Command& command)
    {
        auto& world = owner.world;
        {
            auto guard = world.lock();
            auto pid = world.apps().finderPid();
            if (pid == 0 || !world.apps().app(pid))
                fail(scriptError::applicationNotRunning, "Application isn’t running.");
        }
        {
            auto status = world.permissions().automationPermission(finderBundleIdentifier, false);
            // Thrown directly rather than through `fail`, because this message must not start with
            // "Finder got an error". Any other status that is not granted is passed on as the
            // error number.
            if (status == automationStatus::notPermitted || status == automationStatus::consentRequired)
                throw Failure{
                    {scriptError::notAuthorized, "Not authorized to send Apple events to Finder.", finderName}};
            if (status != automationStatus::granted)
                fail(status, "Can’t send Apple events to Finder.");
        }
        auto latency = owner.finder.scriptLatency();
        auto timeout = timeouts.back();
        auto& clock = world.runtime().clock();
        // A latency equal to the time-out still succeeds. With a latency of 150 s and the default
        // of 120 s, the script sleeps 120 s and fails, and the command is queued to run 30 s
        // later.
        if (latency > timeout) {
            clock.sleepFor(timeout);
            auto token = owner.lifetime.watch();
            auto* self = &owner;
            // The command is captured by copy, as the parsed script is gone by the time this runs.
            // The token is checked before `self` is touched, since that pointer does not keep the
            // object alive.
            world.runtime().mainQueue().asyncAfter(latency - timeout, [token, self, command] {
                if (token.expired())
                    return;
                auto guard = self->world.lock();
                ++self->finderEvents;
                try {
                    FinderDictionary(self->world, self->finder).perform(command);
                } catch (const Failure&) {
                    // Nobody waits for the answer any more.
                }
            });
            fail(scriptError::timedOut, "AppleEvent timed out.");
        }
        // The wait happens before the lock is taken, so others can use the world meanwhile. The
        // command therefore sees the state at the end of the latency, not at its start.
        clock.sleepFor(latency);
        auto guard = world.lock();
        ++owner.finderEvents;
        return FinderDictionary(world, owner.finder).perform(command);
    }
};

SimScripting::SimScripting(World& world, Finder& finder)
    : world(world)
    , finder(finder)
{
    // The world is given a pointer to this object, so the world must outlive it; the destructor
    // takes the pointer back.
    world.setScripting(this);
}

SimScripting::~SimScripting()
{
    auto guard = world.lock();
    world.setScripting(nullptr);
    // Late Finder commands still in the main queue find their token expired and return without
    // using this object.
    lifetime.end();
}

// Counts the script before parsing it, so one with a syntax error counts too. The lock is released
// again at once, because the commands take it themselves.
ScriptResult SimScripting::run(const std::string& source)
{
    {
        auto guard = world.lock();
        ++scripts;
    }
    auto parsed = ScriptSyntax::parse(source);
    if (auto error = std::get_if<ScriptError>(&parsed))
        return ScriptResult::failed(*error);
    Run script{*this, {defaultTimeout}, std::nullopt};
    try {
        script.block(std::get<Block>(parsed), std::nullopt);
    } catch (const Failure& failure) {
        return ScriptResult::failed(failure.error);
    }
    return ScriptResult{script.result, std::nullopt};
}

std::size_t SimScripting::scriptCount() const
{
    auto guard = world.lock();
    return scripts;
}

std::size_t SimScripting::finderEventCount() const
{
    auto guard = world.lock();
    return finderEvents;
}

} // namespace quarrow::sim
