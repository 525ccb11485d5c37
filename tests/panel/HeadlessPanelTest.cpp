/*
 * Drives a HeadlessPanel through calls for showing, typing, clicking, renaming and reloading, then
 * compares the view data it returns. The fixture's items go in through show, the filter and pick
 * calls act on the rows built from them, and onPick appends the chosen URL to picks, so a check on
 * picks also reveals an action that should have been refused. The fixture sets its handlers before
 * the first show. The last test calls PanelFilter directly to pin down how a query is cut into
 * words.
 */
#include "panel/HeadlessPanel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panel/PanelFilter.h"

namespace quarrow {
namespace {

using Row = HeadlessPanel::Row;

PanelItem folder(std::string id, std::string title, std::string path)
{
    return PanelItem::folder({std::move(id), "file://" + path + "/", std::move(title), {}, std::nullopt});
}

PanelItem place(std::string id, std::string title, std::string url)
{
    // The URL is used as given, so an item can have a scheme other than file.
    return PanelItem::folder({std::move(id), std::move(url), std::move(title), {}, std::nullopt});
}

PanelItem group(std::string id, std::string title, std::vector<PanelItem> children)
{
    return PanelItem::group({std::move(id), std::move(title), std::move(children), std::nullopt});
}

std::vector<std::string> titles(const HeadlessPanel::View& view)
{
    std::vector<std::string> result;
    // A separator still takes a place in the list, as "-", so a filter result that kept one would
    // fail the comparison.
    for (const auto& row : view.rows)
        result.push_back(row.kind == Row::Kind::separator ? std::string("-") : row.title);
    return result;
}

/// Folders Home, Projects (under Work) and Résumé, a separator, AirDrop, a group Clients with Acme and Globex, and
/// an empty group Later. The owner records picks; AirDrop is unavailable.
class HeadlessPanelTest : public ::testing::Test {
protected:
    HeadlessPanelTest()
    {
        panel.onPick = [this](const std::string& url) { picks.push_back(url); };
        panel.isAvailable = [](const std::string& url) { return url != "quarrow:airdrop"; };
    }

    std::vector<PanelItem> items{folder("home", "Home", "/Users/alex"),
        folder("projects", "Projects", "/Users/alex/Work/Projects"),
        folder("resume", "R\u00e9sum\u00e9", "/Users/alex/Documents/CV"), PanelItem::separator("sep"),
        place("airdrop", "AirDrop", "quarrow:airdrop"),
        group("clients", "Clients",
            {folder("acme", "Acme", "/Users/alex/Work/Acme"), folder("globex", "Globex", "/Users/alex/Work/Globex")}),
        group("later", "Later", {})};
    HeadlessPanel panel;
    std::vector<std::string> picks;
};

TEST_F(HeadlessPanelTest, FilteringMatchesEveryWordInTitleAndPathIgnoringCaseAndAccents)
{
    struct Case {
        const char* query;
        std::vector<std::string> shown;
    };
    // Some queries match through the path alone: "cv" finds Résumé by its Documents/CV folder, and
    // "work" finds Acme and Globex by their Work folder, while their group Clients is not listed.
    // "proj z" fails although Projects contains the first word, and a single placeholder row takes
    // the place of the results. The fifth query is "resume" in full-width letters.
    const Case cases[] = {
        {"work proj", {"Projects"}},
        {"proj z", {"No matches"}},
        {"resume", {"R\u00e9sum\u00e9"}},
        {"R\u00c9SUM\u00c9", {"R\u00e9sum\u00e9"}},
        {"\uff52\uff45\uff53\uff55\uff4d\uff45", {"R\u00e9sum\u00e9"}},
        {"  work\t", {"Projects", "Acme", "Globex"}},
        {"cv", {"R\u00e9sum\u00e9"}},
    };
    panel.show(items, {100, 100});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The new query replaces the previous one, so a single show serves all the cases.
        panel.typeFilter(c.query);
        EXPECT_EQ(titles(panel.rootView()), c.shown);
    }
}

TEST_F(HeadlessPanelTest, TheFirstEnabledMatchIsWhatReturnPicks)
{
    panel.show(items, {100, 100});
    EXPECT_FALSE(panel.pressReturn()) << "no match row without a filter";

    panel.typeFilter("airdrop");
    EXPECT_EQ(panel.matchRowID(), std::nullopt) << "an unavailable folder is never the match";
    // The row is still listed but disabled, so both Return and a pick by title have to refuse it.
    EXPECT_FALSE(panel.rootView().rows.at(0).isEnabled);
    EXPECT_FALSE(panel.pressReturn());
    EXPECT_FALSE(panel.pickRow("AirDrop"));

    panel.typeFilter("o");
    // Projects contains an "o" as well; the earlier item wins.
    EXPECT_EQ(panel.matchRowID(), "home");
    panel.typeFilter("glob");
    EXPECT_EQ(panel.matchRowID(), "globex") << "matches inside groups show inline";
    EXPECT_TRUE(panel.pressReturn());
    // There is one entry in total, so none of the refused attempts above reached onPick.
    EXPECT_EQ(picks, std::vector<std::string>{"file:///Users/alex/Work/Globex/"});
    EXPECT_FALSE(panel.openGroup("clients")) << "no sub-panel opens while filtering";
}

TEST_F(HeadlessPanelTest, RowsStackBelowTheTopBarFromTheTopLeftCorner)
{
    panel.upFolder = FolderPanelInterface::UpFolder{"file:///Users/", "Users"};
    panel.show(items, {100, 200});
    const auto& root = panel.rootView();
    EXPECT_TRUE(root.topBar.isShown);
    EXPECT_TRUE(root.topBar.showsUpButton);
    // 5 inset, 28 + 4 top bar, six rows of 24, one separator of 9, 5 inset.
    EXPECT_EQ(root.frame, (Rect{100, 200, 200, 5 + 32 + 6 * 24 + 14 + 5}));
    // The first row starts one inset right of the panel, 100 + 5 = 105, and below inset and top
    // bar, 200 + 5 + 32 = 237. Its width is 200 less two insets.
    EXPECT_EQ(root.rows.front().frame, (Rect{105, 237, 190, 24}));
    EXPECT_TRUE(panel.pickUp());
    EXPECT_EQ(picks, std::vector<std::string>{"file:///Users/"});

    // An up folder that is not available, and no filter: no top bar at all.
    panel.upFolder = FolderPanelInterface::UpFolder{"quarrow:airdrop", "AirDrop"};
    panel.showsFilter = false;
    panel.show({}, {100, 200});
    EXPECT_FALSE(panel.rootView().topBar.isShown);
    EXPECT_FALSE(panel.pickUp());
    // With no rows and no top bar, only the two insets of 5 remain.
    EXPECT_EQ(panel.frame().size.height, 10);
}

TEST_F(HeadlessPanelTest, AGroupOpensBesideItsRowAndClosesWhenItsRowGoes)
{
    panel.show(items, {100, 100});
    ASSERT_TRUE(panel.pickRow("Clients"));
    const auto& sub = panel.submenuView();
    ASSERT_TRUE(sub.isVisible);
    EXPECT_EQ(titles(sub), (std::vector<std::string>{"Acme", "Globex"}));
    const Rect* groupRow = nullptr;
    // Rows are taken by reference because the address of a frame is kept after the loop; it must
    // be used before the rows are rebuilt.
    for (const auto& row : panel.rootView().rows)
        if (row.id == "clients")
            groupRow = &row.frame;
    ASSERT_NE(groupRow, nullptr);
    // The sub-panel overlaps the panel by 2 points: a right edge at 300 puts it at 298.
    EXPECT_EQ(sub.frame.minX(), panel.frame().maxX() - 2);
    // The first row, not the sub-panel's frame, lines up with the group's row.
    EXPECT_EQ(sub.rows.front().frame.minY(), groupRow->minY());
    // Row frames use the same coordinates as the corner given to show, so this point hits Globex
    // without conversion.
    EXPECT_TRUE(panel.clickAt({sub.rows.back().frame.minX() + 10, sub.rows.back().frame.minY() + 10}));
    EXPECT_EQ(picks, std::vector<std::string>{"file:///Users/alex/Work/Globex/"});

    ASSERT_TRUE(panel.pickRow("Later"));
    EXPECT_EQ(titles(panel.submenuView()), std::vector<std::string>{"Empty"});

    // The owner drops the group: the reload closes its sub-panel instead of showing stale rows.
    auto fewer = items;
    // This removes Later, the open group, only because it is the last item; keep it last when
    // extending the fixture.
    fewer.pop_back();
    panel.setItems(fewer);
    panel.reload();
    EXPECT_FALSE(panel.submenuView().isVisible);
    EXPECT_EQ(panel.openGroupID(), std::nullopt);
}

TEST_F(HeadlessPanelTest, ARenameEndsWhenTheRowsAreRebuilt)
{
    panel.show(items, {100, 100});
    std::vector<std::optional<std::string>> results;
    ASSERT_TRUE(panel.beginRename("home", "Home", "", [&](std::optional<std::string> t) { results.push_back(t); }));
    EXPECT_TRUE(panel.isEditingAny());
    EXPECT_FALSE(panel.beginRename("projects", "Projects", "", nullptr)) << "one rename at a time";
    // The rebuild ends the open rename and its callback receives nullopt, which becomes the first
    // entry in results.
    panel.reload();
    EXPECT_FALSE(panel.isEditingAny());
    ASSERT_TRUE(panel.beginRename("home", "Home", "", [&](std::optional<std::string> t) { results.push_back(t); }));
    panel.finishRename("House");
    EXPECT_EQ(results, (std::vector<std::optional<std::string>>{std::nullopt, std::string("House")}));
    EXPECT_FALSE(panel.beginRename("acme", "Acme", "", nullptr)) << "not shown: its group is closed";
}

TEST(PanelFilterTest, QueryWordsSplitAtSpacesAfterTrimming)
{
    // The doubled space yields no empty word between the two.
    EXPECT_EQ(PanelFilter::queryWords(" \twork  proj \t"), (std::vector<std::string>{"work", "proj"}));
    EXPECT_TRUE(PanelFilter::queryWords(" \t ").empty());
    EXPECT_EQ(PanelFilter::queryWords("a\tb"), std::vector<std::string>{"a\tb"}) << "only spaces split";
}

} // namespace
} // namespace quarrow
