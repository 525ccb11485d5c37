#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Duration.h"
#include "platform/Events.h"
#include "platform/Geometry.h"
#include "platform/Lifetime.h"
#include "sim/Location.h"

namespace quarrow::sim {

class ElementNode;
class World;

/// How a Finder window lays out the items of its folder.
enum class FinderView { list, icon, column };

struct FinderWindowSetup {
    /// The name tests and scenarios use; unique in the world.
    std::string id;
    Rect frame;
    FinderTarget target;
    FinderView view = FinderView::list;
    /// Whether accessibility shows the folder's URL as the window's "AXDocument".
    bool hasDocument = true;
};

/** Finder on the simulated Mac: its standard windows, its desktop icons, its Go-menu shortcuts and the state its
    scripting dictionary works on.

    A window's accessibility tree: an "AXWindow"/"AXStandardWindow" titled with the folder's or location's name
    (`FinderNames`), with the folder's file URL as "AXDocument" (none for locations, or when the setup hides it); an
    "AXToolbar"; an "AXSplitGroup" holding the sidebar (an "AXScrollArea" around an "AXOutline" described
    "sidebar") and the content view. Sidebar rows ("AXRow" → "AXCell" → "AXStaticText") come in sections, each
    led by a header row whose text is identified "xSidebarHeader", as `finderSidebarSections` lists them. The row
    that stands for the target is selected. The content view is an "AXScrollArea" around: in list view an
    "AXOutline" of rows made lazily (a row per item, "AXURL" on the row); in icon view an "AXList" of "AXImage" icons
    in a grid (those that fit in the view); in column view an "AXBrowser" of up to three columns (the target and its
    parents), each an "AXScrollArea" around an "AXList" of lazy rows. Items are the folder's entries on disk, hidden
    ones left out, sorted by name; space the items do not cover belongs to the outline, list or browser.

    The desktop: icons ("AXImage" with "AXURL") of the home folder's Desktop entries in the world's desktop group,
    in columns from the top right of the main screen.

    Windows are stacked like every window of the world; "Finder window 1" is the frontmost of Finder's. A new window
    opens in front of the others. Keys reach Finder while it is frontmost: ⌘⇧K Network, ⌘⇧F Recents, ⌘⇧S Shared, ⌘⇧R
    AirDrop, ⌘⇧C the computer, ⌘⇧H home, ⌘⇧D Desktop, ⌘⇧O Documents, ⌘⇧A Applications, ⌘⇧U Utilities and ⌥⌘L
    Downloads take the front window there, or open one when Finder has none. ⌘⇧G, or "/" and "~" typed in a
    window's content, open the window's Go-to-folder sheet (`GoToSheet`), which takes it to the folder typed.
    Selecting a sidebar row through accessibility ("AXSelectedRows" on the outline, "AXSelected" on a row) takes the
    window to the row's folder or location; header rows are never selected.

    The window contents are read from disk when a window is made or retargeted; `refresh` reads them again (and the
    desktop and sidebar lists) after changes made behind Finder's back. Every method takes the world's lock, so any
    queue or hook may call it. The world, the sidebar lists and this object must outlive each other's use: build it
    after the world and drop it before. */
class Finder final {
public:
    /// Finder's sidebar lists are the world's (`World::finderSidebar`).
    explicit Finder(World& world);
    ~Finder();
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    /** Opens a window in front of Finder's others and answers its root. Throws std::invalid_argument for an id in
        use or a target folder that is not a directory. */
    ElementNode& addWindow(FinderWindowSetup setup);
    /// Opens a window the way "make new Finder window" does, with a fresh id and a frame cascading from the last.
    std::string openWindow(FinderTarget target);
    /// False for an id that is not an open Finder window.
    bool closeWindow(std::string_view id);
    /// Finder's open windows.
    std::size_t windowCount() const;
    /// The ids of Finder's windows, front to back: "Finder window 1" first.
    std::vector<std::string> windowIds() const;
    /// What a window shows; absent for an id that is not an open Finder window.
    std::optional<FinderTarget> target(std::string_view id) const;
    std::optional<FinderView> view(std::string_view id) const;
    /** Shows another folder or location in a window, as Finder does when told to. False for an unknown window or a
        folder that is not a directory. */
    bool setTarget(std::string_view id, const FinderTarget& target);
    /// Brings Finder to the front with its windows.
    void activate();
    /** What a new window shows, from Finder's "NewWindowTarget" preference: home ("PfHm"), Desktop ("PfDe"),
        Documents ("PfDo"), the computer ("PfCm"), the startup disk ("PfVo"), the folder of "NewWindowTargetPath"
        ("PfLo"), else Recents. */
    FinderTarget newWindowTarget() const;

    /// The text a window's title shows for a target (`FinderNames::title`).
    std::string title(const FinderTarget& target) const;
    /// A folder's file URL as Finder writes it ("file:///Users/alex/My%20Files/"); `isDirectory` adds the "/".
    static std::string fileURL(std::string_view path, bool isDirectory = true);

    // The sidebar lists and tags (the shared lists and Finder's preferences), shown again in every window.

    /// Replaces the favorite items by these folders.
    void setSidebarFavorites(const std::vector<std::string>& paths);
    /// Replaces the favorite volumes by these mount points.
    void setSidebarVolumes(const std::vector<std::string>& paths);
    /// Writes Finder's "FavoriteTagNames".
    void setFavoriteTags(const std::vector<std::string>& names);

    /// Reads every window's folder, the sidebar lists and the desktop again.
    void refresh();

    /** While set, selecting a sidebar row through accessibility only highlights it: the window stays where it
        is, as Finder sometimes leaves it when the selection comes from another process. */
    void setSidebarHighlightsOnly(bool highlightsOnly);

    /// How long a window's Go-to sheet takes to appear after its shortcut (at once until set).
    void setGoToDelay(Duration delay);

    /// How long Finder takes to answer a script's command (none until set).
    void setScriptLatency(Duration latency);
    Duration scriptLatency() const;

private:
    struct Window;
    struct SidebarRow;

    std::shared_ptr<Window> windowNamed(std::string_view id) const;
    /// Drops windows the world closed behind Finder's back.
    void prune() const;
    std::optional<std::string> folderOf(const FinderTarget& target) const;
    std::vector<SidebarRow> sidebarRows() const;
    void build(Window& window);
    void buildSidebar(Window& window);
    void selectSidebarRow(Window& window);
    void buildContent(Window& window);
    void show(Window& window, const FinderTarget& target);
    /// A sidebar row selected through accessibility: shows its target, or only highlights it.
    void choose(Window& window, ElementNode& row, const FinderTarget& target);
    void buildDesktop();
    void installKeys();
    bool goTo(const FinderTarget& target);
    /// The window that is Finder's focused window; null on the desktop.
    std::shared_ptr<Window> focusedWindow() const;
    /// The keys of a window's Go-to sheet; false for keys that are not the sheet's.
    bool handleGoToKey(Window& window, const ElementNode& focused, const InputEvent& event);

    World& world;
    mutable std::map<std::string, std::shared_ptr<Window>, std::less<>> windows;
    int nextWindowNumber = 1;
    Duration latency{};
    bool sidebarHighlightsOnly = false;
    Duration goToDelay{};
    /// Hooks watch it and do nothing once it has ended.
    Lifetime lifetime;
};

} // namespace quarrow::sim
