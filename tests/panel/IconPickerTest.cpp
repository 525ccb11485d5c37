/*
 * Checks an icon picker by feeding it search text, key presses and clicks, then reading its
 * snapshot and the choices it reports. A choice is a pair of symbol and tint, recorded by
 * onChoose, while onClose counts the closings and hides the picker, so a test has to call show
 * again before it goes on after a close. The symbols come from a catalogue built on the simulated
 * world's files.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "panel/IconPickerPanel.h"
#include "panel/SymbolCatalogue.h"
#include "sim/World.h"

namespace quarrow {
namespace {

using Choice = std::pair<std::optional<std::string>, std::optional<std::string>>;

/// A picker on the simulated Mac's symbol set, recording what it reports.
class IconPickerTest : public ::testing::Test {
protected:
    IconPickerTest()
    {
        picker.onChoose = [this](const std::optional<std::string>& symbol, const std::optional<std::string>& tint) {
            choices.emplace_back(symbol, tint);
        };
        picker.onClose = [this] {
            ++closes;
            picker.hide();
        };
        // Set before show, so that the first grid already has its standard cell.
        picker.standard = {"folder", std::nullopt, "folder"};
        picker.show({100, 100, 10, 10});
    }

    std::size_t count(PickerCell::Kind kind) const
    {
        std::size_t n = 0;
        for (const auto& cell : picker.snapshot().cells)
            n += cell.kind == kind;
        return n;
    }

    sim::World world;
    SymbolCatalogue catalogue{world.platform().files};
    // Declaration order matters: the world feeds the catalogue and the catalogue feeds the picker,
    // so each is built before its user and destroyed after it.
    IconPickerPanel picker{{catalogue, &world.platform().screens, nullptr}};
    std::vector<Choice> choices;
    int closes = 0;
};

TEST_F(IconPickerTest, TheGridShowsTheCuratedSymbolsOrUpTo64SearchResults)
{
    struct Case {
        const char* name;
        const char* query;
        std::optional<std::string> first;
        bool isCurated;
    };
    const Case cases[] = {
        {"an empty search shows the curated list", "", std::nullopt, true},
        {"only spaces too", "   ", std::nullopt, true},
        {"one word finds the names that start with it first", "star", "star", false},
        {"nothing found", "zzzqqq", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        picker.searchTextChanged(c.query);
        const auto& shown = picker.shown();
        if (c.isCurated) {
            EXPECT_EQ(shown, catalogue.curatedSymbols());
        }
        if (c.first) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), *c.first);
        }
        // The limit is checked for the curated list too, so that list must not grow beyond 64
        // symbols.
        EXPECT_LE(shown.size(), 64u);
        EXPECT_EQ(count(PickerCell::Kind::symbol), shown.size());
        // The message text is present exactly when no symbol is shown.
        EXPECT_EQ(picker.snapshot().emptyText.empty(), !shown.empty());
        // The standard cell, the tints and the width do not depend on the search, even when it
        // finds nothing.
        EXPECT_EQ(count(PickerCell::Kind::standard), 1u);
        EXPECT_EQ(count(PickerCell::Kind::tint), 8u);
        EXPECT_EQ(picker.snapshot().frame.size.width, 236);
    }
    // A dotted query is split at its dots, as spaces split it.
    picker.searchTextChanged("star fill");
    // A copy, because the next search changes what the picker shows. Comparing through a reference
    // could match the list with itself.
    const auto spaced = picker.shown();
    picker.searchTextChanged("star.fill");
    EXPECT_EQ(picker.shown(), spaced);
    EXPECT_FALSE(spaced.empty());

    // Eight to a row, 28 points square.
    picker.searchTextChanged("");
    const auto& cells = picker.snapshot().cells;
    const auto first
        = std::find_if(cells.begin(), cells.end(), [](auto& c) { return c.kind == PickerCell::Kind::symbol; });
    // first[8] below needs nine cells counted from the first symbol.
    ASSERT_GE(cells.end() - first, 9);
    // Columns touch: the eighth cell starts 7 * 28 = 196 points right of the first.
    EXPECT_EQ(first[7].frame.minX() - first[0].frame.minX(), 7 * 28);
    EXPECT_EQ(first[8].frame.minX(), first[0].frame.minX());
    // Rows are 30 apart, so cells 28 high leave a gap of 2 between them.
    EXPECT_EQ(first[8].frame.minY() - first[0].frame.minY(), 30);
}

TEST_F(IconPickerTest, ReturnPicksTheFirstSymbolOnlyForTypedText)
{
    // Nothing has been typed since show, although the curated symbols are on display.
    picker.returnPressed();
    EXPECT_TRUE(choices.empty()) << "an empty field never picks a curated symbol";
    picker.searchTextChanged("zzzqqq");
    picker.returnPressed();
    EXPECT_TRUE(choices.empty());

    picker.searchTextChanged("  ");
    picker.returnPressed();
    ASSERT_EQ(choices.size(), 1u) << "spaces count as typed: the first curated symbol";
    EXPECT_EQ(choices[0], Choice(catalogue.curatedSymbols().front(), std::nullopt));
    EXPECT_EQ(closes, 1);
}

TEST_F(IconPickerTest, TintsKeepThePickerOpenAndDefaultClearsEverything)
{
    // The tint is set directly and the symbol left unset, so the green click must replace red and
    // fill in the symbol from standard.
    picker.tint = "red";
    ASSERT_TRUE(picker.clickTint("green"));
    EXPECT_EQ(choices.back(), Choice("folder", "green")) << "with Default selected, the standard symbol takes it";
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(picker.clickTint(std::nullopt));
    EXPECT_EQ(choices.back(), Choice("folder", std::nullopt));
    ASSERT_TRUE(picker.clickSymbol("folder"));
    EXPECT_EQ(closes, 1);
    // Picking a symbol closed the picker, and the fixture's onClose hid it.
    picker.show({100, 100, 10, 10});
    picker.clickDefault();
    // Both parts are empty here, unlike clearing the tint, which still reports the symbol
    // "folder".
    EXPECT_EQ(choices.back(), Choice(std::nullopt, std::nullopt));

    // A press and release on the same cell clicks it; a release elsewhere does nothing.
    picker.show({100, 100, 10, 10});
    picker.symbol = "star";
    // The symbol was assigned directly, so the grid is rebuilt before its cells are read.
    picker.rebuildGrid();
    const auto before = choices.size();
    // The last cell is the gray tint, as the final check shows; a change in cell order would
    // change the expected choice.
    const auto cell = picker.snapshot().cells.back().frame;
    picker.mouseDown({cell.midX(), cell.midY()});
    EXPECT_TRUE(picker.snapshot().cells.back().isPressed);
    // The release lands 50 points beyond the cell's right edge, which abandons the press; the
    // click below needs a new mouseDown.
    picker.mouseUp({cell.maxX() + 50, cell.midY()});
    EXPECT_EQ(choices.size(), before);
    picker.mouseDown({cell.midX(), cell.midY()});
    picker.mouseUp({cell.midX(), cell.midY()});
    // The chosen symbol "star" keeps its place here, where the earlier tint clicks fell back to
    // "folder".
    EXPECT_EQ(choices.back(), Choice("star", "gray"));
}

} // namespace
} // namespace quarrow
