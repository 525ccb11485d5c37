#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "panel/PanelModel.h"

namespace quarrow {

/** The panel model with nothing drawn: what stands in for the drawn panel in tests, scenarios and headless runs,
    with helpers that act as a user would (click a row by its title, type into the filter field, press Return).
    Labels measure 7 points a character unless another measurer is given. Main queue only. */
class HeadlessPanel final : public PanelModel {
public:
    using Row = PanelRow;
    using View = PanelView;

    /// Labels 7 points a character wide.
    static const TextMeasurer& fixedWidthMeasurer();

    /// No screens (nothing is clamped), rearranging allowed, English texts.
    HeadlessPanel();
    explicit HeadlessPanel(Dependencies dependencies);

    /// The root panel; not visible while the panel is hidden.
    const View& rootView() const;
    /// The innermost open sub-panel; not visible when no group is open.
    const View& submenuView() const;
    /// The group open in the root panel's sub-panel.
    std::optional<std::string> openGroupID() const;

    /** Clicks the first row titled `title`, from the innermost open sub-panel out to the root panel: a folder row
        picks its folder (when enabled), a group row opens its group. False when no such row shows or it is
        disabled. */
    bool pickRow(std::string_view title);
    /// Clicks the up button; false when it is not shown.
    bool pickUp() { return clickUpButton(); }
    /// Return in the filter field: picks the match row; false when there is none.
    bool pressReturn();
    /// Types into the filter field (replacing its text), as each keystroke does: closes the sub-panel and reloads.
    void typeFilter(std::string text) { filterTextChanged(std::move(text)); }
    /// Opens a group of the root panel as hovering its row does; false when the root panel shows no such group.
    bool openGroup(const std::string& id) { return PanelModel::openGroup(0, id); }
    using PanelModel::openGroup;
    /// A click at a screen point, pressed and released there. False when no row is there.
    bool clickAt(Point point);
    /// A right press at the event's location. False when no panel is there.
    bool rightClickAt(const InputEvent& event) { return rightMouseDown(event); }
    /// Ends the open rename with `text` (committed) or nothing (cancelled).
    void finishRename(std::optional<std::string> text);
};

} // namespace quarrow
