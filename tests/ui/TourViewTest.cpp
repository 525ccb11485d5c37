/*
 * Exercises the tour's cards and the animated scenes on them. The first tests move a TourView
 * through its cards with next, back and press, and read its content and callbacks. The scene tests
 * call TourScene::frameAt, which gives the frame for a kind and a time: in fine steps for rules
 * that hold throughout the loop, and at chosen moments for what is to be seen. The last test joins
 * the two, with the view fixing the moment from which a card's scene counts its time.
 */
#include "ui/TourView.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Localization.h"
#include "ui/TourScene.h"

namespace quarrow {
namespace {

using Kind = TourScene::Kind;
// The tests that sweep whole loops run over this list, so a kind left out of it would not be
// swept.
constexpr Kind allKinds[] = {Kind::open, Kind::jump, Kind::add, Kind::edit, Kind::rearrange, Kind::menuBar};

std::vector<std::string> rowTitles(const MiniPanel& panel)
{
    std::vector<std::string> titles;
    for (const auto& row : panel.rows)
        titles.push_back(row.row.title);
    return titles;
}

// An item with an empty title is a separator. It is written as "---" so that a list of titles also
// shows where the separators stand.
std::vector<std::string> itemTitles(const MiniMenu& menu)
{
    std::vector<std::string> titles;
    for (const auto& item : menu.items)
        titles.push_back(item.title.empty() ? "---" : item.title);
    return titles;
}

// Only three texts have a translation here. "Jump to a folder" and the others are missing from the
// catalogue and are expected back in English.
TEST(TourViewTest, SixCardsInOrderWithTheirScenesAndTranslatedTexts)
{
    CatalogueLocalizer localizer({{"Quarrow Tour", "Visite"}, {"Open the panel", "Ouvrir"}, {"Next", "Suivant"}});
    TourView view(localizer);
    const std::vector<std::pair<Kind, std::string>> expected{{Kind::open, "Ouvrir"}, {Kind::jump, "Jump to a folder"},
        {Kind::add, "Add a folder"}, {Kind::edit, "Rename, change, delete"}, {Kind::rearrange, "Rearrange"},
        {Kind::menuBar, "Settings and help"}};
    // Stops the test on a wrong count, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(view.cards().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(view.cards()[i].scene.kind, expected[i].first) << i;
        EXPECT_EQ(view.cards()[i].title, expected[i].second) << i;
        EXPECT_FALSE(view.cards()[i].text.empty()) << i;
    }
    EXPECT_EQ(view.cards()[1].text,
        "Click a favorite and the window goes straight there. Type to filter the list, and Return picks the first "
        "match. ↰ goes up one level.");
    EXPECT_EQ(view.windowTitle(), "Visite");
    EXPECT_EQ(view.index(), 0u);
    EXPECT_EQ(view.content().defaultTitle, "Suivant");
}

// Samples the ends and the middle: the first card has no way back, and the last has nothing left
// to skip, so "Next" becomes "Done" there.
TEST(TourViewTest, EachCardShowsItsButtons)
{
    struct Case {
        std::size_t index;
        std::optional<std::string> skip;
        std::optional<std::string> back;
        std::string defaultButton;
    };
    const Case cases[] = {
        {0, "Skip", std::nullopt, "Next"},
        {1, "Skip", "Back", "Next"},
        {4, "Skip", "Back", "Next"},
        {5, std::nullopt, "Back", "Done"},
    };
    BaseLocalizer localizer;
    for (const auto& c : cases) {
        // A new view per case starts at card 0, so calling next index times lands exactly on the
        // card wanted.
        TourView view(localizer);
        for (std::size_t i = 0; i < c.index; ++i)
            view.next();
        const auto content = view.content();
        EXPECT_EQ(content.index, c.index);
        EXPECT_EQ(content.count, 6u);
        EXPECT_EQ(content.title, view.cards()[c.index].title);
        EXPECT_EQ(content.skipTitle, c.skip) << c.index;
        EXPECT_EQ(content.backTitle, c.back) << c.index;
        EXPECT_EQ(content.defaultTitle, c.defaultButton) << c.index;
    }
}

TEST(TourViewTest, ReturnAdvancesThroughTheCardsAndClosesOnTheLast)
{
    BaseLocalizer localizer;
    TourView view(localizer);
    int changes = 0, closes = 0;
    // Counts moves between cards. Closing is counted apart, so the test can tell the last press
    // from the five before it.
    view.onChange = [&] { ++changes; };
    view.onClose = [&] { ++closes; };
    // Five presses lead from card 0 to card 5, and none of them may close the tour.
    for (std::size_t i = 1; i < 6; ++i) {
        view.pressDefault();
        EXPECT_EQ(view.index(), i);
        EXPECT_EQ(closes, 0);
    }
    // The sixth press finds "Done" as the default button: it closes, leaves the index at 5 and is
    // not reported as a change.
    view.pressDefault();
    EXPECT_EQ(view.index(), 5u);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(changes, 5);
    // "Next" past the last card and "Back" before the first change nothing.
    view.next();
    EXPECT_EQ(changes, 5);
}

// The answer of press tells whether the current card has a button with that title; a title it
// lacks must do nothing.
TEST(TourViewTest, ButtonsActByTitleOnlyWhenTheCardShowsThem)
{
    BaseLocalizer localizer;
    TourView view(localizer);
    int closes = 0;
    view.onClose = [&] { ++closes; };
    EXPECT_FALSE(view.press("Back"));
    EXPECT_FALSE(view.press("Done"));
    EXPECT_TRUE(view.press("Next"));
    EXPECT_TRUE(view.press("Back"));
    EXPECT_EQ(view.index(), 0u);
    // Closing only calls onClose. The view stays on card 0 and can be used further, which the loop
    // below relies on.
    EXPECT_TRUE(view.press("Skip"));
    EXPECT_EQ(closes, 1);
    while (view.index() < 5)
        view.next();
    EXPECT_FALSE(view.press("Skip"));
    EXPECT_FALSE(view.press("Next"));
    EXPECT_TRUE(view.press("Done"));
    // One close from "Skip" and one from "Done"; the refused "Skip" on the last card added none.
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(view.index(), 5u);
}

// The lengths are whole or half seconds, which a double holds exactly, so they can be compared
// without a tolerance. The times picked in the tests below depend on them.
TEST(TourSceneTest, LoopLengths)
{
    const std::vector<std::pair<Kind, double>> lengths{{Kind::open, 4.0}, {Kind::jump, 4.5}, {Kind::add, 5.0},
        {Kind::edit, 5.0}, {Kind::rearrange, 5.0}, {Kind::menuBar, 4.5}};
    for (const auto& [kind, length] : lengths)
        EXPECT_EQ(TourScene::loopLength(kind), length);
}

TEST(TourSceneTest, TheLoopRepeatsExactly)
{
    // Sixteenths of a second add up without rounding, so the frames must be equal to the bit.
    for (const auto kind : allKinds) {
        const double length = TourScene::loopLength(kind);
        // For a loop of 4.0 seconds this gives 64 samples, from 0 to 3.9375.
        for (double t = 0; t < length; t += 1.0 / 16) {
            const auto frame = TourScene::frameAt(kind, t);
            EXPECT_EQ(TourScene::frameAt(kind, t + length), frame) << int(kind) << " at " << t;
            EXPECT_EQ(TourScene::frameAt(kind, t + 3 * length), frame) << int(kind) << " at " << t;
            // Gives negative times, which must wrap forward: with a length of 4, the time -3 has
            // to show the frame of 1. A plain remainder would keep the minus sign.
            EXPECT_EQ(TourScene::frameAt(kind, t - length), frame) << int(kind) << " at " << t;
        }
        // The loop's end joins its start: nothing open, the pointer at rest.
        const auto first = TourScene::frameAt(kind, 0);
        // Just before the end, because the time length itself wraps to 0 and would compare the
        // start with itself.
        const auto last = TourScene::frameAt(kind, length - 1e-9);
        EXPECT_FALSE(first.menu || last.menu || first.ripple || last.ripple) << int(kind);
        // A tolerance is needed here, as the two frames lie a tiny moment apart and the pointer
        // may still be moving.
        EXPECT_NEAR(first.cursor.at.x, last.cursor.at.x, 0.01) << int(kind);
        EXPECT_NEAR(first.cursor.at.y, last.cursor.at.y, 0.01) << int(kind);
    }
}

TEST(TourSceneTest, ProgressStaysWithinItsRangeAndEverythingWithinTheScene)
{
    // The edges count as inside, so something may touch the border of the scene.
    const auto inside
        = [](Point p) { return p.x >= 0 && p.y >= 0 && p.x <= TourScene::size.width && p.y <= TourScene::size.height; };
    for (const auto kind : allKinds) {
        const double length = TourScene::loopLength(kind);
        // Starts just before 0 and runs a little past the length, so the seam of the loop is
        // crossed from both sides.
        for (double t = -0.01; t < length + 0.02; t += 0.01) {
            const auto frame = TourScene::frameAt(kind, t);
            // A function rather than a string, because the text after << is evaluated only if the
            // expectation fails; the many samples that pass build none.
            const auto at = [&] { return std::to_string(int(kind)) + " at " + std::to_string(t); };
            EXPECT_TRUE(inside(frame.cursor.at)) << at();
            if (frame.ripple) {
                EXPECT_GE(frame.ripple->progress, 0) << at();
                EXPECT_LE(frame.ripple->progress, 1) << at();
            }
            if (const auto& panel = frame.panel) {
                // Strictly above 0: a panel that has faded out must be missing from the frame, not
                // present and invisible. The menu below may be at 0.
                EXPECT_GT(panel->opacity, 0) << at();
                EXPECT_LE(panel->opacity, 1) << at();
                EXPECT_GE(panel->newRowOpacity, 0) << at();
                EXPECT_LE(panel->newRowOpacity, 1) << at();
                EXPECT_GE(panel->extraSpace, 0) << at();
                // The gap made for a new row never grows beyond one row.
                EXPECT_LE(panel->extraSpace, TourScene::rowHeight) << at();
                // Checks the lower right corner. The height is worked out from the panel itself,
                // so it is asked for anew in each frame.
                EXPECT_TRUE(
                    inside({panel->origin.x + TourScene::panelWidth, panel->origin.y + TourScene::panelHeight(*panel)}))
                    << at();
                if (panel->highlighted) {
                    EXPECT_LT(*panel->highlighted, panel->rows.size()) << at();
                }
            }
            if (const auto& menu = frame.menu) {
                EXPECT_GE(menu->opacity, 0) << at();
                EXPECT_LE(menu->opacity, 1) << at();
                EXPECT_TRUE(
                    inside({menu->origin.x + TourScene::menuWidth, menu->origin.y + TourScene::menuHeight(*menu)}))
                    << at();
                if (menu->highlighted) {
                    // The highlight may not rest on a separator, and at() throws if the index is
                    // beyond the menu's items.
                    EXPECT_FALSE(menu->items.at(*menu->highlighted).title.empty()) << at();
                }
            }
        }
    }
}

TEST(TourSceneTest, StatesAtChosenTimes)
{
    using Highlight = MiniRow::Highlight;
    const std::vector<std::string> favorites{"Documents", "Downloads", "Projects", "Pictures"};

    // open: the pointer rests, clicks (a ripple) and the panel opens, its outline first.
    auto f = TourScene::frameAt(Kind::open, 0);
    EXPECT_EQ(f.window->title, "Desktop");
    EXPECT_FALSE(f.panel);
    f = TourScene::frameAt(Kind::open, 1.25);
    EXPECT_TRUE(f.cursor.pressed);
    ASSERT_TRUE(f.ripple && f.panel);
    EXPECT_EQ(f.ripple->color, Ripple::Color::click);
    EXPECT_TRUE(f.panel->outlineOnly);
    f = TourScene::frameAt(Kind::open, 2.5);
    ASSERT_TRUE(f.panel);
    EXPECT_FALSE(f.panel->outlineOnly);
    EXPECT_EQ(f.panel->opacity, 1);
    EXPECT_EQ(rowTitles(*f.panel), favorites);

    // jump: a row is highlighted and picked; halfway through the window shows "Projects".
    f = TourScene::frameAt(Kind::jump, 1.5);
    ASSERT_TRUE(f.panel);
    // Counted from 0, so this is "Projects" in the list above, the folder that the window shows
    // after the pick.
    EXPECT_EQ(f.panel->highlighted, 2u);
    EXPECT_EQ(f.panel->rows[2].highlight, Highlight::selected);
    // The loop lasts 4.5 seconds, so its half is 2.25: at 2.2 the window still shows the old
    // folder, and at 2.25 the new one is there and the panel gone.
    EXPECT_EQ(TourScene::frameAt(Kind::jump, 2.2).window->title, "Desktop");
    EXPECT_EQ(TourScene::frameAt(Kind::jump, 2.25).window->title, "Projects");
    EXPECT_FALSE(TourScene::frameAt(Kind::jump, 2.25).panel);

    // add: a right-click offers the window's folder; the new row makes room, then fades in.
    f = TourScene::frameAt(Kind::add, 1.75);
    EXPECT_EQ(f.window->title, "Clients");
    ASSERT_TRUE(f.menu);
    EXPECT_EQ(itemTitles(*f.menu), std::vector<std::string>{"Add “Clients”"});
    EXPECT_EQ(TourScene::frameAt(Kind::add, 1.2).ripple->color, Ripple::Color::rightClick);
    EXPECT_GT(TourScene::frameAt(Kind::add, 2.3).panel->extraSpace, 0);
    f = TourScene::frameAt(Kind::add, 2.6);
    ASSERT_TRUE(f.panel);
    EXPECT_EQ(f.panel->rows.back().row.title, "Clients");
    // Strictly between 0 and 1, so 2.6 has to fall within the fade. By 3.5 it is over and the
    // extra space is back to 0.
    EXPECT_GT(f.panel->newRowOpacity, 0);
    EXPECT_LT(f.panel->newRowOpacity, 1);
    EXPECT_EQ(TourScene::frameAt(Kind::add, 3.5).panel->newRowOpacity, 1);
    EXPECT_EQ(TourScene::frameAt(Kind::add, 3.5).panel->extraSpace, 0);

    // edit: the menu of "Work", its row outlined, then the row in an inline rename.
    f = TourScene::frameAt(Kind::edit, 2.0);
    ASSERT_TRUE(f.menu && f.panel);
    EXPECT_EQ(itemTitles(*f.menu), (std::vector<std::string>{"Rename…", "Change Icon…", "Delete"}));
    EXPECT_EQ(f.panel->rows[2].row.title, "Work");
    EXPECT_EQ(f.panel->rows[2].highlight, Highlight::outline);
    // Entry 0 is "Rename…", the choice that leads to the inline rename seen at 4.0.
    EXPECT_EQ(TourScene::frameAt(Kind::edit, 3.4).menu->highlighted, 0u);
    f = TourScene::frameAt(Kind::edit, 4.0);
    EXPECT_FALSE(f.menu);
    EXPECT_TRUE(f.panel->rows[2].row.editing);

    // rearrange: "Documents" is lifted and carried two rows down; the rows it passed moved up.
    f = TourScene::frameAt(Kind::rearrange, 1.9);
    ASSERT_TRUE(f.panel);
    // The dragged row keeps index 0 throughout; only its shift says where it is drawn.
    EXPECT_TRUE(f.panel->rows[0].lifted);
    EXPECT_GT(f.panel->rows[0].row.shift, 0);
    f = TourScene::frameAt(Kind::rearrange, 3.5);
    ASSERT_TRUE(f.panel);
    EXPECT_FALSE(f.panel->rows[0].lifted);
    std::vector<double> shifts;
    for (const auto& row : f.panel->rows)
        shifts.push_back(row.row.shift);
    // "Documents" moves down by two steps of 20, which makes 40. The two rows it passed move up by
    // 20 each, and the fourth stays. The order in the list itself does not change, even after the
    // drop.
    EXPECT_EQ(shifts, (std::vector<double>{40, -20, -20, 0}));

    // menuBar: the icon opens the program's menu; the pointer rests on "Settings…".
    f = TourScene::frameAt(Kind::menuBar, 2.5);
    ASSERT_TRUE(f.menuBar && f.menu);
    EXPECT_TRUE(f.menuBar->highlighted);
    EXPECT_EQ(itemTitles(*f.menu),
        (std::vector<std::string>{
            "Drag to Rearrange", "---", "Settings…", "Quick Tour…", "---", "Check for Updates…"}));
    // Separators count as well: "---" is entry 1, so "Settings…" is 2 and "Quick Tour…" is 3.
    EXPECT_EQ(f.menu->highlighted, 2u);
    EXPECT_EQ(TourScene::frameAt(Kind::menuBar, 3.5).menu->highlighted, 3u);
    EXPECT_FALSE(TourScene::frameAt(Kind::menuBar, 4.2).menuBar->highlighted);
}

TEST(TourSceneTest, TimeCountsFromTheFirstShowingModuloTheLoop)
{
    BaseLocalizer localizer;
    TourView view(localizer);
    // A scene that was not shown yet has no start and stays at 0, whatever the clock says.
    EXPECT_EQ(view.cards()[0].scene.time(100), 0);
    auto& first = view.sceneShown(100);
    EXPECT_EQ(first.time(101.5), 1.5);
    // 105.5 is 5.5 seconds after the start; less one loop of 4.0, that is 1.5 again.
    EXPECT_EQ(first.time(105.5), 1.5);
    view.next();
    // Gives the second card a start of its own, which must not touch that of the first.
    view.sceneShown(103);
    view.back();
    // Shown again, the first card's scene keeps the loop it started with.
    EXPECT_EQ(view.sceneShown(110).time(110.5), 2.5);
    EXPECT_EQ(first.frame(110.5), TourScene::frameAt(Kind::open, 2.5));
}

} // namespace
} // namespace quarrow
