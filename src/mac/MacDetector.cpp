/*
 * Finds out what was clicked at a screen point and which folder or place it shows, mostly by
 * reading the accessibility tree. detect() walks up from the hit element to a sheet, a window or
 * the desktop and takes the folder when the window names a document or a Maya dialog shows its
 * path. resolveFolder() is the second step, for a Result that has a window but no folder yet; it
 * does the costlier work of tree searches, raising a window and asking Finder by script. Inside a
 * step one AXReader is passed along, so attributes fetched together serve the helpers that follow.
 * The searches are bounded in depth, in children read or in elements visited.
 */
#include "mac/MacDetector.h"

#include <deque>
#include <vector>

#include "context/AXRead.h"
#include "context/AXReader.h"
#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/Scripting.h"
#include "platform/Workspace.h"
#include "values/BundleIdentifiers.h"
#include "values/FileURL.h"

namespace quarrow::MacDetector {

using Detection::Ports;
using Detection::Result;
using Detection::searchChildren;
using Detection::walkBudget;

namespace {

/// Rows of a sidebar read when looking for a title; a sidebar holds a few dozen.
constexpr std::size_t sidebarRowsRead = 500;
/// Children of a sidebar row, and direct children of a Maya dialog or combo, read at most.
constexpr std::size_t directChildrenRead = 100;

const std::string role = "AXRole";
const std::string subrole = "AXSubrole";
const std::string identifier = "AXIdentifier";
const std::string descriptionAttribute = "AXDescription";
const std::string value = "AXValue";
const std::string parentAttribute = "AXParent";
const std::string documentAttribute = "AXDocument";

/** What the ancestor walk asks every element for, in one round trip: all a step may need to decide, and a window's
    document, so that deciding on a Finder window or dialog costs no further call. */
const std::vector<std::string> walkAttributes = {role, subrole, identifier, parentAttribute, documentAttribute};
/// What the where-popup search asks every element for.
const std::vector<std::string> wherePopupAttributes = {identifier, role};
/// What the sidebar search asks every element for.
const std::vector<std::string> sidebarAttributes = {role, descriptionAttribute};
/// What a sidebar row's text is read from.
const std::vector<std::string> rowTextAttributes = {role, value, identifier};
/// What the item-URL search asks every element for.
const std::vector<std::string> itemAttributes = {descriptionAttribute, "AXURL"};
/// What a Maya combo's children are asked for: the text field's role and its text together.
const std::vector<std::string> comboChildAttributes = {role, value};

Log navigateLog(const Ports& ports)
{
    return Log(ports.logs, build::bundleIdentifier, "Navigate");
}

/// The directory URL of a file URL's path; absent for any other text.
std::optional<std::string> directoryURL(std::string_view url)
{
    auto path = FileURL::path(url);
    if (!path)
        return std::nullopt;
    return FileURL::fromPath(*path, true);
}

// On the desktop, a hit on the background itself reports one of these roles. Another role, such as
// an icon's AXImage, or no role at all makes walkUp answer `other` instead of `desktop`.
bool isDesktopHitRole(const std::optional<std::string>& hitRole)
{
    return hitRole == "AXScrollArea" || hitRole == "AXGroup" || hitRole == "AXList";
}

bool isFileDialogPanel(AXReader& reader, const AXElement& element)
{
    auto id = reader.text(element, identifier);
    return id == "open-panel" || id == "save-panel";
}

// Searches level by level, with the element itself as depth 0, so the popup nearest to the top is
// found first. Scroll areas are not entered, which keeps the search out of long file lists. A
// popup that has no value ends the search with nothing.
std::optional<std::string> wherePopupValue(AXReader& reader, const AXElement& element)
{
    std::vector<AXElement> level{element};
    for (int depth = 0; depth <= wherePopupLevels && !level.empty(); ++depth) {
        std::vector<AXElement> next;
        for (const auto& candidate : level) {
            reader.fetch(candidate, wherePopupAttributes);
            if (reader.text(candidate, identifier) == "where popup")
                return reader.text(candidate, value);
            // The last level's children would never be looked at.
            if (depth == wherePopupLevels || reader.text(candidate, role) == "AXScrollArea")
                continue;
            for (auto& child : reader.children(candidate, searchChildren))
                next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    return std::nullopt;
}

// Searches level by level like the where-popup search. Any outline is a dead end: it is either the
// sidebar, which is returned, or another list, such as one of files, whose rows are not worth
// reading.
std::optional<AXElement> findSidebar(AXReader& reader, const AXElement& window)
{
    std::vector<AXElement> level{window};
    for (int depth = 0; depth <= sidebarLevels && !level.empty(); ++depth) {
        std::vector<AXElement> next;
        for (const auto& candidate : level) {
            reader.fetch(candidate, sidebarAttributes);
            if (reader.text(candidate, role) == "AXOutline") {
                if (reader.text(candidate, descriptionAttribute) == "sidebar")
                    return candidate;
                continue;
            }
            if (depth == sidebarLevels)
                continue;
            for (auto& child : reader.children(candidate, searchChildren))
                next.push_back(std::move(child));
        }
        level = std::move(next);
    }
    return std::nullopt;
}

// The text sits two levels below the row, as a grandchild. The first static text that has a value
// wins, so icons and texts without a value are passed over; a row with no such text gives nothing,
// and callers skip it.
std::optional<SidebarRowText> sidebarRowText(AXReader& reader, const AXElement& row)
{
    for (const auto& child : reader.children(row, directChildrenRead))
        for (const auto& grandchild : reader.children(child, directChildrenRead)) {
            reader.fetch(grandchild, rowTextAttributes);
            if (reader.text(grandchild, role) != "AXStaticText")
                continue;
            auto shown = reader.text(grandchild, value);
            if (!shown)
                continue;
            return SidebarRowText{std::move(*shown), reader.text(grandchild, identifier) == "xSidebarHeader"};
        }
    return std::nullopt;
}

// Tries the titles of the system's own places first, which needs no look at the window. Servers
// and tags can have any name, so those are recognised by the sidebar section that holds a row with
// the same title.
std::optional<Place> placeFromTitle(
    const Ports& ports, AXReader& reader, std::string_view title, const AXElement& window)
{
    if (title.empty())
        return std::nullopt;
    if (auto place = Place::fromTitle(title, ports.folderInfo.system()))
        return place;
    auto sidebar = findSidebar(reader, window);
    if (!sidebar)
        return std::nullopt;
    std::string section;
    for (const auto& row : reader.children(*sidebar, sidebarRowsRead)) {
        auto shown = sidebarRowText(reader, row);
        if (!shown)
            continue;
        // Headers precede the rows they group, so the last header seen is the section of the
        // current row. After the header "Tags", a row "Red" becomes a tag; after "Locations", a
        // row "nas" becomes a server.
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
        // The first row with the title settles the matter: under another section it is no place,
        // and later rows with the same title are not looked at.
        return std::nullopt;
    }
    return std::nullopt;
}

// Compares just the end of the identifier, so whatever an application puts in front of it does not
// matter. Direct children alone are searched, and the first match is returned.
std::optional<AXElement> childWithIdentifierSuffix(AXReader& reader, const AXElement& element, std::string_view suffix)
{
    for (const auto& child : reader.children(element, directChildrenRead))
        if (auto id = reader.text(child, identifier); id && id->ends_with(suffix))
            return child;
    return std::nullopt;
}

// Serves two purposes: walkUp takes a found field as the sign of a Maya file dialog, and
// mayaFolder reads the folder from it.
std::optional<AXElement> mayaPathField(AXReader& reader, const AXElement& window)
{
    auto combo = childWithIdentifierSuffix(reader, window, "QFileDialog.lookInCombo");
    if (!combo)
        return std::nullopt;
    for (const auto& child : reader.children(*combo, directChildrenRead)) {
        reader.fetch(child, comboChildAttributes);
        if (reader.text(child, role) == "AXTextField")
            return child;
    }
    return std::nullopt;
}

std::optional<std::string> mayaFolder(AXReader& reader, const AXElement& window)
{
    auto field = mayaPathField(reader, window);
    if (!field)
        return std::nullopt;
    auto path = reader.text(*field, value);
    // The field holds editable text, so anything that is not an absolute path, including an empty
    // text, counts as no folder.
    if (!path || !path->starts_with('/'))
        return std::nullopt;
    return FileURL::fromPath(*path, true);
}

// Searches depth first for an item with a URL whose parent folder has the display name `name`, and
// returns that parent. For an item /Users/ann/Docs/a.txt the parent is /Users/ann/Docs, which
// matches when it is displayed as "Docs". The counter is passed by reference through the whole
// recursion, so itemURLMaxElements limits the search in total and not per branch.
std::optional<std::string> folderFromItemURLs(
    const Ports& ports, AXReader& reader, const AXElement& element, int depth, int& counter, std::string_view name)
{
    if (depth > itemURLMaxDepth || counter >= itemURLMaxElements)
        return std::nullopt;
    ++counter;
    reader.fetch(element, itemAttributes);
    // Sidebar rows stand for locations and not for the contents of the shown folder, so their URLs
    // must not be compared.
    if (reader.text(element, descriptionAttribute) == "sidebar")
        return std::nullopt;
    // An element with a URL closes its branch whether it matches or not: its children are not
    // searched, and on a mismatch the caller goes on with the next sibling.
    if (auto url = reader.url(element, "AXURL")) {
        auto parent = FileURL::parent(*url);
        auto path = parent ? FileURL::path(*parent) : std::nullopt;
        if (!path)
            return std::nullopt;
        const auto standard = FileURL::standardizedPath(*path);
        if (FolderInfo::displayName(ports.folderInfo, standard) == name)
            return parent;
        return std::nullopt;
    }
    for (const auto& child : reader.children(element, Detection::deepSearchChildren))
        if (auto found = folderFromItemURLs(ports, reader, child, depth + 1, counter, name))
            return found;
    return std::nullopt;
}

// The popup's value is just a display name, which many folders can share, so the URLs of the
// listed items are used to find the real folder. When none fits, as in an empty folder or a place,
// the name is tried as a place. At most one of the two fields is filled.
DialogLocation dialogLocation(const Ports& ports, AXReader& reader, const AXElement& window)
{
    auto name = wherePopupValue(reader, window);
    if (!name)
        return {};
    int counter = 0;
    if (auto folder = folderFromItemURLs(ports, reader, window, 0, counter, *name))
        return {std::move(folder), std::nullopt};
    return {std::nullopt, placeFromTitle(ports, reader, *name, window)};
}

/// What the ancestor walk decided.
struct Walk {
    // The default values are also the answer when the walk runs out of parents or budget.
    ClickContext context = ClickContext::other;
    std::optional<AXElement> window;
    // Filled by the walk for a Maya dialog alone. For Finder windows and file dialogs detect()
    // reads it from the window's document.
    std::optional<std::string> folder;
};

/// The dialog test of sheets and dialog windows: the file dialog identifier, or a where popup with a value.
bool looksLikeFileDialog(AXReader& reader, const AXElement& element)
{
    // The identifier is one attribute of the element itself, so it is tried before the popup
    // search, which may have to read several levels of the tree.
    return isFileDialogPanel(reader, element) || wherePopupValue(reader, element).has_value();
}

/// Walks up from the hit element, whose walk attributes have been fetched, to what decides the context.
Walk walkUp(AXReader& reader, AXElement current, std::string_view owner, std::vector<std::string>& trail,
    const std::optional<std::string>& hitRole)
{
    // `owner` is a bundle identifier, or "pid N" when there is none; the second form matches
    // neither Finder nor Maya, so such applications get just the general dialog tests.
    const bool isFinder = owner == bundleId::finder;
    for (int visited = 1;; ++visited) {
        reader.fetch(current, walkAttributes);
        auto currentRole = reader.text(current, role);
        auto sub = reader.text(current, subrole);
        std::string entry = currentRole.value_or("?");
        if (sub)
            entry += "/" + *sub;
        trail.push_back(std::move(entry));

        // The first sheet or window on the way up decides. A sheet is met before the window it
        // hangs on, so a click in a Save sheet is judged by the sheet and not by the document
        // window behind it.
        if (currentRole == "AXSheet")
            return {looksLikeFileDialog(reader, current) ? ClickContext::fileDialog : ClickContext::other, current, {}};
        if (currentRole == "AXWindow") {
            // The Maya test comes before the general one because such a dialog has its own context
            // and its own way of telling the folder. A Maya dialog without the path field falls
            // through to the general test.
            if (sub == "AXDialog") {
                if (owner.starts_with(bundleId::mayaPrefix) && mayaPathField(reader, current))
                    return {ClickContext::appFileDialog, current, mayaFolder(reader, current)};
                return {
                    looksLikeFileDialog(reader, current) ? ClickContext::fileDialog : ClickContext::other, current, {}};
            }
            if (isFinder && sub == "AXStandardWindow")
                return {ClickContext::fileManagerWindow, current, {}};
            // Windows of other kinds are judged by identifier alone. The popup search is left out
            // here, so an ordinary window is not searched at every click.
            return {isFileDialogPanel(reader, current) ? ClickContext::fileDialog : ClickContext::other, current, {}};
        }

        std::optional<AXElement> parent;
        // Finder's desktop is a scroll area directly below the application, with no window
        // between. The parent is read even on the last step of the budget, because the decision
        // depends on it.
        if (isFinder && currentRole == "AXScrollArea") {
            parent = reader.element(current, parentAttribute);
            if (parent) {
                // The parent's next step needs the same attributes: one call serves both.
                reader.fetch(*parent, walkAttributes);
                if (reader.text(*parent, role) == "AXApplication")
                    return {isDesktopHitRole(hitRole) ? ClickContext::desktop : ClickContext::other, {}, {}};
            }
        } else if (visited < walkBudget) {
            parent = reader.element(current, parentAttribute);
        }
        if (!parent || visited >= walkBudget)
            return {};
        current = *parent;
    }
}

// Lists the roles in walking order, from the hit element outwards, for example "com.apple.finder |
// AXImage ← AXGroup ← AXScrollArea".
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

std::string_view description(ClickContext context)
{
    // The switch has no default case, so a compiler can warn when a new context is added without a
    // text here.
    switch (context) {
    case ClickContext::fileManagerWindow:
        return "Finder window";
    case ClickContext::fileDialog:
        return "Open/Save dialog";
    case ClickContext::appFileDialog:
        return "Maya file dialog";
    case ClickContext::desktop:
        return "desktop";
    case ClickContext::other:
        break;
    }
    return "other";
}

Result detect(const Ports& ports, Point point)
{
    auto& ax = ports.accessibility;
    AXReader reader(ax);
    Result result;
    auto hit = ax.elementAtPosition(ports.systemWide.get(), float(point.x), float(point.y));
    // The call can fail, or succeed with a null element. Both end here with the default context
    // and no window, and in the second case the logged code is that of success.
    if (!hit || hit.value->isNull()) {
        result.details
            = "no element (AXError " + std::to_string(axErrorCode(hit.error.value_or(AXError::success))) + ")";
        return result;
    }
    const AXElement& element = *hit.value;

    auto pid = ax.pid(element);
    // An unknown process is kept as pid 0, and the owner text falls back to "pid 0" unless the
    // workspace knows an application for it.
    result.pid = pid.value.value_or(0);
    std::string owner;
    if (auto app = ports.workspace.application(result.pid); app && app->bundleIdentifier)
        owner = *app->bundleIdentifier;
    else
        owner = "pid " + std::to_string(result.pid);

    reader.fetch(element, walkAttributes);
    result.hitRole = reader.text(element, role);
    std::vector<std::string> trail;
    auto walk = walkUp(reader, element, owner, trail, result.hitRole);
    result.context = walk.context;
    result.window = std::move(walk.window);
    result.folder = std::move(walk.folder);

    // Desktop clicks have no window, and a Maya dialog's folder from the walk must stay, so just
    // these two contexts read the document. It was among the attributes fetched during the walk.
    // Without a file URL there, the folder stays empty and resolveFolder() has work to do.
    if (result.window
        && (result.context == ClickContext::fileManagerWindow || result.context == ClickContext::fileDialog))
        if (auto document = reader.text(*result.window, documentAttribute))
            result.folder = directoryURL(*document);

    result.details = joinTrail(owner, trail);
    return result;
}

// Changes nothing when the folder is known or there is no window, so it may follow every detect().
// It may raise the clicked window, a visible effect that detect() does not have.
void resolveFolder(const Ports& ports, Result& result)
{
    if (result.folder || !result.window)
        return;
    AXReader reader(ports.accessibility);
    switch (result.context) {
    case ClickContext::fileDialog: {
        auto location = dialogLocation(ports, reader, *result.window);
        result.folder = std::move(location.folder);
        result.place = std::move(location.place);
        return;
    }
    case ClickContext::fileManagerWindow:
        // The script asks about Finder window 1, the front one. Without raising the clicked window
        // first, the answer could be the folder of another window.
        raiseWindow(ports, *result.window);
        result.folder = frontFinderWindowFolder(ports);
        // A window that shows Network or a tag has no folder to report, so its title is tried as a
        // place.
        if (!result.folder)
            if (auto title = reader.text(*result.window, "AXTitle"))
                result.place = placeFromTitle(ports, reader, *title, *result.window);
        return;
    case ClickContext::appFileDialog:
    case ClickContext::desktop:
    case ClickContext::other:
        return;
    }
}

// The overloads that take Ports make a fresh reader for each call, so they start from current
// values and share nothing with an earlier call. Code in the middle of a detection passes its own
// reader instead.
bool isFileDialogPanel(const Ports& ports, const AXElement& element)
{
    AXReader reader(ports.accessibility);
    return isFileDialogPanel(reader, element);
}

std::optional<std::string> wherePopupValue(const Ports& ports, const AXElement& element)
{
    AXReader reader(ports.accessibility);
    return wherePopupValue(reader, element);
}

std::optional<AXElement> findSidebar(const Ports& ports, const AXElement& window)
{
    AXReader reader(ports.accessibility);
    return findSidebar(reader, window);
}

std::optional<SidebarRowText> sidebarRowText(const Ports& ports, const AXElement& row)
{
    AXReader reader(ports.accessibility);
    return sidebarRowText(reader, row);
}

std::optional<Place> placeFromTitle(const Ports& ports, std::string_view title, const AXElement& window)
{
    AXReader reader(ports.accessibility);
    return placeFromTitle(ports, reader, title, window);
}

std::optional<AXElement> childWithIdentifierSuffix(
    const Ports& ports, const AXElement& element, std::string_view suffix)
{
    AXReader reader(ports.accessibility);
    return childWithIdentifierSuffix(reader, element, suffix);
}

std::optional<AXElement> mayaPathField(const Ports& ports, const AXElement& window)
{
    AXReader reader(ports.accessibility);
    return mayaPathField(reader, window);
}

std::optional<std::string> mayaFolder(const Ports& ports, const AXElement& window)
{
    AXReader reader(ports.accessibility);
    return mayaFolder(reader, window);
}

DialogLocation dialogLocation(const Ports& ports, const AXElement& window)
{
    AXReader reader(ports.accessibility);
    return dialogLocation(ports, reader, window);
}

// A full search starts with a depth and a counter of 0. The counter belongs to the caller and
// keeps the number of elements visited, so reusing it for a second search shares one limit between
// both.
std::optional<std::string> folderFromItemURLs(
    const Ports& ports, const AXElement& element, int depth, int& counter, std::string_view name)
{
    AXReader reader(ports.accessibility);
    return folderFromItemURLs(ports, reader, element, depth, counter, name);
}

// A failure is logged and not reported to the caller, which carries on as if the window had been
// raised.
void raiseWindow(const Ports& ports, const AXElement& window)
{
    auto error = ports.accessibility.performAction(window, "AXRaise");
    if (error != AXError::success)
        navigateLog(ports).error("AXRaise failed: %d", axErrorCode(error));
}

// An error is an expected outcome here, for instance when no Finder window is open, so it is
// logged as information and the caller falls back to the title. The time-out of one second limits
// how long a busy Finder can hold up the click. The URL passes through directoryURL, so a target
// that is not a file URL counts as no folder.
std::optional<std::string> frontFinderWindowFolder(const Ports& ports)
{
    if (!ports.scripting)
        return std::nullopt;
    static const std::string script = "with timeout of 1 second\n"
                                      "    tell application \"Finder\" to get URL of (target of Finder window 1)\n"
                                      "end timeout";
    auto result = ports.scripting->run(script);
    if (result.error) {
        navigateLog(ports).info("No folder for front Finder window: %{private}s", result.error->description());
        return std::nullopt;
    }
    if (!result.value)
        return std::nullopt;
    return directoryURL(*result.value);
}

// An application without a bundle identifier compares unequal and is not taken for Finder.
bool Reader::isFileManager(const RunningApplication& application) const
{
    return application.bundleIdentifier == bundleId::finder;
}

std::vector<std::string> Reader::openFolderWindows(std::size_t limit) const
{
    // Finder lists its windows front to back; each standard one names the folder it shows as its document (a place
    // has none).
    std::vector<std::string> folders;
    for (const auto& application : ports.workspace.runningApplications()) {
        if (!isFileManager(application))
            continue;
        auto& ax = ports.accessibility;
        // The limit applies to the windows read and not to the folders returned: with a limit of
        // 10 and 3 windows that show places, at most 7 folders come back.
        auto list = ax.copyAttributeValues(ax.application(application.pid), "AXWindows", 0, limit);
        if (!list)
            break;
        for (const auto& window : *list.value) {
            if (AXRead::text(ax, window, subrole) != "AXStandardWindow")
                continue;
            if (auto document = AXRead::text(ax, window, documentAttribute))
                if (auto folder = directoryURL(*document))
                    folders.push_back(*folder);
        }
        // The first Finder process answers for all; the list stays empty when Finder does not run
        // or its windows can't be read.
        break;
    }
    return folders;
}

} // namespace quarrow::MacDetector
