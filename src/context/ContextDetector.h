#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "platform/Runtime.h"
#include "values/Place.h"

namespace quarrow {

class FolderInfoContext;
class LogHub;
class Runtime;
class Scripting;
class Workspace;

/// What a click landed on, raw values 0 to 4 in this order.
enum class ClickContext { finderWindow, fileDialog, mayaDialog, desktop, other };

/** The text every log line that names a context uses: "Finder window", "Open/Save dialog", "Maya file dialog",
    "desktop", "other". */
std::string_view description(ClickContext context);

/** What the user clicked on and which folder or special place that window shows, found through the accessibility
    interface (and, for Finder windows, a Finder script). Every operation blocks on other applications and runs on
    the click router's accessibility queue, never on the main queue. Accessibility reads never fail here: a failed,
    timed-out or wrongly typed read is an absent attribute. Every search is bounded (see the constants). */
namespace ContextDetector {

/// Every accessibility call of the process gives up after this long (set on the system-wide element).
inline constexpr double messagingTimeout = 0.25;
/// Elements the ancestor walk visits at most, the hit element included.
inline constexpr int walkBudget = 50;
/// Levels below the element searched for the where popup (the element itself is level 0).
inline constexpr int wherePopupLevels = 3;
/// Levels below the window searched for the sidebar.
inline constexpr int sidebarLevels = 7;
/// Children of one element taken into the where-popup and sidebar searches.
inline constexpr std::size_t searchChildren = 40;
/// The item-URL search: deepest depth, elements visited, children read per element.
inline constexpr int itemURLMaxDepth = 14;
inline constexpr int itemURLMaxElements = 800;
inline constexpr std::size_t itemURLChildren = 60;

/** Everything found out about a click. `detect` never sets `place`; `resolveFolder` sets at most one of `folder`
    and `place` and never changes `context`. */
struct Result {
    ClickContext context = ClickContext::other;
    /// The owner and the trail of roles walked, for the log; never empty.
    std::string details;
    /// The window or sheet that decided the context; absent for the desktop and most `other` results.
    std::optional<AXElement> window;
    /// The process owning the element under the pointer; 0 when no element was found.
    std::int32_t pid = 0;
    /// The window list's number of that process's window under the pointer, where the reader knows it.
    std::optional<std::uint32_t> windowNumber;
    /// The folder the window shows: always a directory file URL ("file:///Users/alex/Documents/").
    std::optional<std::string> folder;
    /// The special place the window shows when it shows no plain folder.
    std::optional<Place> place;
    /// The "AXRole" of the element directly under the pointer.
    std::optional<std::string> hitRole;
};

/** The system-wide element, made on first use with the messaging time-out set on it (so before the first hit
    test), then kept for the life of its owner. Safe to use from any queue. */
class SystemWideElement final {
public:
    SystemWideElement(Accessibility& accessibility, Runtime& runtime);
    SystemWideElement(const SystemWideElement&) = delete;
    SystemWideElement& operator=(const SystemWideElement&) = delete;

    AXElement get();

private:
    Accessibility& accessibility;
    RunOnce once;
    AXElement element;
};

struct Ports;

/** A desktop's own reading of the window under a click, for a desktop whose windows are not Finder's, the Open/Save
    dialogs' or Maya's. It answers `detect` and `resolveFolder` in their place, by the same rules; every other
    function here keeps its own reading. */
class WindowReader {
public:
    virtual ~WindowReader() = default;
    virtual Result detect(const Ports& ports, Point point) const = 0;
    virtual void resolveFolder(const Ports& ports, Result& result) const = 0;
};

/** The ports detection runs on. The owner keeps them (and the system-wide element) alive while it detects. Without
    a scripting port Finder windows are resolved from their titles only. */
struct Ports {
    Accessibility& accessibility;
    Workspace& workspace;
    Scripting* scripting;
    /// Folder display names (item-URL search) and the computer's name (places from titles).
    FolderInfoContext& folderInfo;
    LogHub& logs;
    SystemWideElement& systemWide;
    /// The desktop's own reading of windows; null for the built-in one.
    const WindowReader* reader = nullptr;
};

/// What a click at a screen point (global points, origin top left) landed on.
Result detect(const Ports& ports, Point point);

/** Fills in the folder or place of a Finder window or Open/Save dialog; does nothing when the folder is known, there
    is no window, or the context is a Maya dialog, the desktop or other. Slow: may run a Finder script that waits up
    to a second. */
void resolveFolder(const Ports& ports, Result& result);

/// Whether the element's "AXIdentifier" is exactly "open-panel" or "save-panel".
bool isFileDialogPanel(const Ports& ports, const AXElement& element);

/** The "AXValue" text of the first element, breadth first from `element` down to level 3, whose "AXIdentifier" is
    "where popup". Takes the first 40 children of each element and never enters a scroll area. */
std::optional<std::string> wherePopupValue(const Ports& ports, const AXElement& element);

/// The outline described "sidebar", breadth first from the window down to level 7, 40 children per element.
std::optional<AXElement> findSidebar(const Ports& ports, const AXElement& window);

/// What a sidebar row shows: its first static text two levels down, and whether that text is a section header.
struct SidebarRowText {
    std::string text;
    bool isHeader = false;

    friend bool operator==(const SidebarRowText&, const SidebarRowText&) = default;
};
std::optional<SidebarRowText> sidebarRowText(const Ports& ports, const AXElement& row);

/** The place a window title names: a fixed place title, or a row of the window's sidebar under "Tags" (a tag) or
    "Locations" (a server). */
std::optional<Place> placeFromTitle(const Ports& ports, std::string_view title, const AXElement& window);

/// The first direct child whose "AXIdentifier" ends with `suffix`.
std::optional<AXElement> childWithIdentifierSuffix(
    const Ports& ports, const AXElement& element, std::string_view suffix);

/// The text field of a Maya dialog's Look-in combo.
std::optional<AXElement> mayaPathField(const Ports& ports, const AXElement& window);

/// The folder a Maya dialog's Look-in field names, when it holds an absolute path (as a directory file URL).
std::optional<std::string> mayaFolder(const Ports& ports, const AXElement& window);

/// Where an Open/Save dialog is: a folder found from its listed items, or else a place named by its where popup.
struct DialogLocation {
    std::optional<std::string> folder;
    std::optional<Place> place;
};
DialogLocation dialogLocation(const Ports& ports, const AXElement& window);

/** Depth first through the dialog's items (skipping the sidebar) for an item whose parent folder's display name is
    `name`; that parent folder's URL. `counter` is shared across the search: at most 800 elements, depth 14, 60
    children per element. */
std::optional<std::string> folderFromItemURLs(
    const Ports& ports, const AXElement& element, int depth, int& counter, std::string_view name);

/// Raises the window (action "AXRaise"); a failure is logged.
void raiseWindow(const Ports& ports, const AXElement& window);

/// The folder Finder's front window shows, asked through a Finder script with a 1-second time-out.
std::optional<std::string> frontFinderWindowFolder(const Ports& ports);

} // namespace ContextDetector
} // namespace quarrow
