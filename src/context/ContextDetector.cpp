/*
 * Classifies the window under a screen point, then works out which folder or special place that
 * window shows. detect hit-tests the point, climbs the parent chain with walkUp until a window or
 * sheet decides the context, and keeps a folder at once if a Maya path field or the window's
 * AXDocument gives one. resolveFolder comes second, on the same Result, since it depends on the
 * context and window stored there; it does the slower work through item URLs, the Finder script,
 * window titles and the sidebar. An attribute that can't be read counts as absent, so the searches
 * simply pass on to the next candidate.
 */
#include "context/ContextDetector.h"

#include <deque>
#include <vector>

#include "context/AXRead.h"
#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/Scripting.h"
#include "platform/Workspace.h"
#include "values/BundleIdentifiers.h"
#include "values/FileURL.h"

namespace quarrow {

std::string_view description(ClickContext context)
{
    switch (context) {
    case ClickContext::finderWindow:
        return "Finder window";
    case ClickContext::fileDialog:
        return "Open/Save dialog";
    case ClickContext::mayaDialog:
        return "Maya file dialog";
    case ClickContext::desktop:
        return "desktop";
    // Leaves the switch so that the final return also serves values outside the enumerators. With
    // no default label, a compiler that checks switches can still report an enumerator added
    // later.
    case ClickContext::other:
        break;
    }
    return "other";
}

namespace ContextDetector {
namespace {

/// Rows of a sidebar read when looking for a title; a sidebar holds a few dozen.
constexpr std::size_t sidebarRowsRead = 500;
/// Children of a sidebar row, and direct children of a Maya dialog or combo, read at most.
constexpr std::size_t directChildrenRead = 100;

// Kept as std::string because text takes a const std::string&; a literal would build a temporary
// for each of the many reads in a search.
const std::string role = "AXRole";
const std::string subrole = "AXSubrole";
const std::string identifier = "AXIdentifier";
const std::string descriptionAttribute = "AXDescription";
const std::string value = "AXValue";
const std::string parentAttribute = "AXParent";

Log navigateLog(const Ports& ports)
{
    return Log(ports.logs, build::bundleIdentifier, "Navigate");
}

std::optional<std::string> text(const Ports& ports, const AXElement& element, const std::string& attribute)
{
    return AXRead::text(ports.accessibility, element, attribute);
}

/// The directory URL of a file URL's path; absent for any other text.
std::optional<std::string> directoryURL(std::string_view url)
{
    auto path = FileURL::path(url);
    if (!path)
        return std::nullopt;
    // Rebuilt from the path as a directory, because Result::folder promises a directory URL
    // whatever form the incoming text had.
    return FileURL::fromPath(*path, true);
}

// Judges the element that was hit, not the scroll area the walk has reached. A hit on an AXImage
// inside Finder's desktop scroll area therefore ends as other, while a hit on the scroll area
// itself counts as the desktop.
bool isDesktopHitRole(const std::optional<std::string>& hitRole)
{
    return hitRole == "AXScrollArea" || hitRole == "AXGroup" || hitRole == "AXList";
}

/// What the ancestor walk decided.
struct Walk {
    // These defaults are also the answer of a walk that runs out of parents or budget.
    ClickContext context = ClickContext::other;
    std::optional<AXElement> window;
    std::optional<std::string> folder;
};

/// The dialog test of sheets and dialog windows: the file dialog identifier, or a where popup with a value.
bool looksLikeFileDialog(const Ports& ports, const AXElement& element)
{
    // The identifier costs one read and goes first; the popup search, which may read many
    // elements, runs only if that fails.
    return isFileDialogPanel(ports, element) || wherePopupValue(ports, element).has_value();
}

// Climbs from the hit element and stops at the first sheet, window or Finder desktop. Each visited
// element, the deciding one included, adds "role" or "role/subrole" to trail, which stays filled
// even when nothing is decided. currentRole follows the climb, whereas hitRole stays that of the
// starting element for the desktop test.
Walk walkUp(const Ports& ports, AXElement current, std::optional<std::string> currentRole, std::string_view owner,
    std::vector<std::string>& trail, const std::optional<std::string>& hitRole)
{
    const bool isFinder = owner == bundleId::finder;
    for (int visited = 1;; ++visited) {
        auto sub = text(ports, current, subrole);
        std::string entry = currentRole.value_or("?");
        if (sub)
            entry += "/" + *sub;
        trail.push_back(std::move(entry));

        // A sheet is decided before its parent window is reached, so one attached to a standard
        // Finder window is judged as a dialog and not as finderWindow.
        if (currentRole == "AXSheet")
            return {looksLikeFileDialog(ports, current) ? ClickContext::fileDialog : ClickContext::other, current, {}};
        if (currentRole == "AXWindow") {
            if (sub == "AXDialog") {
                // The owner test comes first, so dialogs of other applications cost no search for
                // the combo. The context is mayaDialog as soon as the field exists; the folder
                // stays absent if the field holds no absolute path.
                if (owner.starts_with(bundleId::mayaPrefix) && mayaPathField(ports, current))
                    return {ClickContext::mayaDialog, current, mayaFolder(ports, current)};
                return {
                    looksLikeFileDialog(ports, current) ? ClickContext::fileDialog : ClickContext::other, current, {}};
            }
            if (isFinder && sub == "AXStandardWindow")
                return {ClickContext::finderWindow, current, {}};
            // A window that is not a dialog must carry the panel identifier itself; unlike for
            // AXDialog, a where popup below it does not count.
            return {isFileDialogPanel(ports, current) ? ClickContext::fileDialog : ClickContext::other, current, {}};
        }

        std::optional<AXElement> parent;
        // Finder's desktop has no AXWindow above it: its scroll area hangs directly from the
        // application. This parent is read even on the last visit of the budget, so a scroll area
        // reached as element 50 still gets its desktop test.
        if (isFinder && currentRole == "AXScrollArea") {
            parent = AXRead::element(ports.accessibility, current, parentAttribute);
            if (parent && text(ports, *parent, role) == "AXApplication")
                return {isDesktopHitRole(hitRole) ? ClickContext::desktop : ClickContext::other, {}, {}};
        } else if (visited < walkBudget) {
            parent = AXRead::element(ports.accessibility, current, parentAttribute);
        }
        // visited starts at 1 for the hit element, so at most 50 elements are examined before the
        // walk gives up.
        if (!parent || visited >= walkBudget)
            return {};
        current = *parent;
        currentRole = text(ports, current, role);
    }
}

// An owner "pid 412" with the entries "AXGroup" and "AXWindow/AXDialog" gives "pid 412 | AXGroup ←
// AXWindow/AXDialog", innermost element first.
std::string joinTrail(std::string_view owner, const std::vector<std::string>& trail)
{
    std::string out(owner);
    out += " | ";
    for (std::size_t i = 0; i < trail.size(); ++i) {
        if (i > 0)
            out += " \u2190 ";
        out += trail[i];
    }
    return out;
}

} // namespace

SystemWideElement::SystemWideElement(Accessibility& accessibility, Runtime& runtime)
    : accessibility(accessibility)
    , once(runtime.makeRunOnce())
{
}

AXElement SystemWideElement::get()
{
    // Creation and time-out share one run-once body, so the element is handed out with its
    // time-out already set.
    once([this] {
        element = accessibility.systemWide();
        accessibility.setMessagingTimeout(element, messagingTimeout);
    });
    return element;
}

Result detect(const Ports& ports, Point point)
{
    auto& ax = ports.accessibility;
    Result result;
    // get is evaluated as an argument, before the hit test starts, which is what puts the time-out
    // in force for the very first one.
    auto hit = ax.elementAtPosition(ports.systemWide.get(), float(point.x), float(point.y));
    // A null element counts as no hit. It may come without an error, in which case the number of
    // AXError::success is logged.
    if (!hit || hit.value->isNull()) {
        result.details
            = "no element (AXError " + std::to_string(axErrorCode(hit.error.value_or(AXError::success))) + ")";
        return result;
    }
    const AXElement& element = *hit.value;

    auto pid = ax.pid(element);
    result.pid = pid.value.value_or(0);
    std::string owner;
    // owner is more than log text: walkUp compares it with the Finder and Maya bundle identifiers.
    // The "pid" form covers processes without an identifier and keeps details from being empty.
    if (auto app = ports.workspace.application(result.pid); app && app->bundleIdentifier)
        owner = *app->bundleIdentifier;
    else
        owner = "pid " + std::to_string(result.pid);

    result.hitRole = text(ports, element, role);
    std::vector<std::string> trail;
    // The hit role is passed twice, once as the start of the climb and once as the fixed role for
    // the desktop test, which also saves reading it again.
    auto walk = walkUp(ports, element, result.hitRole, owner, trail, result.hitRole);
    result.context = walk.context;
    result.window = std::move(walk.window);
    result.folder = std::move(walk.folder);

    // Overwriting folder loses nothing, since walkUp returns one only for mayaDialog. A document
    // that is no file URL leaves it absent, so resolveFolder still does its work.
    if (result.window && (result.context == ClickContext::finderWindow || result.context == ClickContext::fileDialog))
        if (auto document = text(ports, *result.window, "AXDocument"))
            result.folder = directoryURL(*document);

    result.details = joinTrail(owner, trail);
    return result;
}

void resolveFolder(const Ports& ports, Result& result)
{
    // A folder already found by detect ends the work here, without raising the window or running
    // the script.
    if (result.folder || !result.window)
        return;
    switch (result.context) {
    case ClickContext::fileDialog: {
        auto location = dialogLocation(ports, *result.window);
        result.folder = std::move(location.folder);
        result.place = std::move(location.place);
        return;
    }
    case ClickContext::finderWindow:
        // Must precede the script, which asks for Finder window 1, the frontmost; without the
        // raise it could answer for a different window than the one clicked.
        raiseWindow(ports, *result.window);
        result.folder = frontFinderWindowFolder(ports);
        // The title is tried only when there is no folder, which keeps folder and place from both
        // being set.
        if (!result.folder)
            if (auto title = text(ports, *result.window, "AXTitle"))
                result.place = placeFromTitle(ports, *title, *result.window);
        return;
    case ClickContext::mayaDialog:
    case ClickContext::desktop:
    case ClickContext::other:
        return;
    }
}

bool isFileDialogPanel(const Ports& ports, const AXElement& element)
{
    // An absent identifier compares unequal to both names, so an unreadable element is simply not
    // a panel.
    auto id = text(ports, element, identifier);
    return id == "open-panel" || id == "save-panel";
}

// Searches one whole level at a time, so a popup near the element wins over a deeper one. With 40
// children per element the last level alone could hold 40 × 40 × 40 = 64,000 elements, which is
// why the depth is kept small.
std::optional<std::string> wherePopupValue(const Ports& ports, const AXElement& element)
{
    std::vector<AXElement> level{element};
    for (int depth = 0; depth <= wherePopupLevels && !level.empty(); ++depth) {
        std::vector<AXElement> next;
        for (const auto& candidate : level) {
            // The first popup settles the search: if its value can't be read the result is absent,
            // and no other popup is tried.
            if (text(ports, candidate, identifier) == "where popup")
                return text(ports, candidate, value);
            // The last level's children would never be looked at.
            if (depth == wherePopupLevels || text(ports, candidate, role) == "AXScrollArea")
                continue;
            for (auto& child : AXRead::children(ports.accessibility, candidate, searchChildren))
                next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::optional<AXElement> findSidebar(const Ports& ports, const AXElement& window)
{
    std::vector<AXElement> level{window};
    for (int depth = 0; depth <= sidebarLevels && !level.empty(); ++depth) {
        std::vector<AXElement> next;
        for (const auto& candidate : level) {
            // An outline is either the sidebar or a dead end. Its rows are never queued, so a long
            // outline of files does not swell the next level.
            if (text(ports, candidate, role) == "AXOutline") {
                if (text(ports, candidate, descriptionAttribute) == "sidebar")
                    return candidate;
                continue;
            }
            if (depth == sidebarLevels)
                continue;
            for (auto& child : AXRead::children(ports.accessibility, candidate, searchChildren))
                next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::optional<SidebarRowText> sidebarRowText(const Ports& ports, const AXElement& row)
{
    auto& ax = ports.accessibility;
    for (const auto& child : AXRead::children(ax, row, directChildrenRead))
        for (const auto& grandchild : AXRead::children(ax, child, directChildrenRead)) {
            if (text(ports, grandchild, role) != "AXStaticText")
                continue;
            // A static text without a readable value is passed over, so a later one in the same
            // row can still supply the text.
            auto shown = text(ports, grandchild, value);
            if (!shown)
                continue;
            return SidebarRowText{std::move(*shown), text(ports, grandchild, identifier) == "xSidebarHeader"};
        }
    return std::nullopt;
}

std::optional<Place> placeFromTitle(const Ports& ports, std::string_view title, const AXElement& window)
{
    if (title.empty())
        return std::nullopt;
    // Fixed titles go first because they need no sidebar; the row search below costs several reads
    // per row.
    if (auto place = Place::fromTitle(title, ports.folderInfo.system()))
        return place;
    auto sidebar = findSidebar(ports, window);
    if (!sidebar)
        return std::nullopt;
    std::string section;
    // Rows are read top to bottom, and a header names the section of the rows after it. With the
    // rows "Tags" (header), "Red", "Locations" (header), "Office", the title "Office" gives a
    // server and "Red" a tag. Headers are handled before the title is compared, so a window titled
    // "Tags" does not match the header.
    for (const auto& row : AXRead::children(ports.accessibility, *sidebar, sidebarRowsRead)) {
        auto shown = sidebarRowText(ports, row);
        if (!shown)
            continue;
        if (shown->isHeader) {
            section = std::move(shown->text);
            continue;
        }
        if (shown->text != title)
            continue;
        if (section == "Tags")
            return Place::tag(std::string(title));
        if (section == "Locations")
            return Place::server(std::string(title));
        // The first row with this title decides. Under any other section there is no place, even
        // if the same name follows later under "Tags".
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<AXElement> childWithIdentifierSuffix(
    const Ports& ports, const AXElement& element, std::string_view suffix)
{
    // Only the end of the identifier has to match, so whatever precedes it, as in
    // "a.b.QFileDialog.lookInCombo", may vary.
    for (const auto& child : AXRead::children(ports.accessibility, element, directChildrenRead))
        if (auto id = text(ports, child, identifier); id && id->ends_with(suffix))
            return child;
    return std::nullopt;
}

// Doubles as the test by which walkUp recognises a Maya dialog, so a change here alters the
// context as well as the folder.
std::optional<AXElement> mayaPathField(const Ports& ports, const AXElement& window)
{
    auto combo = childWithIdentifierSuffix(ports, window, "QFileDialog.lookInCombo");
    if (!combo)
        return std::nullopt;
    for (const auto& child : AXRead::children(ports.accessibility, *combo, directChildrenRead))
        if (text(ports, child, role) == "AXTextField")
            return child;
    return std::nullopt;
}

std::optional<std::string> mayaFolder(const Ports& ports, const AXElement& window)
{
    auto field = mayaPathField(ports, window);
    if (!field)
        return std::nullopt;
    auto path = text(ports, *field, value);
    // Only an absolute path can become a file URL; a relative or empty entry gives no folder.
    if (!path || !path->starts_with('/'))
        return std::nullopt;
    return FileURL::fromPath(*path, true);
}

DialogLocation dialogLocation(const Ports& ports, const AXElement& window)
{
    // The popup's name is what both later steps compare against, so without it neither is tried.
    auto name = wherePopupValue(ports, window);
    if (!name)
        return {};
    int counter = 0;
    if (auto folder = folderFromItemURLs(ports, window, 0, counter, *name))
        return {std::move(folder), std::nullopt};
    return {std::nullopt, placeFromTitle(ports, *name, window)};
}

std::optional<std::string> folderFromItemURLs(
    const Ports& ports, const AXElement& element, int depth, int& counter, std::string_view name)
{
    // Depth 14 is still visited and 15 is not. counter is passed by reference, so all branches
    // draw on the same 800 elements and a wide branch leaves less for its siblings.
    if (depth > itemURLMaxDepth || counter >= itemURLMaxElements)
        return std::nullopt;
    ++counter;
    // Sidebar entries point to folders elsewhere, so their parents say nothing about the folder on
    // show.
    if (text(ports, element, descriptionAttribute) == "sidebar")
        return std::nullopt;
    if (auto url = AXRead::url(ports.accessibility, element, "AXURL")) {
        auto parent = FileURL::parent(*url);
        auto path = parent ? FileURL::path(*parent) : std::nullopt;
        if (!path)
            return std::nullopt;
        // The standardized path serves only the display name lookup; the URL returned is the
        // parent as derived from the item.
        const auto standard = FileURL::standardizedPath(*path);
        if (FolderInfo::displayName(ports.folderInfo, standard) == name)
            return parent;
        return std::nullopt;
    }
    for (const auto& child : AXRead::children(ports.accessibility, element, itemURLChildren))
        if (auto found = folderFromItemURLs(ports, child, depth + 1, counter, name))
            return found;
    return std::nullopt;
}

void raiseWindow(const Ports& ports, const AXElement& window)
{
    auto error = ports.accessibility.performAction(window, "AXRaise");
    // A failure is logged and not returned, so resolveFolder goes on to the script either way.
    if (error != AXError::success)
        navigateLog(ports).error("AXRaise failed: %d", axErrorCode(error));
}

std::optional<std::string> frontFinderWindowFolder(const Ports& ports)
{
    if (!ports.scripting)
        return std::nullopt;
    // The timeout block bounds the wait on a busy Finder, which would otherwise last for
    // AppleScript's much longer default.
    static const std::string script = "with timeout of 1 second\n"
                                      "    tell application \"Finder\" to get URL of (target of Finder window 1)\n"
                                      "end timeout";
    auto result = ports.scripting->run(script);
    if (result.error) {
        // Logged as info and not as an error, since a front window without a folder target also
        // ends here.
        navigateLog(ports).info("No folder for front Finder window: %{private}s", result.error->description());
        return std::nullopt;
    }
    if (!result.value)
        return std::nullopt;
    return directoryURL(*result.value);
}

} // namespace ContextDetector
} // namespace quarrow
