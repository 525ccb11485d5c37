/*
 * Drives the panel model by row title or screen point and reads back what it shows, with no view
 * attached. Readers and helpers work from the current snapshot, where the root panel comes first
 * and the innermost sub-panel last. The helpers look for a row, then hand over to PanelModel's own
 * input methods.
 */
#include "panel/HeadlessPanel.h"

#include <utility>

#include "panel/FixedWidthMeasurer.h"

namespace quarrow {

namespace {

const PanelView& hiddenView()
{
    // Lives until the process ends, so the reference handed out for a missing panel stays valid.
    static const PanelView view;
    return view;
}

} // namespace

const TextMeasurer& HeadlessPanel::fixedWidthMeasurer()
{
    static const FixedWidthMeasurer measurer;
    return measurer;
}

HeadlessPanel::HeadlessPanel()
    : PanelModel(Dependencies{fixedWidthMeasurer()})
{
}

HeadlessPanel::HeadlessPanel(Dependencies dependencies)
    : PanelModel(dependencies)
{
}

const PanelView& HeadlessPanel::rootView() const
{
    const auto& panels = snapshot().panels;
    return panels.empty() ? hiddenView() : panels.front();
}

const PanelView& HeadlessPanel::submenuView() const
{
    // With three panels open this is the third, while openGroupID reads the second.
    const auto& panels = snapshot().panels;
    return panels.size() < 2 ? hiddenView() : panels.back();
}

std::optional<std::string> HeadlessPanel::openGroupID() const
{
    const auto& panels = snapshot().panels;
    if (panels.size() < 2)
        return std::nullopt;
    return panels[1].groupID;
}

bool HeadlessPanel::pickRow(std::string_view title)
{
    const auto& panels = snapshot().panels;
    // Inner panels come first, so a title shown twice picks the deeper row. The first match
    // decides: if clickRow refuses it, no further row is tried.
    for (std::size_t panel = panels.size(); panel-- > 0;) {
        const auto& rows = panels[panel].rows;
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row].title == title && (rows[row].kind == Row::Kind::folder || rows[row].kind == Row::Kind::group))
                return clickRow(panel, row);
    }
    return false;
}

bool HeadlessPanel::pressReturn()
{
    if (!matchRowID())
        return false;
    return returnPressed();
}

bool HeadlessPanel::clickAt(Point point)
{
    const auto& panels = snapshot().panels;
    // A row counts only where its list shows it; a part scrolled outside listFrame does not.
    bool isOnRow = false;
    for (std::size_t panel = panels.size(); panel-- > 0 && !isOnRow;)
        if (panels[panel].frame.contains(point))
            for (const auto& row : panels[panel].rows)
                isOnRow = isOnRow || (row.frame.contains(point) && panels[panel].listFrame.contains(point));
    if (!isOnRow)
        return false;
    leftMouseDown(point);
    leftMouseUp(point);
    return true;
}

void HeadlessPanel::finishRename(std::optional<std::string> text)
{
    if (!text) {
        cancelRename();
        return;
    }
    renameTextChanged(std::move(*text));
    commitRename();
}

} // namespace quarrow
