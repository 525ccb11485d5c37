/*
 * Moves macOS file dialogs and Finder windows to a folder or place by combining accessibility
 * reads and writes with posted keystrokes. For a folder it brings the dialog forward, opens the
 * Go-to field, writes the path into it and presses Return. For a place it posts a Go shortcut if
 * the kind has one and otherwise selects a sidebar row. The steps depend on their order, since
 * keys land wherever the focus is, and polls with time limits sit between them. Outcomes go to the
 * log; nothing is returned to the caller.
 */
#include "mac/DialogNavigation.h"

#include <algorithm>
#include <array>

#include "context/AXRead.h"
#include "folders/FolderInfoContext.h"
#include "mac/MacDetector.h"
#include "platform/BuildSettings.h"
#include "platform/Events.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/Workspace.h"
#include "values/FileURL.h"

namespace quarrow::DialogNavigation {
namespace {

/// Roles of the file lists in which "/" opens the Go-to field.
constexpr std::array<std::string_view, 6> fileListRoles
    = {"AXOutline", "AXBrowser", "AXList", "AXTable", "AXCollectionView", "AXScrollArea"};
/// Sidebar rows looked at; a sidebar holds a few dozen.
constexpr std::size_t sidebarRowsRead = 500;
/// Parents climbed from a field to find its dialog; a dialog nests its fields a few levels deep.
constexpr int windowDepthRead = 64;

Log navigateLog(const NavigationPorts& ports)
{
    return Log(ports.detector.logs, build::bundleIdentifier, "Navigate");
}

Accessibility& axOf(const NavigationPorts& ports)
{
    return ports.detector.accessibility;
}

std::optional<std::string> text(const NavigationPorts& ports, const AXElement& element, const std::string& name)
{
    return AXRead::text(axOf(ports), element, name);
}

bool isTextInput(const NavigationPorts& ports, const AXElement& element)
{
    // A role that cannot be read is an empty optional, which equals neither string, so such an
    // element is not taken for a text input.
    auto role = text(ports, element, "AXRole");
    return role == "AXTextField" || role == "AXComboBox";
}

bool isFileList(const std::optional<std::string>& role)
{
    return role && std::find(fileListRoles.begin(), fileListRoles.end(), *role) != fileListRoles.end();
}

std::optional<AXElement> focusedElement(const NavigationPorts& ports)
{
    return AXRead::element(axOf(ports), ports.detector.systemWide.get(), "AXFocusedUIElement");
}

/// Whether `element` is `window` or lies inside it (a sheet of the window counts as inside).
bool isInside(const NavigationPorts& ports, const AXElement& element, const AXElement& window)
{
    std::optional<AXElement> current = element;
    // The element itself is compared first, so 64 rounds cover it and 63 parents. The bound also
    // ends the walk should the parent chain loop.
    for (int depth = 0; current && depth < windowDepthRead; ++depth) {
        if (*current == window)
            return true;
        current = AXRead::element(axOf(ports), *current, "AXParent");
    }
    return false;
}

std::string placeTitle(const NavigationPorts& ports, const Place& place)
{
    return place.title(ports.detector.folderInfo.system(), ports.detector.folderInfo.localizer());
}

/// Selects a server's or tag's row in the window's sidebar.
void goThroughSidebar(
    const NavigationPorts& ports, const Place& place, const std::optional<AXElement>& window, bool isFinder)
{
    auto title = placeTitle(ports, place);
    auto sidebar = window ? MacDetector::findSidebar(ports.detector, *window) : std::nullopt;
    std::optional<AXElement> row;
    if (sidebar)
        for (const auto& candidate : AXRead::children(axOf(ports), *sidebar, sidebarRowsRead)) {
            auto shown = MacDetector::sidebarRowText(ports.detector, candidate);
            // Headers are skipped so that a section titled like the place is not selected. The
            // text must match the name exactly, and the first match wins.
            if (shown && !shown->isHeader && shown->text == place.name) {
                row = candidate;
                break;
            }
        }
    // Past this point a row was found, which implies that both `sidebar` and `window` hold a
    // value; the dereferences below rely on that.
    if (!row) {
        navigateLog(ports).notice("%{private}s isn't in this window's sidebar", title);
        return;
    }
    // In Finder the selection is written to the sidebar as a list of rows, in a dialog to the row
    // itself.
    auto error = isFinder ? axOf(ports).setAttribute(*sidebar, "AXSelectedRows", AXElementList{*row})
                          : axOf(ports).setAttribute(*row, "AXSelected", true);
    if (error != AXError::success) {
        navigateLog(ports).error("Couldn't select %{private}s in the sidebar: AXError %d", title, axErrorCode(error));
        return;
    }
    // A selected row may only be highlighted: the place counts as reached once the window names it.
    auto arrived = [&] {
        // Finder names its folder in the window title, a dialog in its Where pop-up. A value that
        // cannot be read equals no title, so polling goes on.
        auto shown = isFinder ? text(ports, *window, "AXTitle") : MacDetector::wherePopupValue(ports.detector, *window);
        return shown == title;
    };
    if (!Navigation::pollUntil(ports.clock, sidebarArrivalWait, arrived)) {
        navigateLog(ports).error("Selected %{private}s in the sidebar but the window didn't go there", title);
        return;
    }
    navigateLog(ports).notice("Went to %{private}s through the sidebar", title);
}

} // namespace

// Posts the key going down and then up. The flags are assigned to both events, so 0 sends the
// plain key, and both carry the marker of the program's own events.
void postKeystroke(const NavigationPorts& ports, std::uint16_t code, EventFlags flags)
{
    for (bool isDown : {true, false}) {
        auto event = ports.events.keyboardEvent(EventSourceState::hidSystem, code, isDown);
        event.flags = flags;
        event.sourceUserData = ownEventMarker;
        ports.events.post(EventTapLocation::hid, event);
    }
}

void bringAppToFront(const NavigationPorts& ports, std::int32_t pid, const std::optional<AXElement>& window)
{
    // Without a process there is no application to address, and the window is not raised here
    // either.
    if (pid < 1)
        return;
    auto& ax = axOf(ports);
    auto application = ax.application(pid);
    // An attribute that cannot be read counts as not frontmost.
    auto isFrontmost = [&] { return AXRead::boolean(ax, application, "AXFrontmost") == true; };
    // Remembered before anything changes, so the wait at the end is spent only when the
    // application had to be brought forward.
    bool wasFrontmost = isFrontmost();
    if (!wasFrontmost)
        ax.setAttribute(application, "AXFrontmost", true);
    // Raised even when the application is in front: keys go to its key window, which may be another dialog.
    if (window) {
        // A sheet is attached to its parent window, so the parent is the one raised.
        if (text(ports, *window, "AXRole") == "AXSheet") {
            if (auto parent = AXRead::element(ax, *window, "AXParent"))
                MacDetector::raiseWindow(ports.detector, *parent);
        } else {
            MacDetector::raiseWindow(ports.detector, *window);
        }
    }
    // Running out of time is only logged; the caller carries on with its next step.
    if (!wasFrontmost && !Navigation::pollUntil(ports.clock, frontmostWait, isFrontmost))
        navigateLog(ports).notice("Dialog's app didn't come to the front in time");
}

void goToFolderInDialog(
    const NavigationPorts& ports, std::string_view url, std::int32_t pid, const std::optional<AXElement>& window)
{
    auto path = FileURL::path(url);
    if (!path) {
        navigateLog(ports).error("Not a file URL; not navigating: %{private}s", std::string(url));
        return;
    }
    // At least one of the two is needed: the test of whose field has appeared compares the process
    // when `pid` is known and otherwise dereferences `window`.
    if (pid < 1 && !window) {
        navigateLog(ports).error("Neither the dialog's application nor its window is known; not navigating");
        return;
    }
    auto& ax = axOf(ports);
    bringAppToFront(ports, pid, window);

    // Kept for two uses: its role decides which key opens the Go-to field, and the field that
    // appears must be a different element.
    auto before = focusedElement(ports);
    if (before) {
        ax.setAttribute(*before, "AXFocused", true);
        ports.clock.sleepFor(focusPause);
        // "/" opens the field only from a file list; in a text field such as a Save dialog's name
        // it would be typed as a character, so Command-Shift-G is used there.
        if (isFileList(text(ports, *before, "AXRole")))
            postKeystroke(ports, keyCode::slash, 0);
        else
            postKeystroke(ports, keyCode::g, commandShift);
    } else {
        postKeystroke(ports, keyCode::g, commandShift);
    }

    auto start = ports.clock.now();
    std::optional<AXElement> field;
    std::optional<AXElement> foreignField;
    bool appeared = Navigation::pollUntil(ports.clock, goToFieldWait, [&] {
        auto focused = focusedElement(ports);
        // Excluding the element focused earlier keeps the path out of a name or search field that
        // still has the focus while the Go-to field is opening.
        if (!focused || !isTextInput(ports, *focused) || (before && *focused == *before))
            return false;
        // Another application's field (Finder's own Go-to field, when the dialog's application stayed behind)
        // would take the path to the wrong window. Without the dialog's process, its window is what tells.
        bool isDialogs = pid >= 1 ? ax.pid(*focused).value == pid : isInside(ports, *focused, *window);
        // A foreign field does not end the wait, as the dialog's own may still take the focus. It
        // is kept for the error message.
        if (!isDialogs) {
            foreignField = focused;
            return false;
        }
        field = focused;
        return true;
    });
    // Covers the case where only the window is known; with a known process, a foreign field falls
    // through to the general message below.
    if (!appeared && foreignField && pid < 1) {
        navigateLog(ports).error("Go-to field isn't in the dialog's window; not navigating | field: %{public}s",
            describeElement(ports, foreignField));
        return;
    }
    if (!appeared) {
        // Read again after the wait, so the log can show whether the focus moved at all and which
        // application was in front.
        auto now = focusedElement(ports);
        auto frontmost = ports.detector.workspace.frontmostApplication();
        auto frontmostID = frontmost && frontmost->bundleIdentifier ? *frontmost->bundleIdentifier : "?";
        navigateLog(ports).error("Go-to-folder field didn't appear after ⌘⇧G or / | before: %{public}s | now: "
                                 "%{public}s | same: %{bool,public}d | frontmost: %{public}s",
            describeElement(ports, before), describeElement(ports, now), before && now && *before == *now, frontmostID);
        return;
    }
    navigateLog(ports).info("Go-to field: %{public}s after %{public}s", describeElement(ports, field),
        durationText(ports.clock.now() - start));

    // The path is set as the field's whole value, not typed, so neither the keyboard layout nor
    // text already in the field affects it.
    auto error = ax.setAttribute(*field, "AXValue", *path);
    if (error != AXError::success) {
        navigateLog(ports).error("Couldn't set Go-to path: AXError %d", axErrorCode(error));
        return;
    }
    // Return accepts whatever the field holds, so the path gets time to show up there first.
    if (!Navigation::pollUntil(ports.clock, echoWait, [&] { return text(ports, *field, "AXValue") == *path; }))
        navigateLog(ports).notice("Go-to field didn't echo the path back; pressing Return anyway");
    postKeystroke(ports, keyCode::returnKey, 0);
    navigateLog(ports).notice("Dialog → %{private}s in %{public}s", *path, durationText(ports.clock.now() - start));
}

void goToPlace(const NavigationPorts& ports, const Place& place, std::int32_t pid,
    const std::optional<AXElement>& window, bool isFinder)
{
    auto title = placeTitle(ports, place);
    // Only dialogs are compared by their Where pop-up; a Finder window always goes on to the
    // shortcut or the sidebar.
    if (window && !isFinder && MacDetector::wherePopupValue(ports.detector, *window) == title) {
        navigateLog(ports).info("Dialog already shows that place; not navigating");
        return;
    }
    // Servers and tags have no key, so for them the sidebar is the way.
    auto key = goShortcutKey(place.kind);
    if (!key) {
        goThroughSidebar(ports, place, window, isFinder);
        return;
    }
    // AirDrop does have a key, so without this return the shortcut would be posted to a dialog
    // that has no such place.
    if (place.kind == Place::Kind::airDrop && !isFinder) {
        navigateLog(ports).notice("Open/Save dialogs have no AirDrop");
        return;
    }
    // Done here as well because `bringAppToFront` returns before raising anything when `pid` is
    // below 1.
    if (isFinder && window)
        MacDetector::raiseWindow(ports.detector, *window);
    bringAppToFront(ports, pid, window);
    postKeystroke(ports, *key, commandShift);
    navigateLog(ports).notice("Went to %{private}s with its Go shortcut", title);
}

// Gives only the letter; the caller adds Command-Shift, so the network place is reached with
// Command-Shift-K.
std::optional<std::uint16_t> goShortcutKey(Place::Kind kind)
{
    switch (kind) {
    case Place::Kind::network:
        return keyCode::k;
    case Place::Kind::recents:
        return keyCode::f;
    case Place::Kind::shared:
        return keyCode::s;
    case Place::Kind::airDrop:
        return keyCode::r;
    case Place::Kind::computer:
        return keyCode::c;
    case Place::Kind::server:
    case Place::Kind::tag:
        break;
    }
    return std::nullopt;
}

// Builds a summary for the log such as "AXTextField/AXSearchField #find 'Search' pid 412". Parts
// that cannot be read are left out, except that the role becomes "?" and the process 0. Callers
// log it as public, so it must not include the element's value, where a path or file name would
// appear.
std::string describeElement(const NavigationPorts& ports, const std::optional<AXElement>& element)
{
    if (!element)
        return "nil";
    std::string out = text(ports, *element, "AXRole").value_or("?");
    if (auto subrole = text(ports, *element, "AXSubrole"))
        out += "/" + *subrole;
    if (auto identifier = text(ports, *element, "AXIdentifier"))
        out += " #" + *identifier;
    if (auto description = text(ports, *element, "AXDescription"))
        out += " '" + *description + "'";
    auto pid = axOf(ports).pid(*element);
    return out + " pid " + std::to_string(pid.value.value_or(0));
}

} // namespace quarrow::DialogNavigation
