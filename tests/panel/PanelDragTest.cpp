/*
 * Plays mouse presses, moves and releases against the panel model and compares the reports it
 * sends. A report reads "move", the dragged id, the target group or "-" for the top level, and a
 * position, or else "into", the dragged id and the group. Between press and release, the tests
 * read the drop line, highlights and open groups from the views. Reports pile up, so a test that
 * drags repeatedly clears them in between.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelModelFixture.h"

namespace quarrow::test {
namespace {

/// Folders a and b, a group g of c and d, folder e and an empty group x; no top bar.
class PanelDragTest : public PanelModelTest {
protected:
    void show()
    {
        // Set before show, so the rows are laid out without the filter field.
        model.showsFilter = false;
        model.show(items, {100, 100});
    }

    std::vector<PanelItem> items{
        folder("a"), folder("b"), group("g", {folder("c"), folder("d")}), folder("e"), group("x", {})};
};

TEST_F(PanelDragTest, TheDropTargetFollowsTheRowHalvesAndAGroupsMiddleHalf)
{
    struct Case {
        const char* name;
        const char* over;
        double fraction;
        std::string report;
    };
    // Positions count the gaps in the list with the dragged row still in it. Dropping a below b
    // therefore gives 2, not 1, and the end of the five entries is 5. On a group, fractions from a
    // quarter to three quarters mean "into", so 0.3 enters g while 0.2 lands before it.
    const Case cases[] = {
        {"the upper half of a row: before it", "a", 0.4, "move a - 0"},
        {"just above the second entry: its own position counts", "b", 0.1, "move a - 1"},
        {"the lower half of a row: after it", "b", 0.6, "move a - 2"},
        {"a group's top quarter: before it", "g", 0.2, "move a - 2"},
        {"a group's middle half: into it", "g", 0.3, "into a g"},
        {"a group's bottom quarter: after it", "g", 0.8, "move a - 3"},
        {"below the last row: the end", "x", 0.9, "move a - 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        reports.clear();
        drag("a", at(c.over, c.fraction));
        EXPECT_EQ(reports, std::vector<std::string>{c.report});
        EXPECT_FALSE(model.snapshot().isDragging);
        EXPECT_FALSE(view().dropIndicator);
    }
}

TEST_F(PanelDragTest, TheIndicatorAndTheGroupHighlightShowWhereTheRowWouldGo)
{
    show();
    const auto from = at("a");
    model.leftMouseDown(from);
    // Moving 4 points from the press is enough to turn it into a drag.
    model.leftMouseDragged({from.x, from.y + 4});
    EXPECT_TRUE(row("a").isDragged);

    model.leftMouseDragged(at("e", 0.4));
    ASSERT_TRUE(view().dropIndicator);
    // The line is 2 points high and starts 1 point above the row, so it is centred on the edge
    // between e and the row before it.
    EXPECT_EQ(*view().dropIndicator, (Rect{111, row("e").frame.minY() - 1, 178, 2}));

    model.leftMouseDragged(at("x"));
    EXPECT_FALSE(view().dropIndicator);
    EXPECT_TRUE(row("x").isHighlighted);
    EXPECT_EQ(model.openGroupIDs(), std::vector<std::string>{"x"}) << "the group springs open under the row";

    model.leftMouseDragged(at("b", 0.9));
    EXPECT_TRUE(row("x").isHighlighted) << "at rest a group with its sub-panel open stays highlighted";
    EXPECT_EQ(model.openGroupIDs(), std::vector<std::string>{"x"}) << "a sprung sub-panel stays open";
    model.leftMouseDragged(at("g"));
    EXPECT_TRUE(row("g").isHighlighted);
    // Only one group is open at this level, so springing g open closes x.
    EXPECT_EQ(model.openGroupIDs(), std::vector<std::string>{"g"});
    model.leftMouseDragged(at("x"));
    EXPECT_FALSE(row("g").isHighlighted) << "back at rest: another group's sub-panel is open";

    // Over the empty group's sub-panel: the line near its top, and the drop goes into that group.
    const auto& sub = view(1);
    // The pointer is near the bottom, yet an empty group has a single gap, so the line stays at
    // the top: 5 for the inset, less 1 to centre it.
    model.leftMouseDragged({sub.frame.midX(), sub.frame.maxY() - 2});
    ASSERT_TRUE(view(1).dropIndicator);
    EXPECT_EQ(view(1).dropIndicator->minY(), view(1).frame.minY() + 5 - 1);
    model.leftMouseUp({sub.frame.midX(), sub.frame.maxY() - 2});
    EXPECT_EQ(reports, std::vector<std::string>{"move a x 0"});
    EXPECT_FALSE(row("a").isDragged);
}

TEST_F(PanelDragTest, AGroupIsNeverDroppedIntoItself)
{
    show();
    model.openGroups({"g"});
    const auto from = at("g");
    model.leftMouseDown(from);
    model.leftMouseDragged({from.x, from.y + 4});
    EXPECT_TRUE(model.openGroupIDs().empty()) << "its sub-panel closes when the drag starts";
    model.leftMouseDragged(at("g"));
    EXPECT_FALSE(row("g").isHighlighted);
    model.leftMouseUp(at("g"));
    // Over itself the group offers no "into" zone, so the drop counts as after it: g is at 2 and
    // the gap below it is 3.
    EXPECT_EQ(reports, std::vector<std::string>{"move g - 3"});
}

TEST_F(PanelDragTest, ARowFromASubPanelDropsOntoItsOwnGroupLeavingTheSubPanelOpen)
{
    show();
    model.openGroups({"g"});
    // The last argument says which panel the row is taken from: 1 is the open sub-panel, where d
    // lives.
    drag("d", at("g"), 1);
    EXPECT_EQ(reports, std::vector<std::string>{"into d g"});
    EXPECT_EQ(model.openGroupIDs(), std::vector<std::string>{"g"});

    reports.clear();
    // This drag starts in the same sub-panel, so it relies on the first drop having left g open.
    drag("c", at("a", 0.2), 1);
    EXPECT_EQ(reports, std::vector<std::string>{"move c - 0"});
}

TEST_F(PanelDragTest, ADragThatEndsNowhereOrIsCancelledReportsNothing)
{
    show();
    // The point lies outside the panel, whose corner is at 100, 100.
    drag("a", {10, 10});
    EXPECT_TRUE(reports.empty());

    const auto from = at("a");
    model.leftMouseDown(from);
    model.leftMouseDragged({from.x, from.y + 4});
    model.leftMouseDragged(at("e"));
    // Hiding ends the drag at once, so the release that follows has nothing to drop.
    model.hide();
    model.leftMouseUp(from);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(model.snapshot().isDragging);
}

TEST_F(PanelDragTest, WithRearrangingOffRowsDoNotDragAndSeparatorsAreThin)
{
    // The setting and the extra separator are in place before show builds the rows.
    defaults.set("dragToRearrange", false);
    items.insert(items.begin() + 1, PanelItem::separator("s"));
    show();
    EXPECT_EQ(row("s").frame.size.height, 9);
    drag("a", at("e"));
    EXPECT_TRUE(reports.empty());
    const auto from = at("a");
    model.leftMouseDown(from);
    // Twice the distance that starts a drag elsewhere; here the press remains a click, and
    // releasing it over the same row picks a.
    model.leftMouseDragged({from.x, from.y + 8});
    model.leftMouseUp({from.x, from.y + 8});
    EXPECT_EQ(reports, std::vector<std::string>{"pick file:///Users/alex/a/"});
}

} // namespace
} // namespace quarrow::test
