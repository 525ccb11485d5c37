/*
 * Builds small scripts as text and sends them to Finder to show a folder, open a window or come to
 * the front. A file URL first becomes a path, the path becomes an object reference with its names
 * quoted by textExpression, and finderScript wraps the command in a time-out before
 * runFinderScript sends it. Folder commands try the reference by names first and the POSIX file
 * form when that script reports an error. Places have no path, so a plain window is opened,
 * recognised by a rise in the window count, and handed on to DialogNavigation. Failures end in the
 * log, not with the caller.
 */
#include "mac/FinderNavigation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "context/AXRead.h"
#include "folders/FolderInfoContext.h"
#include "mac/DialogNavigation.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/Scripting.h"
#include "platform/Workspace.h"
#include "values/BundleIdentifiers.h"
#include "values/FileURL.h"

namespace quarrow::FinderNavigation {
namespace {

Log navigateLog(const NavigationPorts& ports)
{
    return Log(ports.detector.logs, build::bundleIdentifier, "Navigate");
}

/// The components of a path, without the empty ones and "/".
std::vector<std::string> components(std::string_view path)
{
    // Runs of slashes and a trailing slash add nothing: "/Users//ann/" gives "Users" and "ann".
    // When no slash is left, find returns npos, which min turns into the path's size, so start
    // moves past the end and the loop stops.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = std::min(path.find('/', start), path.size());
        if (end > start)
            out.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

/** The scripting-language name of a control character, or `character id N`; absent for every other character.
    `length` is the number of bytes the character takes. */
std::optional<std::string> controlCharacter(std::string_view text, std::size_t at, std::size_t& length)
{
    auto byte = static_cast<unsigned char>(text[at]);
    length = 1;
    if (byte == '\n')
        return "linefeed";
    if (byte == '\r')
        return "return";
    if (byte == '\t')
        return "tab";
    if (byte < 0x20 || byte == 0x7F)
        return "character id " + std::to_string(byte);
    // C1 controls (U+0080 to U+009F) and the line and paragraph separators (U+2028, U+2029).
    auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    // In UTF-8 the second byte after 0xC2 equals the code point in this range, so U+0085, stored
    // as C2 85, becomes `character id 133`.
    if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
        length = 2;
        return "character id " + std::to_string(next);
    }
    // Both separators are E2 80 followed by a last byte that holds the low six bits: for A8, 0xA8
    // & 0x3F is 0x28, and 0x2000 | 0x28 gives 0x2028, written as 8232. Checking that a third byte
    // exists keeps a cut-off sequence at the end of the text from being read past.
    if (byte == 0xE2 && next == 0x80 && at + 2 < text.size()) {
        auto last = static_cast<unsigned char>(text[at + 2]);
        if (last == 0xA8 || last == 0xA9) {
            length = 3;
            return "character id " + std::to_string(0x2000 | (last & 0x3F));
        }
    }
    return std::nullopt;
}

// The gate both folder commands pass first: without a path they return before any script is built,
// and the refused URL is in the log.
std::optional<std::string> pathOf(const NavigationPorts& ports, std::string_view url)
{
    auto path = FileURL::path(url);
    if (!path)
        navigateLog(ports).error("Not a file URL; not navigating: %{private}s", std::string(url));
    return path;
}

std::string placeTitle(const NavigationPorts& ports, const Place& place)
{
    return place.title(ports.detector.folderInfo.system(), ports.detector.folderInfo.localizer());
}

} // namespace

// The order of the two passes matters. Backslashes are doubled first, so the ones the second pass
// puts before quotes stay single; the other way round they would be doubled too and the quote
// would end the literal early. The three characters a"b become a\"b, and a\b becomes a\\b.
std::string escaped(std::string_view text)
{
    std::string doubled;
    doubled.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            doubled += '\\';
        doubled += c;
    }
    std::string out;
    out.reserve(doubled.size());
    for (char c : doubled) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// Ordinary bytes collect in `run`, and a control character closes the run and adds its own term.
// "a", a line feed and "b" become ("a" & linefeed & "b"), while a text without control characters
// stays one plain literal without parentheses.
std::string textExpression(std::string_view text)
{
    std::vector<std::string> parts;
    std::string run;
    bool hasRun = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        if (auto control = controlCharacter(text, at, length)) {
            if (hasRun)
                parts.push_back("\"" + escaped(run) + "\"");
            run.clear();
            hasRun = false;
            parts.push_back(std::move(*control));
        } else {
            run += text[at];
            hasRun = true;
        }
        // The length is above 1 just for a recognised multi-byte control, whose bytes are skipped
        // together. Other multi-byte characters are copied into the run byte by byte and arrive
        // there unchanged.
        at += length;
    }
    // No terms means no control character was met, which includes the empty text; that one yields
    // an empty pair of quotes.
    if (parts.empty())
        return "\"" + escaped(text) + "\"";
    if (hasRun)
        parts.push_back("\"" + escaped(run) + "\"");
    std::string out = "(";
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? " & " : "") + parts[i];
    return out + ")";
}

std::string finderReference(std::string_view path)
{
    auto parts = components(path);
    std::string base = "startup disk";
    std::size_t first = 0;
    // Two components are needed to name a disk. "/Volumes/USB/Photos" gives `folder "Photos" of
    // disk "USB"`, but "/Volumes" alone stays a folder of the startup disk.
    if (parts.size() >= 2 && parts[0] == "Volumes") {
        base = "disk " + textExpression(parts[1]);
        first = 2;
    }
    std::string out;
    // A reference names the innermost folder first, so the components are taken from the back:
    // "/Users/ann" gives `folder "ann" of folder "Users" of startup disk`. The test compares
    // before it decrements, so the unsigned index ends at `first` without wrapping below zero.
    for (std::size_t i = parts.size(); i-- > first;) {
        auto name = parts[i];
        std::replace(name.begin(), name.end(), ':', '/');
        out += "folder " + textExpression(name) + " of ";
    }
    return out + base;
}

std::string posixFileReference(std::string_view path)
{
    return "(POSIX file " + textExpression(path) + ")";
}

std::string finderScript(std::string_view command, int seconds)
{
    return "with timeout of " + std::to_string(seconds) + " seconds\n    tell application \"Finder\" to "
        + std::string(command) + "\nend timeout";
}

bool runFinderScript(const NavigationPorts& ports, std::string_view command, int seconds)
{
    // The scripting port may be absent; that counts as a failed script, so callers need no check
    // of their own.
    if (!ports.detector.scripting) {
        navigateLog(ports).error("Finder script failed: %{private}s", std::string("no scripting"));
        return false;
    }
    auto result = ports.detector.scripting->run(finderScript(command, seconds));
    if (result.error) {
        navigateLog(ports).error("Finder script failed: %{private}s", result.error->description());
        return false;
    }
    return true;
}

// Each attempt has its own time-out, so when Finder does not answer, the call can block for twice
// windowTimeout, 10 s.
void setFinderTarget(const NavigationPorts& ports, std::string_view url)
{
    auto path = pathOf(ports, url);
    if (!path)
        return;
    if (runFinderScript(ports, "set target of Finder window 1 to " + finderReference(*path), windowTimeout)) {
        navigateLog(ports).notice("Finder → %{private}s", *path);
        return;
    }
    if (runFinderScript(ports, "set target of Finder window 1 to " + posixFileReference(*path), windowTimeout))
        navigateLog(ports).notice("Finder → %{private}s (by file reference)", *path);
}

void openNewFinderWindow(const NavigationPorts& ports, std::string_view url)
{
    auto path = pathOf(ports, url);
    if (!path)
        return;
    // The second form runs only after the first has reported an error, so a first success opens a
    // single window. When both fail, Finder is not activated.
    if (!runFinderScript(ports, "make new Finder window to " + finderReference(*path), windowTimeout)
        && !runFinderScript(ports, "make new Finder window to " + posixFileReference(*path), windowTimeout))
        return;
    runFinderScript(ports, "activate", activateTimeout);
    navigateLog(ports).notice("New Finder window → %{private}s", *path);
}

void openNewFinderWindowAt(const NavigationPorts& ports, const Place& place)
{
    std::optional<std::int32_t> finderPid;
    for (const auto& app : ports.detector.workspace.runningApplications())
        if (app.bundleIdentifier == bundleId::finder) {
            finderPid = app.pid;
            break;
        }
    if (!finderPid)
        return;
    auto& ax = ports.detector.accessibility;
    auto application = ax.application(*finderPid);
    // Reads just the number of windows, which is absent when the call fails. The same lambda gives
    // the count before the script and the counts during the wait, so the two are comparable.
    auto windowCount = [&] { return ax.attributeCount(application, "AXWindows").value; };
    // Without a count to compare with, an existing window could pass for the new one.
    auto before = windowCount();
    if (!before) {
        navigateLog(ports).error("Couldn't count Finder's windows; can't go to %{private}s", placeTitle(ports, place));
        return;
    }
    if (!runFinderScript(ports, "make new Finder window", windowTimeout))
        return;
    runFinderScript(ports, "activate", activateTimeout);
    // With 2 windows before, the wait ends at a count of 3. A failed count is treated as not there
    // yet and asked again until the wait runs out.
    if (!Navigation::pollUntil(ports.clock, newWindowWait, [&] {
            auto now = windowCount();
            return now && *now > *before;
        })) {
        navigateLog(ports).notice("New Finder window didn't appear; can't go to %{private}s", placeTitle(ports, place));
        return;
    }
    // The focused window is taken for the new one, which is why it is read after the count has
    // risen; read earlier, it could still be a window that was open before.
    auto window = AXRead::element(ax, application, "AXFocusedWindow");
    if (!window) {
        navigateLog(ports).notice("New Finder window not found; can't go to %{private}s", placeTitle(ports, place));
        return;
    }
    DialogNavigation::goToPlace(ports, place, *finderPid, window, true);
}

} // namespace quarrow::FinderNavigation
