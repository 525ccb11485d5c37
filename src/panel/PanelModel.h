#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel/PanelInterface.h"
#include "panel/PanelSnapshot.h"
#include "platform/Events.h"
#include "platform/Geometry.h"

namespace quarrow {

class Localizer;
class Screens;
class TextMeasurer;
class UserDefaults;

/** The favorites panel without pixels: every rule of the root panel and its chain of sub-panels, its rows, their
    geometry in points, the filter, hover, focus, the inline rename and the rearranging drag. The owner (the panel
    session) talks to it as to any `FolderPanelInterface`; a view draws `snapshot()` and reports the user's input
    through the input methods below. Nothing is decided twice: the Qt panel and the headless panel are views of it.
    Three parts do the work and write the one snapshot: the chain of panels with their rows and layout
    (`PanelChain`), the inline rename (`PanelRenameEdit`) and the rearranging drag (`PanelDragSession`).

    How a view uses it:
    - Build one model with a `TextMeasurer` that measures the view's row font, the screens, the user defaults and
      the localizer; hand the model to the owner as its panel.
    - Set `onChange`; on each call read `snapshot()`: show one window per panel at its `frame`, hide the rest, draw
      the top bar, the rows (clipped to `listFrame`), the drop indicator and the rename field.
    - Report the input in global screen points: pointer moves (`pointerMoved`, `pointerExited`), left presses,
      drags and releases on any panel (`leftMouseDown`, `leftMouseDragged`, `leftMouseUp`: the model tells a click
      from a drag and a row from the up button), right presses (`rightMouseDown`), wheel turns (`scrolled`), the
      filter field's text (`filterTextChanged`) and keys (`returnPressed`, `escapePressed`), and the rename field's
      text and end (`renameTextChanged`, `commitRename`, `cancelRename`, `keyStatusLost`). Arrow keys, Tab and the
      like are the text fields' own: the panel has no keyboard navigation.
    - Every call that changes what shows calls `onChange` before it returns (possibly more than once).

    Main queue only. Callbacks to the owner run from inside the input methods and the owner's calls. */
class PanelModel : public FolderPanelInterface {
public:
    /// What the model reads. Everything referred to must outlive the model.
    struct Dependencies {
        const TextMeasurer& measurer;
        /// Null: frames are placed where asked, never clamped, and lists never scroll.
        const Screens* screens = nullptr;
        /// The setting "dragToRearrange"; null: rearranging is allowed.
        const UserDefaults* defaults = nullptr;
        /// Null: the texts stay in English.
        const Localizer* localizer = nullptr;
    };

    explicit PanelModel(Dependencies dependencies);
    ~PanelModel() override;
    PanelModel(const PanelModel&) = delete;
    PanelModel& operator=(const PanelModel&) = delete;

    // The owner's operations.

    void show(std::vector<Item> items, Point at) override;
    void showCentred(std::vector<Item> items, Rect area) override;
    const std::vector<Item>& items() const override;
    void setItems(std::vector<Item> items) override;
    void reload() override;
    void hide() override;
    void closeSubmenu() override;
    void closeSubmenus(std::size_t after) override;
    void cancelEditing() override;
    void cancelDrag() override;
    bool isShowingAny() const override;
    bool isEditingAny() const override;
    void restoreFocus() override;
    std::string filterText() const override;
    void setFilterText(std::string text) override;
    Rect frame() const override;
    bool beginRename(const std::string& entryID, const std::string& text, const std::string& placeholder,
        std::function<void(std::optional<std::string>)> onDone) override;
    void openGroups(const std::vector<std::string>& ids) override;

    void setIconPickerOpen(bool isOpen) override;
    void contextMenuClosed() override;

    // What shows.

    const PanelSnapshot& snapshot() const;
    /// Called after every change of the snapshot.
    std::function<void()> onChange;

    /// Whether rows can be dragged now: the setting allows it and the root panel's filter text is blank.
    bool canRearrange() const;
    /// The groups whose sub-panels are open, outermost first.
    std::vector<std::string> openGroupIDs() const;
    /// The id of the row Return picks while filtering.
    std::optional<std::string> matchRowID() const;
    /// The id of the entry being renamed.
    std::optional<std::string> editingEntryID() const;
    /// How many times the root panel took the keyboard focus back.
    int focusCount() const;

    // Input from a view, in global screen points.

    /// The pointer moved: the row under it is hovered, and entering a row acts (a group opens, the match row moves).
    void pointerMoved(Point point);
    /// The pointer left every panel: no row is hovered. Nothing closes.
    void pointerExited();
    /// A left press: on a row it may become a click or a drag; on the up button, a press of it.
    void leftMouseDown(Point point);
    /// The pointer moved with the left button held since `leftMouseDown`; past 3 points a row starts dragging.
    void leftMouseDragged(Point point);
    /// The left button went up: a drop, a click on the row or up button pressed (when still over it), or nothing.
    void leftMouseUp(Point point);
    /** A right press: on a row, `onContextMenu` for its entry; elsewhere on a panel, `onBackgroundMenu` for the group
        it shows. Nothing during a drag or on a renaming row. False when no panel is there. A folder or group row is
        drawn hovered from here until `contextMenuClosed`, wherever the pointer goes. */
    bool rightMouseDown(const InputEvent& event);
    /// A wheel turn over a panel: `dy` points, positive to bring later rows into view. Only a list taller than its
    /// panel scrolls.
    void scrolled(Point point, double dy);
    /// The filter field's text changed: closes the sub-panels and rebuilds the rows, keeping the top edge.
    void filterTextChanged(std::string text);
    /// Return or Enter: commits an open rename, else picks the match row. True when the panel used the key.
    bool returnPressed();
    /// Escape: cancels an open rename. False otherwise (closing the panel is the owner's).
    bool escapePressed();
    void renameTextChanged(std::string text);
    void commitRename();
    void cancelRename();
    /// The panel at `panel` of the chain stopped being key: an open rename in it is committed.
    void keyStatusLost(std::size_t panel);

    // Steps of the rules, for views and tests that act on rows directly.

    /// What entering the row at `row` of panel `panel` does (hover), under the same guards as the pointer.
    void rowEntered(std::size_t panel, std::size_t row);
    /// Opens a group of panel `panel` in its sub-panel. False, closing that sub-panel, when the panel shows no such
    /// group.
    bool openGroup(std::size_t panel, const std::string& id);
    /// A completed click on a row: a folder is picked (when enabled), a group opens. False when nothing happened.
    bool clickRow(std::size_t panel, std::size_t row);
    /// Clicks the up button; false when it is not shown.
    bool clickUpButton();
    /// Clicks the back button; false when it is not shown.
    bool clickBackButton();
    /// Starts dragging a row; false when rearranging is not possible now or the row has no entry.
    bool beginDrag(std::size_t panel, std::size_t row);
    /// Moves the dragged row to a screen point: finds and shows the drop target (a group may spring open).
    void dragMoved(Point point);
    /// Drops the dragged row on the current target, reporting `onMove` or `onMoveInto`; nothing without a target.
    void endDrag();

private:
    /// Picks the folder of a top-bar button when the button shows.
    bool pickBarFolder(bool isShown, const std::optional<UpFolder>& folder);
    struct State;

    void changed();
    /// Hovers the row under the pointer; `acts`: entering it acts as `rowEntered`.
    void updateHover(bool acts);
    /// The chain is about to build the rows of `panel` again: the rename and a drag in it end.
    void rowsReplacing(std::size_t panel);
    /// The chain is about to close the panels after `panel`: what is under way in them ends.
    void panelsClosing(std::size_t panel);

    std::unique_ptr<State> state;
};

} // namespace quarrow
