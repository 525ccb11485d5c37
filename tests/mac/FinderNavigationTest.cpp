/*
 * Checks how folder paths and text become AppleScript expressions, then runs whole navigations
 * against a simulated Finder. A navigation test calls goTo with a folder or place and a click
 * target, and compares the windows' targets, the number of scripts run and the exact log lines.
 * These live in state shared through the fixture, so loops clear the log and take the script count
 * or window count afresh for each pass. A click in a window retargets that window, while a click
 * on the desktop has to open a new one first.
 */
#include "mac/FinderNavigation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mac/MacDetector.h"
#include "mac/MacNavigationFixture.h"

namespace quarrow::test {
namespace {

using sim::FinderTarget;
using sim::Location;

// Components come out innermost first, so the last one in the path leads the reference. A name
// directly under /Volumes becomes a disk and ends the chain, while "/Volumes" alone is an ordinary
// folder of the startup disk. Finder swaps the colon of a POSIX name for a slash, so "a:b" is
// written "a/b".
TEST(FinderReference, PathsBecomeReferencesOnTheStartupDiskOrAVolume)
{
    struct Case {
        const char* path;
        const char* reference;
    };
    const Case cases[] = {
        {"/", "startup disk"},
        {"/Users/user/Projects", R"(folder "Projects" of folder "user" of folder "Users" of startup disk)"},
        {"/Users/user/Projects/", R"(folder "Projects" of folder "user" of folder "Users" of startup disk)"},
        {"/Volumes/Backup/Photos", R"(folder "Photos" of disk "Backup")"},
        {"/Volumes/Backup", R"(disk "Backup")"},
        {"/Volumes", R"(folder "Volumes" of startup disk)"},
        {"/Users/user/a:b", R"(folder "a/b" of folder "user" of folder "Users" of startup disk)"},
        {R"(/Say "hi"\)", R"(folder "Say \"hi\"\\" of startup disk)"},
        {R"(/Volumes/My "Disk"/x)", R"(folder "x" of disk "My \"Disk\"")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderNavigation::finderReference(c.path), c.reference) << c.path;
    // A POSIX file takes the name as the file system spells it, so the colon stays and just the
    // quotes gain a backslash.
    EXPECT_EQ(FinderNavigation::posixFileReference("/Users/user/a:b \"q\""), R"((POSIX file "/Users/user/a:b \"q\""))");
}

// Plain stretches stay quoted and are joined with & to the control characters between them.
// Parentheses appear once there is more than one piece, so the expression holds together inside a
// larger command; "\r\n" gives two constants with no empty text around them.
TEST(FinderReference, ControlCharactersAreBuiltNeverWrittenRaw)
{
    struct Case {
        std::string text;
        std::string expression;
    };
    // The numbers are decimal code points, not bytes: the UTF-8 pair C2 85 is U+0085, hence 133,
    // and E2 80 A8 is U+2028, hence 8232. The last row shows that other non-ASCII text passes
    // through unchanged.
    const Case cases[] = {
        {"plain", R"("plain")"},
        {R"(back\slash "quoted")", R"("back\\slash \"quoted\"")"},
        {R"(\")", R"("\\\"")"},
        {"two\nlines", R"(("two" & linefeed & "lines"))"},
        {"\r\n", "(return & linefeed)"},
        {"tab\there\x07", R"(("tab" & tab & "here" & character id 7))"},
        {"del\x7f", R"(("del" & character id 127))"},
        {"nel\xC2\x85 sep\xE2\x80\xA8 para\xE2\x80\xA9",
            R"(("nel" & character id 133 & " sep" & character id 8232 & " para" & character id 8233))"},
        {"caf\xC3\xA9 \xC2\xAC", "\"caf\xC3\xA9 \xC2\xAC\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderNavigation::textExpression(c.text), c.expression) << c.text;
}

/// A home with a decoy folder next to every hostile one, and two Finder windows: "w" (clicked) behind "front".
class FinderNavigationTest : public MacNavigationFixture {
protected:
    FinderNavigationTest()
    {
        makeFolder(home + "/Projects");
        finder.addWindow({"w", {100, 100, 800, 500}, home, sim::FinderView::list, true});
        finder.addWindow({"front", {150, 150, 800, 500}, std::string("/Applications"), sim::FinderView::list, true});
    }

    /// Runs one Finder command on the accessibility queue.
    bool run(const std::string& command)
    {
        bool succeeded = false;
        onQueue([&] { succeeded = FinderNavigation::runFinderScript(ports(), command, 5); });
        return succeeded;
    }
};

// Covers both ways of naming a folder: the chain of folders and disks tried first, and the POSIX
// file reference used as the fallback. The fallback could hide a badly escaped chain by still
// reaching the right folder, which is why the script count is checked besides the target.
TEST_F(FinderNavigationTest, HostileFolderAndVolumeNamesReachFinderAsExactlyThatFolder)
{
    // Names that would end the text, escape its end, start a comment or a new line, or read as the language's words.
    const std::vector<std::string> names = {
        R"(Say "hi")",
        R"(back\slash)",
        R"(trailing\)",
        R"(\")",
        R"(" of startup disk)",
        R"(x" of folder "Projects" of folder "alex" of folder "Users" of startup disk --)",
        "a:b",
        R"(literal \n not a line break)",
        "end timeout",
        "tell application \"Finder\" to make new Finder window",
        "line\nbreak",
        "line\nend timeout\ntell application \"Finder\" to activate",
        "carriage\rreturn",
        "crlf\r\nname",
        "tab\tname",
        "bell\x07 escape\x1b delete\x7f",
        "\xC2\xAC\nactivate",
        "-- comment",
        "(* comment",
        "# hash",
        "nel\xC2\x85 sep\xE2\x80\xA8",
        "caf\xC3\xA9 \xE2\x98\x95",
    };
    std::vector<std::string> paths;
    for (const auto& name : names) {
        paths.push_back(home + "/Hostile/" + name + "/Inner");
        // A volume of that name too.
        auto volume = "/Volumes/" + name;
        makeFolder(volume + "/Inner");
        // The list holds an odd number of entries here, 1 for the first name and 3 for the second,
        // so each mount gets a device of its own.
        world.volumes().addMount({volume, "/dev/disk9s" + std::to_string(paths.size()), false, "apfs"});
        paths.push_back(volume + "/Inner");
    }
    for (const auto& path : paths)
        makeFolder(path);
    // Where a misread name would lead.
    makeFolder(home + "/Hostile/Say");
    makeFolder(home + "/Hostile/line");

    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        for (bool byFile : {false, true}) {
            // The pass before left "w" raised and on a hostile path. Without this reset, a script
            // that did nothing could pass on the earlier result, as both forms are tried on the
            // same path.
            finder.setTarget("w", home);
            finder.setTarget("front", std::string("/Applications"));
            world.windows().raiseWindow("front");
            world.apps().activate(world.apps().finderPid());
            auto scriptsBefore = scripting.scriptCount();
            log->clear();

            if (byFile) {
                // The command names window 1, so "w" has to be in front before it runs; on the
                // other branch goTo takes care of that.
                MacDetector::raiseWindow(detectorPorts(), *windowTarget(ClickContext::fileManagerWindow, "w").window);
                EXPECT_TRUE(run("set target of Finder window 1 to " + FinderNavigation::posixFileReference(path)));
            } else {
                goTo(path, windowTarget(ClickContext::fileManagerWindow, "w"));
                EXPECT_EQ(lines(), std::vector<std::string>{"Finder → " + path});
            }
            EXPECT_EQ(finder.target("w"), FinderTarget(path));
            EXPECT_EQ(finder.target("front"), FinderTarget(std::string("/Applications")));
            EXPECT_EQ(finder.windowCount(), 2u);
            EXPECT_EQ(scripting.scriptCount(), scriptsBefore + 1) << "one script, no fallback";
            EXPECT_EQ(world.apps().frontmostPid(), world.apps().finderPid());
        }
    }
}

// The first folder can be reached by file reference though not as a disk, so one failure is logged
// and then the success. The second doesn't exist, so both forms fail and the window stays where
// the first navigation left it.
TEST_F(FinderNavigationTest, TheFileReferenceIsTheOnlyRetryAndEachFailureIsLogged)
{
    // A folder under /Volumes that is not a mounted volume: Finder knows no disk of that name.
    makeFolder("/Volumes/Stray/Inner");
    goTo("/Volumes/Stray/Inner", windowTarget(ClickContext::fileManagerWindow, "w"));
    EXPECT_EQ(finder.target("w"), FinderTarget(std::string("/Volumes/Stray/Inner")));
    auto all = lines();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], "Finder script failed: Finder got an error: Can’t get disk \"Stray\". (-1728)");
    EXPECT_EQ(all[1], "Finder → /Volumes/Stray/Inner (by file reference)");

    log->clear();
    auto scriptsBefore = scripting.scriptCount();
    goTo(home + "/Gone", windowTarget(ClickContext::fileManagerWindow, "w"));
    EXPECT_EQ(finder.target("w"), FinderTarget(std::string("/Volumes/Stray/Inner")));
    EXPECT_EQ(scripting.scriptCount(), scriptsBefore + 2);
    all = lines();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].starts_with("Finder script failed: ")) << all[0];
    EXPECT_TRUE(all[1].starts_with("Finder script failed: ")) << all[1];
}

// The list from windowIds starts with the frontmost window, so "w" coming first shows it was
// raised, and "front" keeping its folder shows the script didn't hit the window that was on top
// before.
TEST_F(FinderNavigationTest, TheClickedWindowIsRaisedAndRetargetedEvenBehindAnother)
{
    goTo(home + "/Projects", windowTarget(ClickContext::fileManagerWindow, "w"));
    EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Projects"));
    EXPECT_EQ(finder.target("front"), FinderTarget(std::string("/Applications")));
    EXPECT_EQ(finder.windowIds().front(), "w");
}

TEST_F(FinderNavigationTest, ADesktopClickOpensANewWindowAndActivatesFinder)
{
    // Another app is made frontmost first; otherwise the last check on Finder would hold without
    // any activation.
    auto editorPid = world.apps().launchApp({"com.example.editor", "Editor", std::nullopt});
    world.apps().activate(editorPid);
    goTo(home + "/Projects", desktopTarget());
    ASSERT_EQ(finder.windowCount(), 3u);
    EXPECT_EQ(finder.target(finder.windowIds().front()), FinderTarget(home + "/Projects"));
    EXPECT_EQ(finder.target("w"), FinderTarget(home));
    EXPECT_EQ(world.apps().frontmostPid(), world.apps().finderPid());
    EXPECT_EQ(lines(), std::vector<std::string>{"New Finder window → " + home + "/Projects"});
}

// A Go shortcut or a sidebar row acts on a window, so one has to exist before the second step.
// Earlier windows stay open, so the count goes from 0 to 1, then 2, then 3.
TEST_F(FinderNavigationTest, APlaceFromTheDesktopWaitsForTheNewWindowThenGoesThere)
{
    finder.closeWindow("w");
    finder.closeWindow("front");
    finder.setFavoriteTags({"Red"});
    auto editorPid = world.apps().launchApp({"com.example.editor", "Editor", std::nullopt});

    struct Case {
        const char* name;
        Place place;
        Location shown;
        const char* line;
    };
    const Case cases[] = {
        {"Go shortcut", Place::network(), Location::network(), "Went to Network with its Go shortcut"},
        {"AirDrop in Finder", Place::airDrop(), Location::airDrop(), "Went to AirDrop with its Go shortcut"},
        {"sidebar", Place::tag("Red"), Location::tag("Red"), "Went to Red through the sidebar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.apps().activate(editorPid);
        log->clear();
        auto before = finder.windowCount();
        goTo(c.place, desktopTarget());
        ASSERT_EQ(finder.windowCount(), before + 1);
        EXPECT_EQ(finder.target(finder.windowIds().front()), FinderTarget(c.shown));
        EXPECT_EQ(world.apps().frontmostPid(), world.apps().finderPid());
        EXPECT_EQ(lines(), std::vector<std::string>{c.line});
    }
}

TEST_F(FinderNavigationTest, AWindowThatNeverShowsEndsThePlaceAfterTwoSeconds)
{
    // Finder opens the window but its window list stops answering while the script runs: the count never grows.
    auto finderPid = world.apps().finderPid();
    // The failure at 0.05 s falls inside the 0.1 s the script takes: after the windows were first
    // counted, and before the new one can be seen.
    finder.setScriptLatency(seconds(0.1));
    world.runtime().mainQueue().asyncAfter(
        seconds(0.05), [&] { world.accessibility().setAXFailure(AXError::cannotComplete, finderPid); });
    auto took = goTo(Place::network(), desktopTarget());
    // The time covers the navigation alone, as goTo advances its extra second after measuring. The
    // upper bound leaves half a second beyond the wait for the script and the last look at the
    // windows.
    EXPECT_GE(took, seconds(2));
    EXPECT_LT(took, seconds(2.5));
    EXPECT_EQ(lines(), std::vector<std::string>{"New Finder window didn't appear; can't go to Network"});
    EXPECT_EQ(finder.target(finder.windowIds().front()), FinderTarget(Location::recents())) << "no Go shortcut posted";
}

TEST_F(FinderNavigationTest, AWindowCountThatCannotBeReadOpensNothing)
{
    // The first read fails and later ones answer: a count taken as 0 would let an existing window pass for the new.
    auto finderPid = world.apps().finderPid();
    world.accessibility().setAXFailure(AXError::cannotComplete, finderPid);
    world.runtime().mainQueue().asyncAfter(seconds(0.05), [&] { world.accessibility().setAXNormal(finderPid); });
    auto scriptsBefore = scripting.scriptCount();
    // Two windows are open, so from a starting count of 0 the 2 read later would look like growth.
    // The count becomes readable again after 0.05 s, yet the failed first read must end the
    // navigation before any script runs.
    goTo(Place::network(), desktopTarget());
    EXPECT_EQ(finder.windowCount(), 2u);
    EXPECT_EQ(scripting.scriptCount(), scriptsBefore);
    EXPECT_EQ(finder.target("w"), FinderTarget(home));
    EXPECT_EQ(finder.target("front"), FinderTarget(std::string("/Applications")));
    EXPECT_EQ(lines(), std::vector<std::string>{"Couldn't count Finder's windows; can't go to Network"});
}

TEST_F(FinderNavigationTest, WithoutFinderAPlaceFromTheDesktopDoesNothing)
{
    world.apps().quitApp(world.apps().finderPid());
    auto scriptsBefore = scripting.scriptCount();
    goTo(Place::network(), desktopTarget());
    EXPECT_EQ(scripting.scriptCount(), scriptsBefore);
    EXPECT_TRUE(lines().empty());
}

// The target still points at the real window "w", so a navigation that ignored the context would
// show up as a script, keys sent to it or a changed folder.
TEST_F(FinderNavigationTest, ContextsWithoutNavigationDoNothing)
{
    struct Case {
        const char* name;
        ClickContext context;
        Place picked;
    };
    const Case cases[] = {
        {"place in Maya", ClickContext::appFileDialog, Place::network()},
        {"place in other", ClickContext::other, Place::recents()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        auto scriptsBefore = scripting.scriptCount();
        goTo(c.picked, windowTarget(c.context, "w"));
        EXPECT_EQ(scripting.scriptCount(), scriptsBefore);
        EXPECT_TRUE(keysTo("w").empty());
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(finder.target("w"), FinderTarget(home));
    }

    // A folder picked in the other context runs nothing either.
    auto scriptsBefore = scripting.scriptCount();
    goTo(home + "/Projects", windowTarget(ClickContext::other, "w"));
    EXPECT_EQ(scripting.scriptCount(), scriptsBefore);
    EXPECT_TRUE(lines().empty());
}

TEST_F(FinderNavigationTest, AnotherServerThanTheOneShownIsStillNavigated)
{
    auto result = windowTarget(ClickContext::fileManagerWindow, "w");
    // Both places are servers, so comparing kinds without names would take the window to be at its
    // destination. The sidebar line in the log shows that the navigator went on to look for "Lab".
    result.place = Place::server("Office");
    goTo(Place::server("Lab"), result);
    EXPECT_TRUE(lines("Router").empty());
    EXPECT_EQ(lines(), std::vector<std::string>{"Lab isn't in this window's sidebar"});
}

} // namespace
} // namespace quarrow::test
