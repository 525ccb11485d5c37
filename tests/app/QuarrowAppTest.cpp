/*
 * Tests the menu bar side of the program, from single functions up to the launched whole. The
 * first tests hand state straight to the menu builder and the feedback functions and compare
 * titles, flags and text. Those on the fixture use a simulated world; all but the defaults
 * migration launch the program, drive it by menu actions, permissions or mouse events, and read
 * the results from defaults, the workspace or the panel. Changes made after launch need
 * runUntilIdle or advance where the program takes them up later.
 */
#include "app/QuarrowApp.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MenuContent.h"
#include "favorites/ConfigStore.h"
#include "panel/HeadlessPanel.h"
#include "platform/Events.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"
#include "sim/Finder.h"
#include "sim/SimApplicationInfo.h"
#include "sim/SimEvents.h"
#include "sim/SimPermissions.h"
#include "sim/SimUpdateService.h"
#include "sim/SimWorkspace.h"
#include "sim/program/SimAppShell.h"
#include "storage/StoredDefaults.h"
#include "support/SimulatedProgram.h"

namespace quarrow::sim {
namespace {

// Separators become "---", so comparing one list of strings checks both the order and the grouping
// of a menu.
std::vector<std::string> titles(const Menu& menu)
{
    std::vector<std::string> result;
    for (const auto& item : menu.items)
        result.push_back(item.isSeparator ? "---" : item.title);
    return result;
}

// The result refers into the menu, so a temporary menu serves only within the same expression;
// keep the menu to hold an item longer. Of items with equal titles the first is returned, and a
// missing title throws, which fails the test.
const MenuItem& itemTitled(const Menu& menu, const std::string& title)
{
    for (const auto& item : menu.items)
        if (item.title == title)
            return item;
    throw std::out_of_range("no item " + title);
}

TEST(MenuContentTest, ItemsFollowTheSetupState)
{
    BaseLocalizer localizer;
    struct Case {
        const char* name;
        bool setupReady;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"setup incomplete", false, {"Finish Setup…", "---", "Quit", "---", "About Quarrow"}},
        {"ready", true,
            {"Drag to Rearrange", "---", "Settings…", "Quick Tour…", "Send Feedback…", "---", "Check for Updates…",
                "---", "Quit", "---", "About Quarrow"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(MenuContent::build({c.setupReady, true, true, "me@example.com"}, {}, localizer)), c.items);
    }

    // Setup is ready, but both flags after it are false: one shows as an unchecked Drag to
    // Rearrange, the other as a disabled Check for Updates.
    const auto menu = MenuContent::build({true, false, false, "me@example.com"}, {}, localizer);
    EXPECT_FALSE(itemTitled(menu, "Drag to Rearrange").isChecked);
    EXPECT_FALSE(itemTitled(menu, "Check for Updates…").isEnabled) << "disabled while no check can be made";
    EXPECT_EQ(itemTitled(menu, "Send Feedback…").toolTip, "Opens an email to me@example.com");
    EXPECT_EQ(itemTitled(menu, "Settings…").keyEquivalent, ",");
    EXPECT_EQ(itemTitled(menu, "Quit").keyEquivalent, "q");
}

TEST(FeedbackTest, TheBodyNamesBothVersionsAndTheSystem)
{
    EXPECT_EQ(feedbackBody("1.2", "345", {26, 1, 2}), "\n\n\n—\nQuarrow 1.2 (345)\nmacOS 26.1.2");
}

TEST(FeedbackTest, TheURLEncodesSubjectAndBodyAndShowsMissingVersionsAsQuestionMarks)
{
    BaseLocalizer localizer;
    SimApplicationInfo info;
    info.setInfoValue("CFBundleShortVersionString", PlistValue("2.0 beta"));
    // A missing build number turns into (?), while the space in "2.0 beta" becomes %20. Line
    // breaks are written as %0A and the dash as its three UTF-8 bytes, %E2%80%94.
    info.setInfoValue("CFBundleVersion", std::nullopt);
    info.setOperatingSystemVersion({26, 3, 1});
    EXPECT_EQ(feedbackURL("feedback@quarrow.app", &info, localizer),
        "mailto:feedback@quarrow.app?subject=Quarrow%20feedback"
        "&body=%0A%0A%0A%E2%80%94%0AQuarrow%202.0%20beta%20(?)%0AmacOS%2026.3.1");

    // The number 7 is not turned into text but treated like a missing value. In a&b=c#d the & and
    // the # are escaped, to %26 and %23, since either would end the body early; the = can stay
    // inside a value.
    info.setInfoValue("CFBundleShortVersionString", PlistValue(7));
    info.setInfoValue("CFBundleVersion", PlistValue("a&b=c#d"));
    const auto url = feedbackURL("feedback@quarrow.app", &info, localizer);
    ASSERT_TRUE(url);
    EXPECT_NE(url->find("Quarrow%20?%20(a%26b=c%23d)"), std::string::npos)
        << "a version that is no text reads as a question mark; query characters stay inside the body: " << *url;
}

class QuarrowAppTest : public ::testing::Test, protected test::SimulatedProgram { };

TEST_F(QuarrowAppTest, TheIconStaysInTheMenuBarWhileSetupIsIncomplete)
{
    // The stored choice hides the icon, yet an incomplete setup overrides it, so the icon must
    // show until accessibility is granted.
    world.defaults().standard().set(AppSettings::showMenuBarIcon, PlistValue(false));
    world.permissions().setAccessibilityGranted(false);
    auto& scene = launch().quarrowApp();
    EXPECT_TRUE(scene.isIconInserted());

    world.permissions().setAccessibilityGranted(true);
    world.advance(seconds(2));
    EXPECT_FALSE(scene.isIconInserted()) << "it leaves as soon as setup is complete";

    scene.setIconInserted(true);
    EXPECT_EQ(world.defaults().standard().object(AppSettings::showMenuBarIcon), PlistValue(true));
    EXPECT_TRUE(scene.isIconInserted());
}

TEST_F(QuarrowAppTest, MenuActionsReachTheirTargets)
{
    auto& program = launch();
    auto& scene = program.quarrowApp();
    world.updates().setCanCheck(false);
    world.runUntilIdle();
    EXPECT_FALSE(itemTitled(scene.menu(), "Check for Updates…").isEnabled);
    world.updates().setCanCheck(true);
    world.runUntilIdle();
    // A copy made at this moment: its actions keep working, but its check marks do not follow
    // later changes, so the state after the toggle is read from a fresh scene.menu().
    auto menu = scene.menu();
    ASSERT_TRUE(itemTitled(menu, "Check for Updates…").isEnabled);

    itemTitled(menu, "Check for Updates…").action();
    EXPECT_EQ(world.updates().checkCount(), 1);
    itemTitled(menu, "Drag to Rearrange").action();
    EXPECT_EQ(world.defaults().standard().object(AppSettings::dragToRearrange), PlistValue(false));
    EXPECT_FALSE(itemTitled(scene.menu(), "Drag to Rearrange").isChecked);
    itemTitled(menu, "Send Feedback…").action();
    ASSERT_EQ(world.workspace().openedURLs().size(), 1u);
    EXPECT_EQ(world.workspace().openedURLs()[0].rfind("mailto:feedback@quarrow.app?subject=", 0), 0u);
    itemTitled(menu, "About Quarrow").action();
    EXPECT_TRUE(program.shell().isWindowShown("About Quarrow"));
}

TEST_F(QuarrowAppTest, DefaultsOfTheFormerIdentifierAreTakenOverOnlyIntoAnEmptyDomain)
{
    const std::string current = "app.quarrow.Quarrow";
    const std::string former = "app.quarrow.QuarrowMenu";
    struct Case {
        const char* name;
        std::optional<PlistDict> currentDomain;
        std::optional<PlistDict> formerDomain;
        std::optional<std::string> identifier;
        bool moves;
    };
    const PlistDict old{{"middleClick", PlistValue(false)}};
    // A move needs an identifier that is present and not the former one, a former domain with
    // content, and a current domain that is missing or empty. The rows expecting false each show
    // one of these conditions failing.
    const Case cases[] = {
        {"nothing of ours yet", std::nullopt, old, current, true},
        {"our domain empty", PlistDict{}, old, current, true},
        {"our domain holds a key", PlistDict{{"doubleClick", PlistValue(true)}}, old, current, false},
        {"the former domain empty", std::nullopt, PlistDict{}, current, false},
        {"no former domain", std::nullopt, std::nullopt, current, false},
        {"running under the former identifier", std::nullopt, old, former, false},
        {"no bundle identifier", std::nullopt, old, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& standard = world.defaults().standard();
        // All cases share one world, so what an earlier one left, such as the domain moved by the
        // first row, has to go first.
        standard.removePersistentDomain(current);
        standard.removePersistentDomain(former);
        if (c.currentDomain)
            standard.setPersistentDomain(*c.currentDomain, current);
        if (c.formerDomain)
            standard.setPersistentDomain(*c.formerDomain, former);
        SimApplicationInfo info;
        info.setBundleIdentifier(c.identifier);

        EXPECT_EQ(migrateDefaultsDomain(world.defaults(), &info, former), c.moves);
        if (c.moves) {
            EXPECT_EQ(standard.persistentDomain(current), old);
            // The move empties the former domain and fills the current one, so the repeated call
            // below has nothing to take and no empty place to put it.
            EXPECT_FALSE(standard.persistentDomain(former));
            EXPECT_FALSE(migrateDefaultsDomain(world.defaults(), &info, former)) << "it acts once";
        }
    }
}

TEST_F(QuarrowAppTest, TheOpenPanelFollowsChangesOfTheFavoritesMadeByWritersThatDoNotKnowIt)
{
    world.defaults().standard().set(AppSettings::starterChoiceMade, PlistValue(true));
    const auto home = world.homeFolder();
    world.files().createDirectories(home + "/Projects");
    // The window spans x 100 to 900 and y 100 to 600, so the middle-click at (500, 400) lands in
    // it.
    finder.addWindow({"docs", {100, 100, 800, 500}, home + "/Documents", FinderView::list, true});
    auto& program = launch();
    auto& store = program.favorites();
    // Reads the root view anew on each call, so every comparison sees what the panel shows at that
    // moment.
    auto rows = [&] {
        std::vector<std::string> titles;
        for (const auto& row : program.panel().rootView().rows)
            titles.push_back(row.title);
        return titles;
    };
    world.events().mouseDown(mouseButton::middle, {500, 400});
    world.events().mouseUp(mouseButton::middle, {500, 400});
    world.runUntilIdle();
    ASSERT_TRUE(program.panel().isShowingAny());
    const auto starter = rows();

    // An import, as the settings window makes one.
    const std::string imported = R"([{"type": "folder", "path": ")" + home + R"(/Projects"}])";
    // With false as the second argument the import adds to the favorites: the open panel must show
    // the starter rows followed by Projects, and must do so without runUntilIdle in between.
    ASSERT_TRUE(store.importFavorites(std::vector<std::uint8_t>(imported.begin(), imported.end()), false));
    auto expected = starter;
    expected.push_back("Projects");
    EXPECT_EQ(rows(), expected);

    // The file rewritten by another program, taken up by the next read of anyone.
    const auto rewritten = store.configData({FavoriteEntry::folder({"m", home + "/Music", {}, {}, {}})});
    // Writing the file directly goes past the store. The tree() call below makes the store read it
    // again, and runUntilIdle lets the change reach the panel; as the file holds a single folder,
    // the rows shrink to Music.
    ASSERT_TRUE(world.files().writeAtomically(store.configURL(), rewritten.bytes));
    (void)store.tree();
    world.runUntilIdle();
    ASSERT_TRUE(program.panel().isShowingAny());
    EXPECT_EQ(rows(), std::vector<std::string>{"Music"});
}

} // namespace
} // namespace quarrow::sim
