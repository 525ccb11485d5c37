#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "context/Detection.h"
#include "context/Detector.h"
#include "platform/Accessibility.h"
#include "platform/Geometry.h"
#include "values/Place.h"

namespace quarrow {

/** What the user clicked on and which folder or special place that window shows, found through the accessibility
    interface (and, for Finder windows, a Finder script). Every operation blocks on other applications and runs on
    the click router's accessibility queue, never on the main queue. Accessibility reads never fail here: a failed,
    timed-out or wrongly typed read is an absent attribute. Every search is bounded (see the constants). */
namespace MacDetector {

/// Levels below the element searched for the where popup (the element itself is level 0).
inline constexpr int wherePopupLevels = 3;
/// Levels below the window searched for the sidebar.
inline constexpr int sidebarLevels = 7;
/// The item-URL search: deepest depth and elements visited.
inline constexpr int itemURLMaxDepth = 14;
inline constexpr int itemURLMaxElements = 800;

/// What a click at a screen point (global points, origin top left) landed on.
Detection::Result detect(const Detection::Ports& ports, Point point);

/** Fills in the folder or place of a Finder window or Open/Save dialog; does nothing when the folder is known, there
    is no window, or the context is a Maya dialog, the desktop or other. Slow: may run a Finder script that waits up
    to a second. */
void resolveFolder(const Detection::Ports& ports, Detection::Result& result);

/// The words log lines name a context by on the Mac: "Finder window", "Open/Save dialog", "Maya file dialog",
/// "desktop", "other".
std::string_view description(ClickContext context);

/** The macOS detector: `detect` and `resolveFolder` on the ports it was given, which must outlive it. Without a
    scripting port Finder windows are resolved from their titles only. */
class Reader final : public Detector {
public:
    explicit Reader(const Detection::Ports& ports)
        : ports(ports)
    {
    }
    Detection::Result detect(Point point) const override { return MacDetector::detect(ports, point); }
    void resolveFolder(Detection::Result& result) const override { MacDetector::resolveFolder(ports, result); }
    FolderInfoContext& folderInfo() const override { return ports.folderInfo; }
    bool isFileManager(const RunningApplication& application) const override;
    std::vector<std::string> openFolderWindows(std::size_t limit) const override;
    std::string_view description(ClickContext context) const override { return MacDetector::description(context); }

private:
    Detection::Ports ports;
};

/// Whether the element's "AXIdentifier" is exactly "open-panel" or "save-panel".
bool isFileDialogPanel(const Detection::Ports& ports, const AXElement& element);

/** The "AXValue" text of the first element, breadth first from `element` down to level 3, whose "AXIdentifier" is
    "where popup". Takes the first 40 children of each element and never enters a scroll area. */
std::optional<std::string> wherePopupValue(const Detection::Ports& ports, const AXElement& element);

/// The outline described "sidebar", breadth first from the window down to level 7, 40 children per element.
std::optional<AXElement> findSidebar(const Detection::Ports& ports, const AXElement& window);

/// What a sidebar row shows: its first static text two levels down, and whether that text is a section header.
struct SidebarRowText {
    std::string text;
    bool isHeader = false;

    friend bool operator==(const SidebarRowText&, const SidebarRowText&) = default;
};
std::optional<SidebarRowText> sidebarRowText(const Detection::Ports& ports, const AXElement& row);

/** The place a window title names: a fixed place title, or a row of the window's sidebar under "Tags" (a tag) or
    "Locations" (a server). */
std::optional<Place> placeFromTitle(const Detection::Ports& ports, std::string_view title, const AXElement& window);

/// The first direct child whose "AXIdentifier" ends with `suffix`.
std::optional<AXElement> childWithIdentifierSuffix(
    const Detection::Ports& ports, const AXElement& element, std::string_view suffix);

/// The text field of a Maya dialog's Look-in combo.
std::optional<AXElement> mayaPathField(const Detection::Ports& ports, const AXElement& window);

/// The folder a Maya dialog's Look-in field names, when it holds an absolute path (as a directory file URL).
std::optional<std::string> mayaFolder(const Detection::Ports& ports, const AXElement& window);

/// Where an Open/Save dialog is: a folder found from its listed items, or else a place named by its where popup.
struct DialogLocation {
    std::optional<std::string> folder;
    std::optional<Place> place;
};
DialogLocation dialogLocation(const Detection::Ports& ports, const AXElement& window);

/** Depth first through the dialog's items (skipping the sidebar) for an item whose parent folder's display name is
    `name`; that parent folder's URL. `counter` is shared across the search: at most 800 elements, depth 14, 60
    children per element. */
std::optional<std::string> folderFromItemURLs(
    const Detection::Ports& ports, const AXElement& element, int depth, int& counter, std::string_view name);

/// Raises the window (action "AXRaise"); a failure is logged.
void raiseWindow(const Detection::Ports& ports, const AXElement& window);

/// The folder Finder's front window shows, asked through a Finder script with a 1-second time-out.
std::optional<std::string> frontFinderWindowFolder(const Detection::Ports& ports);

} // namespace MacDetector
} // namespace quarrow
