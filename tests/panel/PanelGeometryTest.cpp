/*
 * Checks where panels land on screen and how large they become, by driving the fixture's model and
 * comparing the frames in its snapshot with hand-worked numbers. A test shows a list at a point,
 * may then open groups, filter, reload or scroll, and reads the result through the fixture's view
 * and row. The sums use 24-point rows, 37 points of top bar and insets, a bottom inset of 5 and a
 * least width of 200. The y axis runs downwards, so pushing a panel up makes its y smaller.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelModelFixture.h"

namespace quarrow::test {
namespace {

// Starts where the main screen ends, at x 1440. Its two rectangles are equal, so no menu bar is
// taken off the top.
const Screen rightScreen{{1440, 0, 1280, 800}, {1440, 0, 1280, 800}};

TEST_F(PanelModelTest, TheRootPanelOpensAtThePointerInsideTheVisibleFrame)
{
    struct Case {
        const char* name;
        Point at;
        std::vector<PanelItem> items;
        Rect frame;
    };
    // With the top bar: 5 + 28 + 4 above the rows, 5 below.
    const Case cases[] = {
        {"right and down from the pointer", {100, 100}, folders(3), {100, 100, 200, 42 + 72}},
        {"pushed left from the right edge", {1400, 100}, folders(3), {1240, 100, 200, 114}},
        {"pushed up from the bottom edge", {100, 850}, folders(3), {100, 786, 200, 114}},
        {"kept below the menu bar", {100, 10}, folders(3), {100, 25, 200, 114}},
        {"on the second screen, pushed from its right edge", {2700, 300}, folders(3), {2520, 300, 200, 114}},
        {"as wide as its widest label", {100, 100}, {folder("a", std::string(30, 'x'))}, {100, 100, 210 + 66, 66}},
        {"a label counts at most 360 points", {100, 100}, {folder("a", std::string(90, 'x'))}, {100, 100, 426, 66}},
        {"taller than the screen: from the visible top, scrolling", {100, 500}, folders(40), {100, 25, 200, 875}},
    };
    screens.list = {mainScreen, rightScreen};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // At y 850 three rows would end at 850 + 114 = 964, past the visible bottom of 900, so the
        // panel moves to 786. Forty rows need 1002 points and get the visible 875.
        model.show(c.items, c.at);
        EXPECT_EQ(model.frame(), c.frame);
        EXPECT_EQ(view().listFrame.maxY(), c.frame.maxY() - 5);
    }
}

TEST_F(PanelModelTest, WithoutScreensTheFrameIsWhereItWasAsked)
{
    screens.list.clear();
    model.show(folders(40), {-50, 2000});
    // With no screen to fit into, the frame is neither moved nor cut: all 40 rows count, 960
    // points.
    EXPECT_EQ(model.frame(), (Rect{-50, 2000, 200, 42 + 960}));
}

TEST_F(PanelModelTest, SubPanelsOpenBesideTheirGroupRowToAnyDepth)
{
    const std::vector<PanelItem> items{
        folder("a"), folder("b"), group("g", {folder("c"), group("h", {folder("d"), group("i", {})})})};
    struct Case {
        const char* name;
        Point at;
        /// The left edges of the root panel and of the three sub-panels.
        double x[4];
    };
    const Case cases[] = {
        {"to the right, overlapping by 2", {100, 100}, {100, 298, 496, 694}},
        {"to the left where the right has no room", {1300, 100}, {1240, 1042, 1240, 1042}},
        {"the right until the room runs out", {700, 100}, {700, 898, 1096, 898}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.show(items, c.at);
        // A sub-panel starts at its parent's x + 200 - 2. From 1096 that is 1294, which would end
        // at 1494, past 1440, so it goes left to 1096 - 200 + 2 = 898. Each level decides anew,
        // which is why the second case alternates.
        model.openGroups({"g", "h", "i"});
        ASSERT_EQ(model.snapshot().panels.size(), 4u);
        EXPECT_EQ(model.openGroupIDs(), (std::vector<std::string>{"g", "h", "i"}));
        for (std::size_t panel = 0; panel < 4; ++panel)
            EXPECT_EQ(view(panel).frame.minX(), c.x[panel]) << "panel " << panel;
        EXPECT_EQ(view(1).rows.front().frame.minY(), row("g").frame.minY()) << "first row level with the group";
        EXPECT_EQ(view(2).rows.front().frame.minY(), row("h", 1).frame.minY());
        EXPECT_EQ(view(3).rows.front().title, "Empty");
    }

    // A group that is not shown stops the chain there.
    model.show(items, {100, 100});
    model.openGroups({"g", "x", "i"});
    EXPECT_EQ(model.openGroupIDs(), std::vector<std::string>{"g"});
}

TEST_F(PanelModelTest, ASubPanelNearTheBottomIsPushedUp)
{
    model.show({folder("a"), group("g", folders(10))}, {100, 700});
    model.openGroups({"g"});
    // Ten rows and the insets: 250 points, pushed up to end at the visible bottom.
    EXPECT_EQ(view(1).frame, (Rect{298, 900 - 250, 200, 250}));
}

TEST_F(PanelModelTest, ReloadKeepsTheTopEdgeUntilTheBottomEdgeIsReached)
{
    model.show(folders(12), {100, 100});
    model.filterTextChanged("f1");
    EXPECT_EQ(model.frame(), (Rect{100, 100, 200, 42 + 3 * 24})) << "f1, f10, f11";
    model.filterTextChanged("");
    EXPECT_EQ(model.frame(), (Rect{100, 100, 200, 42 + 12 * 24}));

    model.show(folders(1), {100, 780});
    model.setItems(folders(5));
    model.reload();
    // Five rows from 780 would end at 942, so here the top edge gives way.
    EXPECT_EQ(model.frame(), (Rect{100, 900 - 162, 200, 162}));
}

TEST_F(PanelModelTest, AListTallerThanTheScreenScrollsAndEveryRowCanBePicked)
{
    model.show(folders(60), {100, 100});
    const auto& list = view().listFrame;
    EXPECT_EQ(list, (Rect{105, 62, 190, 833}));
    EXPECT_EQ(view().contentHeight, 60 * 24);
    const Point nearBottom{200, list.maxY() - 1};
    model.leftMouseDown({200, model.frame().maxY() - 2});
    model.leftMouseUp({200, model.frame().maxY() - 2});
    EXPECT_TRUE(reports.empty()) << "the bottom inset holds no row";

    // Far more than there is to scroll: the offset stops at 1440 - 833 = 607, with the last row
    // flush with the list's end.
    model.scrolled(nearBottom, 10000);
    EXPECT_EQ(view().scrollOffset, 60 * 24 - 833);
    EXPECT_EQ(row("f59").frame.maxY(), list.maxY());
    click(at("f59"));
    EXPECT_EQ(reports, std::vector<std::string>{"pick file:///Users/alex/f59/"});

    // A row scrolled under the top bar is not there to hover or click.
    reports.clear();
    // Lands in the 4-point gap between the bar, which ends at 58, and the list, which starts at
    // 62.
    click({200, list.minY() - 2});
    EXPECT_TRUE(reports.empty());

    // Reloading keeps the scrolled position; a drop target in the scrolled list counts its rows from the top.
    model.reload();
    EXPECT_EQ(view().scrollOffset, 60 * 24 - 833);
    drag("f59", at("f58", 0.1));
    EXPECT_EQ(reports, std::vector<std::string>{"move f59 - 58"});

    // A row dragged to the list's top edge scrolls it back half a row with every move.
    const auto from = at("f59");
    model.leftMouseDown(from);
    // Four points pass the three-point threshold, so the next moves belong to a drag.
    model.leftMouseDragged({from.x, from.y - 4});
    model.leftMouseDragged({200, list.minY() + 1});
    model.leftMouseDragged({200, list.minY() + 2});
    EXPECT_EQ(view().scrollOffset, 60 * 24 - 833 - 24);
    ASSERT_TRUE(view().dropIndicator);
    // At offset 583 the nearest row boundary, 24 rows down at 576, lies 7 points above the list,
    // so the line is held at the edge.
    EXPECT_EQ(view().dropIndicator->minY(), list.minY() - 1) << "the line stays inside the list";
}

} // namespace
} // namespace quarrow::test
