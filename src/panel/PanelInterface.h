#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panel/PanelItem.h"
#include "platform/Events.h"
#include "platform/Geometry.h"

namespace quarrow {

/** The favorites panel as its owner (the panel session) sees it: the root panel, which opens groups in a chain of
    sub-panels. The owner builds the items, decides which folders are available and carries out every command; the
    panel only shows and reports. Main queue only.

    The owner sets the `on…` callbacks, `isAvailable` and `whyUnavailable` once, and `upFolder` and `showsFilter`
    before each `show`. A missing callback means nothing happens. Sub-panels share the root panel's callbacks. */
class FolderPanelInterface {
public:
    using Item = PanelItem;

    /// The folder one level up from the clicked window's folder, offered by the up button.
    struct UpFolder {
        std::string url;
        std::string title;

        friend bool operator==(const UpFolder&, const UpFolder&) = default;
    };

    /// Where a right-clicked row or background lies, in global screen points: for placing a menu or the icon picker.
    struct Anchor {
        /// The row (or the background) that was right-clicked.
        Rect rowFrame;
        /// The panel that shows it.
        Rect panelFrame;
        /// That panel's place in the chain: 0 for the root panel, 1 for the first sub-panel…
        std::size_t panel = 0;
    };

    virtual ~FolderPanelInterface() = default;

    // Set by the owner.

    /// A folder was picked: a row click, Return on the match row, or the up button (with `upFolder->url`).
    std::function<void(const std::string& url)> onPick;
    /// Whether the folder can be reached from the clicked window; unavailable rows are shown disabled.
    std::function<bool(const std::string& url)> isAvailable;
    /// Why an unavailable folder cannot be reached, as its row's tool tip; nothing: "Not available in this window".
    std::function<std::optional<std::string>(const std::string& url)> whyUnavailable;
    /// Right-click on the background of the root panel (no group) or of the sub-panel of a group.
    std::function<void(const std::optional<std::string>& groupID, const InputEvent& event, const Anchor& anchor)>
        onBackgroundMenu;
    /// Right-click on the row of an entry.
    std::function<void(const std::string& entryID, const InputEvent& event, const Anchor& anchor)> onContextMenu;
    /// A row was dropped between rows: the entry, the list it goes to (no group: the top level) and the position.
    std::function<void(const std::string& entryID, const std::optional<std::string>& groupID, int index)> onMove;
    /// A row was dropped onto a group row.
    std::function<void(const std::string& entryID, const std::string& groupID)> onMoveInto;
    std::optional<UpFolder> upFolder;
    /// Where the back button takes the window (the folder it showed before the program last moved it); none: no
    /// back button.
    std::optional<UpFolder> backFolder;
    bool showsFilter = true;

    /// Whether `url` is available, as `isAvailable` answers (always, without one).
    bool available(const std::string& url) const { return !isAvailable || isAvailable(url); }

    // Operations.

    /** Shows the panel with its top-left corner at `at` (global screen points), the filter text empty and every
        sub-panel closed, without activating the program. */
    virtual void show(std::vector<Item> items, Point at) = 0;
    /// As `show`, the panel centred on `area` (global screen points) as far as the screens allow.
    virtual void showCentred(std::vector<Item> items, Rect area) = 0;
    virtual const std::vector<Item>& items() const = 0;
    /// Replaces the items; shown after the next `reload`.
    virtual void setItems(std::vector<Item> items) = 0;
    /// Builds the rows again from the items and the filter text, keeping the top edge; reopens the open group.
    virtual void reload() = 0;
    /// Hides the panel, closing its sub-panels first.
    virtual void hide() = 0;
    /// Closes the chain of open sub-panels.
    virtual void closeSubmenu() = 0;
    /// Closes the sub-panels right of the panel at `after` in the chain; the panels up to it stay.
    virtual void closeSubmenus(std::size_t after) = 0;
    /// Ends every open rename without committing it.
    virtual void cancelEditing() = 0;
    /// Ends a rearranging drag in progress, dropping nothing.
    virtual void cancelDrag() = 0;
    /// The root panel or one of its sub-panels is visible.
    virtual bool isShowingAny() const = 0;
    /// A rename is open in the root panel or one of its sub-panels.
    virtual bool isEditingAny() const = 0;
    /// Gives keyboard focus back to the root panel's filter field.
    virtual void restoreFocus() = 0;
    virtual std::string filterText() const = 0;
    /// Sets the filter text; the rows follow at the next `reload`.
    virtual void setFilterText(std::string text) = 0;
    /// The root panel's frame in global screen points.
    virtual Rect frame() const = 0;
    /** Opens an inline rename on the row of `entryID` in whichever visible panel shows it. `onDone` receives the
        final text, or nothing when the rename was cancelled. False, doing nothing, when a rename is already open or
        no visible panel shows the entry. */
    virtual bool beginRename(const std::string& entryID, const std::string& text, const std::string& placeholder,
        std::function<void(std::optional<std::string>)> onDone)
        = 0;
    /// Opens the groups of `ids`, outermost first, as far as each can be opened.
    virtual void openGroups(const std::vector<std::string>& ids) = 0;
    /** While the icon picker is open, hovering rows does nothing and the panel leaves the keys to the picker: no panel
        is key until `restoreFocus`. */
    virtual void setIconPickerOpen(bool isOpen) = 0;
    /** The context menu a right-click asked for has closed. The right-clicked row stays highlighted while its menu is
        open; from now on it shows hover only while the pointer is on it. */
    virtual void contextMenuClosed() = 0;
};

} // namespace quarrow
