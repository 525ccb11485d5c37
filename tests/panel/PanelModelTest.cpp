/*
 * Feeds pointer, key and text events into a panel model and checks the views, the row states and
 * the reported picks, moves and menus that come out. The tests share one small tree of items, and
 * each shows it before sending events, since the points aimed at come from the rows as laid out. A
 * rename, an open icon picker, an open context menu and a filter change what the same event does,
 * so several tests enter such a mode, try an event and leave the mode again.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PanelModelFixture.h"

namespace quarrow::test {
namespace {

// Reduces a panel to its row titles, so that one comparison checks both which rows there are and
// their order.
std::vector<std::string> titles(const PanelView& view)
{
    std::vector<std::string> result;
    for (const auto& row : view.rows)
        result.push_back(row.kind == PanelRow::Kind::separator ? "---" : row.title);
    return result;
}

/// Folders a and b, a separator, a group g of c and d, folder e (unavailable) and an empty group x.
class PanelInputTest : public PanelModelTest {
protected:
    PanelInputTest()
    {
        model.isAvailable = [](const std::string& url) { return url.find("/e/") == std::string::npos; };
    }

    void show() { model.show(items, {100, 100}); }

    // The group x has no children but still opens on hover, which the hover test relies on.
    std::vector<PanelItem> items{folder("a"), folder("b"), PanelItem::separator("s"),
        group("g", {folder("c"), folder("d")}), folder("e"), group("x", {})};
};

TEST_F(PanelInputTest, RowsCarryWhatTheViewDraws)
{
    model.upFolder = FolderPanelInterface::UpFolder{"file:///Users/", "Users"};
    show();
    const auto& bar = view().topBar;
    EXPECT_TRUE(bar.isShown && bar.showsUpButton && bar.filterHasFocus);
    EXPECT_EQ(bar.upToolTip, "Up one level to “Users”");
    EXPECT_EQ(bar.upButtonFrame, (Rect{107, 105, 28, 28}));
    // The up button spans x 107 to 135 and the field starts at 141, a gap of 6; the field's right
    // edge is at 295.
    EXPECT_EQ(bar.filterFrame, (Rect{141, 105, 154, 28}));
    EXPECT_EQ(row("g").symbol, "arrow.forward.folder");
    EXPECT_EQ(row("g").trailingSymbol, "chevron.right");
    EXPECT_EQ(row("g").toolTip, "Group — right-click for options");
    EXPECT_EQ(row("s").toolTip, "Separator — right-click for options");
    EXPECT_EQ(row("s").frame.size.height, 14);
    EXPECT_EQ(row("a").toolTip, "tip a");
    EXPECT_FALSE(row("e").isEnabled);
    EXPECT_EQ(row("e").toolTip, "Not available in this window");

    // The click lands on the very corner of the frame, so the left and top edges have to count as
    // part of the button.
    click(bar.upButtonFrame.origin);
    EXPECT_EQ(reports, std::vector<std::string>{"pick file:///Users/"});
}

TEST_F(PanelInputTest, TheBackButtonSitsLeftOfTheUpButtonAndPicksWhereTheWindowWasBefore)
{
    model.upFolder = FolderPanelInterface::UpFolder{"file:///Users/", "Users"};
    model.backFolder = FolderPanelInterface::UpFolder{"file:///Users/alex/Projects/", "Projects"};
    show();
    const auto& bar = view().topBar;
    EXPECT_TRUE(bar.showsBackButton);
    EXPECT_EQ(bar.backToolTip, "Back to “Projects”");
    // The back button takes the place at 107 and pushes the rest right by its width of 28 and a
    // gap of 6: the up button goes to 141, the filter field to 175.
    EXPECT_EQ(bar.backButtonFrame, (Rect{107, 105, 28, 28}));
    EXPECT_EQ(bar.upButtonFrame, (Rect{141, 105, 28, 28}));
    EXPECT_EQ(bar.filterFrame.minX(), 175);
    // bar is a reference into the view, so the flags checked next are those after this move, not
    // those from when bar was taken.
    model.pointerMoved({bar.backButtonFrame.midX(), bar.backButtonFrame.midY()});
    EXPECT_TRUE(bar.isBackHovered && !bar.isUpHovered);
    click(bar.backButtonFrame.origin);
    EXPECT_EQ(reports, std::vector<std::string>{"pick file:///Users/alex/Projects/"});

    // With nothing to go back to there is no button, and the bar is as before.
    model.backFolder.reset();
    show();
    EXPECT_FALSE(view().topBar.showsBackButton);
    EXPECT_EQ(view().topBar.upButtonFrame, (Rect{107, 105, 28, 28}));
}

TEST_F(PanelInputTest, HoveringOpensAGroupAtOnceAndAnyOtherRowClosesIt)
{
    show();
    // The sub-panel has to be open when this call returns; there is no timer to wait for.
    model.pointerMoved(at("g"));
    ASSERT_EQ(model.openGroupIDs(), std::vector<std::string>{"g"});
    EXPECT_TRUE(row("g").isHighlighted);
    EXPECT_TRUE(row("g").isHovered);
    EXPECT_EQ(titles(view(1)), (std::vector<std::string>{"c", "d"}));

    // The last argument names the panel: c is a row of the sub-panel, index 1, not of the root
    // panel.
    model.pointerMoved(at("c", 0.5, 1));
    EXPECT_TRUE(row("c", 1).isHovered);
    EXPECT_FALSE(row("g").isHovered) << "the pointer left the group row";
    EXPECT_TRUE(row("g").isHighlighted) << "its sub-panel is still open";

    // Each round hovers g again, because the round before closed it. The separator and the folder
    // leave nothing open, while x closes g and opens in its place.
    for (const char* other : {"s", "a", "x"}) {
        SCOPED_TRACE(other);
        model.pointerMoved(at("g"));
        model.pointerMoved(at(other));
        EXPECT_EQ(model.openGroupIDs(),
            other == std::string("x") ? std::vector<std::string>{"x"} : std::vector<std::string>{});
        EXPECT_FALSE(row("g").isHighlighted);
    }
}

TEST_F(PanelInputTest, HoverDoesNothingDuringARenameOrWhileThePickerIsOpen)
{
    show();
    ASSERT_TRUE(model.beginRename("a", "a", "", nullptr));
    model.pointerMoved(at("g"));
    EXPECT_TRUE(model.openGroupIDs().empty());
    model.cancelEditing();

    model.setIconPickerOpen(true);
    // The pointer still stands on g from the rename step. Going to b first makes the next move a
    // fresh entry into g, so an unopened group is the picker's doing and not that of a repeated
    // position.
    model.pointerMoved(at("b"));
    model.pointerMoved(at("g"));
    EXPECT_TRUE(model.openGroupIDs().empty());
    EXPECT_FALSE(view().isKey) << "the picker's search field keeps the keys";
    EXPECT_FALSE(view().topBar.filterHasFocus);
    model.setIconPickerOpen(false);
    // The focus is checked only after the picker is closed and restoreFocus has run, in this
    // order.
    model.restoreFocus();
    EXPECT_TRUE(view().isKey && view().topBar.filterHasFocus);
    model.pointerMoved(at("b"));
    model.pointerMoved(at("g"));
    EXPECT_EQ(model.openGroupIDs(), std::vector<std::string>{"g"});
}

TEST_F(PanelInputTest, ARightClickedRowStaysHoveredUntilItsMenuCloses)
{
    struct Case {
        const char* name;
        const char* clicked;
        /// Where the pointer is when the menu closes: a row, or off the panel.
        const char* pointerAtClose;
        bool hoveredWithMenu;
        bool hoveredAfter;
    };
    const Case cases[] = {
        {"closed with the pointer elsewhere", "b", nullptr, true, false},
        {"closed with the pointer back on the row", "b", "b", true, true},
        {"closed over another row", "b", "a", true, false},
        {"a disabled row too (it draws no selection)", "e", nullptr, true, false},
        {"a separator holds no highlight", "s", nullptr, false, false},
    };
    // This handler returns at once and shows nothing. The menu counts as open all the same, until
    // the test itself calls contextMenuClosed.
    model.onContextMenu = [](const std::string&, const InputEvent&, const FolderPanelInterface::Anchor&) {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        InputEvent event;
        event.type = EventType::rightMouseDown;
        event.location = at(c.clicked);
        model.pointerMoved(event.location);
        ASSERT_TRUE(model.rightMouseDown(event));
        // The menu takes the pointer: the panel sees it leave, then move over another row.
        model.pointerExited();
        // This move must not take the highlight from the clicked row, but the model still has to
        // note where the pointer is, for the decision when the menu closes.
        model.pointerMoved(at("a"));
        EXPECT_EQ(row(c.clicked).isHovered, c.hoveredWithMenu) << "while the menu is open";
        // No tool tip may show over the menu, whichever row it belongs to.
        EXPECT_TRUE(model.snapshot().isMenuOpen);
        if (c.pointerAtClose)
            model.pointerMoved(at(c.pointerAtClose));
        else
            model.pointerExited();
        // Closing settles the hover by where the pointer was last. With b clicked and the pointer
        // back on b, b stays hovered; with the pointer on a, or off the panel, b lets go.
        model.contextMenuClosed();
        EXPECT_EQ(row(c.clicked).isHovered, c.hoveredAfter) << "after the menu closed";
        EXPECT_FALSE(model.snapshot().isMenuOpen);
    }
}

TEST_F(PanelInputTest, ASeparatorUnderThePointerIsHoveredForItsToolTip)
{
    show();
    // A plain hover does reach a separator, though the right-click test expects no highlight on it
    // while its menu is open.
    model.pointerMoved(at("s"));
    EXPECT_TRUE(row("s").isHovered);
    model.pointerMoved(at("a"));
    EXPECT_FALSE(row("s").isHovered);
    EXPECT_TRUE(row("a").isHovered);
}

TEST_F(PanelInputTest, TheMatchRowFollowsTheHoveredEnabledFolderAndReturnPicksIt)
{
    show();
    // No title contains a slash but every folder's address does, so this filter keeps all five
    // folders and drops the separator and both groups, taking c and d out of theirs.
    model.filterTextChanged("/");
    EXPECT_EQ(titles(view()), (std::vector<std::string>{"a", "b", "c", "d", "e"})) << "flat, in tree order";
    EXPECT_EQ(model.matchRowID(), "a");
    model.pointerMoved(at("e"));
    EXPECT_EQ(model.matchRowID(), "a") << "a disabled row never becomes the match";
    model.pointerMoved(at("d"));
    EXPECT_EQ(model.matchRowID(), "d");
    EXPECT_TRUE(row("d").isHighlighted);
    EXPECT_FALSE(row("a").isHighlighted);
    EXPECT_TRUE(model.returnPressed());
    EXPECT_EQ(reports, std::vector<std::string>{"pick file:///Users/alex/d/"});

    reports.clear();
    // Only e fits this filter, and e is disabled, so there is a row to see but no match for Return
    // to pick.
    model.filterTextChanged("/e/");
    EXPECT_EQ(model.matchRowID(), std::nullopt);
    EXPECT_TRUE(model.returnPressed()) << "Return is the field's even without a match";
    EXPECT_TRUE(reports.empty());
}

TEST_F(PanelInputTest, APressIsAClickUnlessItMovesMoreThanThreePointsOrEndsOffTheRow)
{
    struct Case {
        const char* name;
        const char* filter;
        Point move;
        Point release;
        std::vector<std::string> reports;
    };
    // A move of (3, 0) is 3 points long and still clicks, while (3, 1) is about 3.16 points long
    // and drags. Neither axis alone goes beyond 3 there, so the two have to be taken together. In
    // the third case the drag of 2 points starts nothing, and the release 30 points lower misses
    // the row.
    const Case cases[] = {
        {"three points is still a click", "", {3, 0}, {3, 0}, {"pick file:///Users/alex/b/"}},
        {"more than three starts a drag, never a click", "", {3, 1}, {3, 1}, {"move b - 2"}},
        {"released off the row is no click", "", {0, 2}, {0, 30}, {}},
        {"while filtering nothing drags", "/", {0, 8}, {0, 8}, {"pick file:///Users/alex/b/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show();
        model.filterTextChanged(c.filter);
        reports.clear();
        // Taken after the filter is set, because filtering lists the rows flat and b may then lie
        // elsewhere.
        const auto start = at("b");
        model.leftMouseDown(start);
        model.leftMouseDragged({start.x + c.move.x, start.y + c.move.y});
        model.leftMouseUp({start.x + c.release.x, start.y + c.release.y});
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(PanelInputTest, ARightClickOnARowOrTheBackgroundAsksForItsMenu)
{
    std::vector<std::optional<std::string>> backgrounds;
    model.onBackgroundMenu = [&](const std::optional<std::string>& group, const InputEvent&,
                                 const FolderPanelInterface::Anchor&) { backgrounds.push_back(group); };
    show();
    // Opens g so that d is a row on screen and the sub-panel has a background of its own to click.
    model.openGroups({"g"});
    InputEvent event;
    event.type = EventType::rightMouseDown;
    // The third point lies 2 points above the sub-panel's bottom edge, below its last row. It
    // therefore asks for the background menu, and the group passed along is g, whose panel was
    // hit.
    for (const auto point : {at("s"), at("d", 0.5, 1), Point{view(1).frame.midX(), view(1).frame.maxY() - 2}}) {
        event.location = point;
        EXPECT_TRUE(model.rightMouseDown(event));
    }
    // This point is far from the panels, which are shown from (100, 100), so the model leaves the
    // event to others.
    event.location = {10, 10};
    EXPECT_FALSE(model.rightMouseDown(event));
    EXPECT_EQ(reports, (std::vector<std::string>{"menu s", "menu d"}));
    EXPECT_EQ(backgrounds, (std::vector<std::optional<std::string>>{std::string("g")}));
}

TEST_F(PanelInputTest, ARenameTakesTheKeysUntilItEnds)
{
    std::vector<std::optional<std::string>> results;
    // An absent text means that the rename ended without being accepted. It has to stay distinct
    // from an accepted text that is empty, which is why the results are kept as optionals.
    auto record = [&](std::optional<std::string> text) { results.push_back(std::move(text)); };
    show();
    model.openGroups({"g"});
    ASSERT_TRUE(model.beginRename("d", "d", "Name", record));
    EXPECT_TRUE(view(1).isKey);
    EXPECT_FALSE(view(0).isKey);
    // This has to stop the test on failure, because the next lines read through the optional.
    ASSERT_TRUE(model.snapshot().rename);
    EXPECT_EQ(model.snapshot().rename->panel, 1u);
    EXPECT_EQ(model.snapshot().rename->frame.minX(), row("d", 1).frame.minX() + 28);
    click(at("d", 0.5, 1));
    EXPECT_TRUE(reports.empty()) << "a renaming row takes no clicks";

    model.renameTextChanged("");
    // While a rename runs, Return belongs to it: the key accepts the text and ends the rename.
    EXPECT_TRUE(model.returnPressed());
    EXPECT_TRUE(view(0).isKey) << "the focus goes back to the root panel";
    EXPECT_TRUE(view(0).topBar.filterHasFocus);

    ASSERT_TRUE(model.beginRename("a", "a", "", record));
    model.renameTextChanged("typed");
    EXPECT_TRUE(model.escapePressed());
    EXPECT_FALSE(model.escapePressed()) << "Escape without a rename is the owner's";

    ASSERT_TRUE(model.beginRename("g", "g", "", record));
    EXPECT_TRUE(model.openGroupIDs().empty()) << "a group being renamed closes its sub-panel";
    model.renameTextChanged("Group");
    // Losing the key status accepts what was typed, unlike Escape, so Group arrives as the third
    // result.
    model.keyStatusLost(0);

    ASSERT_TRUE(model.beginRename("a", "a", "", record));
    // Typing in the filter gives the rename up, so the last result is an absent text.
    model.filterTextChanged("b");
    EXPECT_EQ(results,
        (std::vector<std::optional<std::string>>{std::string(), std::nullopt, std::string("Group"), std::nullopt}));
}

} // namespace
} // namespace quarrow::test
