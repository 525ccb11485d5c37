/*
 * Drives a simulated Finder through the channels a client program has (accessibility attributes,
 * hit tests, scripts and key events) and checks where its windows point and what they show. The
 * fixture builds a world, then a Finder on it, then a script runner on both, so an effect made
 * through one channel can be read back through another. Tests open a window first and read it
 * through a handle, as the helpers walk the tree by attribute reads. Work on raw element nodes is
 * done under the world's lock. Time is virtual: a test moves it by advancing the world or by
 * running until a condition holds.
 */
#include "sim/Finder.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "platform/Runtime.h"
#include "runtime/SimRuntime.h"
#include "sim/ElementNode.h"
#include "sim/SimAccessibility.h"
#include "sim/SimPermissions.h"
#include "sim/SimScripting.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

// The application that consent is recorded for; the consent test changes it under this id.
constexpr const char* finderId = "com.apple.finder";
// Screen coordinates shared by the windows opened here: x runs from 100 to 900 and y from 100 to
// 600. The screen point {400, 300} is therefore {300, 200} inside a window.
constexpr Rect windowFrame{100, 100, 800, 500};

/// A script as the program sends it: the command to Finder inside a time-out block.
std::string finderScript(const std::string& command, int timeout = 5)
{
    // The command goes in verbatim, so quotes and backslashes inside its texts must already be
    // escaped for the script. The one-line `tell … to` form needs no `end tell`; only the time-out
    // block is closed.
    return "with timeout of " + std::to_string(timeout) + " seconds\n    tell application \"Finder\" to " + command
        + "\nend timeout";
}

/** A world whose home holds Projects (with Alpha, a file and a hidden file), a Desktop with a folder and a file, a
    sidebar listing Documents and Projects, a volume "Backup" and the tag "Red"; Finder automation is allowed, as in a
   fresh world. */
class FinderTest : public ::testing::Test {
protected:
    // Finder and the script runner already exist when this body runs, so the folders, the volume
    // and the sidebar are set up on a live Finder.
    FinderTest()
        : ax(world.accessibility())
        , permissions(world.permissions())
        , home(world.homeFolder())
    {
        // Folders come before files, because the files below are written into Projects and
        // Desktop.
        for (auto folder : {"/Projects/Alpha", "/Desktop/Inbox"})
            world.files().createDirectories(home + folder);
        for (auto file : {"/Projects/notes.txt", "/Projects/.hidden", "/Desktop/todo.txt"})
            world.files().writeAtomically(home + file, {});
        // Photos gives a script's `folder … of disk "Backup"` something to resolve to.
        world.files().createDirectories("/Volumes/Backup/Photos");
        world.volumes().addMount({"/Volumes/Backup", "/dev/disk4s1", true, "apfs"});
        finder.setSidebarFavorites({home + "/Documents", home + "/Projects"});
        // Paths go in, names come out: "/" is listed as Macintosh HD and the second as Backup. The
        // Network row appears without being set here.
        finder.setSidebarVolumes({"/", "/Volumes/Backup"});
        finder.setFavoriteTags({"Red"});
    }

    // The closing `true` lets the window report its folder as AXDocument; a test that needs a
    // window without one calls addWindow itself with `false`.
    ElementNode& open(const std::string& id, FinderTarget target, FinderView view = FinderView::list)
    {
        return finder.addWindow({id, windowFrame, std::move(target), view, true});
    }

    // The id must name an open window, since the lookup is dereferenced directly. The lock covers
    // only the lookup; the handle is returned by value and used after the lock is released.
    AXElement handle(std::string_view id)
    {
        auto guard = world.lock();
        return world.windows().window(id)->handle();
    }

    // Gives nullopt both when the attribute cannot be read and when its value is not text, so
    // comparing with nullopt means "no such text" for either reason.
    std::optional<std::string> text(const AXElement& element, const std::string& name)
    {
        auto value = ax.copyAttribute(element, name);
        return value ? axText(*value.value) : std::nullopt;
    }

    // A failed read counts as having no children, which lets a search run past leaves without a
    // special case.
    std::vector<AXElement> children(const AXElement& element)
    {
        auto value = ax.copyAttribute(element, "AXChildren");
        return value ? axElements(*value.value).value_or(AXElementList{}) : AXElementList{};
    }

    /// Breadth first through the tree, as the program searches it; `enter` decides whether to go below an element.
    std::optional<AXElement> find(const AXElement& root, const std::function<bool(const AXElement&)>& matches,
        const std::function<bool(const AXElement&)>& enter = {})
    {
        // Children join at the back, so a whole level is visited before the next. They are read
        // only when their parent is taken out, so a search that ends early leaves the rest of the
        // tree unread.
        std::deque<AXElement> queue{root};
        while (!queue.empty()) {
            auto element = queue.front();
            queue.pop_front();
            if (matches(element))
                return element;
            // The match comes before this test, so an element that is not entered has still been
            // looked at itself; only what lies below it is skipped.
            if (!enter || enter(element))
                for (auto& child : children(element))
                    queue.push_back(child);
        }
        return std::nullopt;
    }

    // Both role and description are needed: the list view's content is an AXOutline too, and only
    // the description tells the two apart.
    std::optional<AXElement> sidebarOf(const AXElement& window)
    {
        return find(window, [&](const AXElement& e) {
            return text(e, "AXRole") == "AXOutline" && text(e, "AXDescription") == "sidebar";
        });
    }

    struct SidebarLine {
        std::string text;
        bool isHeader = false;
        bool isSelected = false;
        // Lets a test compare the whole sidebar as one vector, or look for a single line with
        // std::find.
        friend bool operator==(const SidebarLine&, const SidebarLine&) = default;
    };

    /// Each sidebar row's static text (row → cell → text) and whether it is a header or selected.
    std::vector<SidebarLine> sidebarLines(const AXElement& window)
    {
        std::vector<SidebarLine> lines;
        auto sidebar = sidebarOf(window);
        if (!sidebar)
            return lines;
        for (auto& row : children(*sidebar)) {
            // The first static text below the row stands for the row. A row without one is
            // skipped, so the result can be shorter than the outline's list of children.
            auto label = find(row, [&](const AXElement& e) { return text(e, "AXRole") == "AXStaticText"; });
            if (!label)
                continue;
            auto selected = ax.copyAttribute(row, "AXSelected");
            // A header is known by the identifier of its text, not by the row. A selection that is
            // unreadable or not a boolean counts as not selected.
            lines.push_back({text(*label, "AXValue").value_or(""), text(*label, "AXIdentifier") == "xSidebarHeader",
                selected && axBool(*selected.value).value_or(false)});
        }
        return lines;
    }

    // Returns the row rather than the text that matched, because selection is set on rows. Header
    // rows are found as well. The window must have a sidebar; a missing label records a failure
    // and gives an empty element, so the test goes on.
    AXElement sidebarRow(const AXElement& window, const std::string& label)
    {
        auto sidebar = sidebarOf(window);
        for (auto& row : children(*sidebar))
            if (find(row, [&](const AXElement& e) { return text(e, "AXValue") == label; }))
                return row;
        ADD_FAILURE() << "no sidebar row " << label;
        return {};
    }

    /// The URLs of the items in the content view (the sidebar is not searched).
    std::vector<std::string> itemURLs(const AXElement& window)
    {
        std::vector<std::string> urls;
        find(
            window,
            [&](const AXElement& e) {
                // An AXURL value that is not a URL is kept as "?", so it spoils the comparison
                // instead of silently dropping out.
                if (auto url = ax.copyAttribute(e, "AXURL"))
                    urls.push_back(axURL(*url.value).value_or("?"));
                // Never matching turns the search into a full walk. The URLs are gathered on the
                // way, in breadth-first order.
                return false;
            },
            [&](const AXElement& e) { return text(e, "AXDescription") != "sidebar"; });
        return urls;
    }

    // Takes a screen point, not one relative to a window. Gives nullopt when the hit test fails or
    // the element found has no role.
    std::optional<std::string> roleAt(Point p)
    {
        auto hit = ax.elementAtPosition(ax.systemWide(), float(p.x), float(p.y));
        return hit ? text(*hit.value, "AXRole") : std::nullopt;
    }

    /// Runs a script on a queue of its own, as the program does, and lets virtual time run until it finished.
    ScriptResult runOnQueue(const std::string& source, Duration limit = seconds(10))
    {
        std::optional<ScriptResult> result;
        auto queue = world.runtime().makeQueue("test.ax", QueuePriority::userInitiated);
        queue->async([&] { result = scripting.run(source); });
        // Stops as soon as the result is there, or once `limit` of virtual time has gone by. The
        // clock is the simulation's, so callers can compare elapsed time exactly.
        world.simRuntime()->runUntil([&] { return result.has_value(); }, limit);
        // Number 0 differs from the error numbers expected in this test class, so a script that
        // never finished shows up as a mismatch and not as a time-out.
        return result.value_or(ScriptResult::failed({0, "still running", std::nullopt}));
    }

    std::string url(const std::string& path) { return Finder::fileURL(path); }

    // Must stay the first member: the references, Finder and the script runner below are built
    // from it, and it has to outlive them.
    World world;
    SimAccessibility& ax;
    SimPermissions& permissions;
    Finder finder{world};
    SimScripting scripting{world, finder};
    std::string home;
};

TEST_F(FinderTest, AFolderWindowShowsWhatTheDetectorReads)
{
    open("w", home + "/Projects");
    auto window = handle("w");
    EXPECT_EQ(text(window, "AXRole"), "AXWindow");
    EXPECT_EQ(text(window, "AXSubrole"), "AXStandardWindow");
    EXPECT_EQ(text(window, "AXTitle"), "Projects");
    EXPECT_EQ(text(window, "AXDocument"), "file:///Users/alex/Projects/");
    EXPECT_TRUE(find(window, [&](const AXElement& e) { return text(e, "AXRole") == "AXToolbar"; }));

    // Headers are rows like the others. Projects is the selected one because the window shows that
    // very folder.
    EXPECT_EQ(sidebarLines(window),
        (std::vector<SidebarLine>{{"Favorites", true, false}, {"Documents", false, false}, {"Projects", false, true},
            {"Locations", true, false}, {"Macintosh HD", false, false}, {"Backup", false, false},
            {"Network", false, false}, {"Tags", true, false}, {"Red", false, false}}));

    // Hidden files are left out; folders end with "/".
    EXPECT_EQ(itemURLs(window),
        (std::vector<std::string>{url(home + "/Projects/Alpha"), "file:///Users/alex/Projects/notes.txt"}));
}

TEST_F(FinderTest, PlacesAndHiddenDocumentsLeaveNoDocumentAndTitleTheWindow)
{
    world.volumes().addMount({"/Volumes/Media", "//alex@nas.lan/Media", false, "smbfs"});
    finder.refresh();
    open("net", Location::network());
    open("srv", Location::server("nas"));
    // With `false` the folder still names the window, but neither AXDocument nor AXURL gives its
    // path away.
    finder.addWindow({"plain", windowFrame, home + "/Projects", FinderView::list, false});

    EXPECT_EQ(text(handle("net"), "AXTitle"), "Network");
    EXPECT_EQ(text(handle("net"), "AXDocument"), std::nullopt);
    EXPECT_EQ(text(handle("srv"), "AXTitle"), "nas");
    auto lines = sidebarLines(handle("srv"));
    // Only this line matters here, so it is looked up instead of spelling out the whole sidebar: a
    // row "nas" that is no header and is selected.
    EXPECT_NE(std::find(lines.begin(), lines.end(), SidebarLine{"nas", false, true}), lines.end());
    EXPECT_TRUE(itemURLs(handle("net")).empty());

    EXPECT_EQ(text(handle("plain"), "AXTitle"), "Projects");
    EXPECT_EQ(text(handle("plain"), "AXDocument"), std::nullopt);
    EXPECT_EQ(text(handle("plain"), "AXURL"), std::nullopt);
}

// `name` becomes the test's suffix. `emptyRole` is the role a hit test must report where no item
// lies under the point.
struct ViewCase {
    const char* name;
    FinderView view;
    /// A point (relative to the window) on an item, and one on empty space.
    Point onItem;
    Point onEmpty;
    const char* emptyRole;
};

class FinderViewTest : public FinderTest, public ::testing::WithParamInterface<ViewCase> { };

TEST_P(FinderViewTest, ItemsCarryTheirURLsAndLeaveEmptySpaceAround)
{
    const auto& c = GetParam();
    open("w", home + "/Projects", c.view);
    auto urls = itemURLs(handle("w"));
    // Looks for each URL instead of comparing lists, since the column view also carries the items
    // of the folders above Projects.
    for (auto expected : {url(home + "/Projects/Alpha"), std::string("file:///Users/alex/Projects/notes.txt")})
        EXPECT_NE(std::find(urls.begin(), urls.end(), expected), urls.end()) << expected;

    // Moves a window-relative point to the screen: the list's {240, 62} becomes {340, 162}.
    auto at = [&](Point p) { return Point{windowFrame.minX() + p.x, windowFrame.minY() + p.y}; };
    auto item = roleAt(at(c.onItem));
    // Which part of an item lies under the point differs between the views, so text, image, row
    // and cell are each accepted.
    EXPECT_TRUE(item == "AXStaticText" || item == "AXImage" || item == "AXRow" || item == "AXCell") << *item;
    EXPECT_EQ(roleAt(at(c.onEmpty)), c.emptyRole);
}

// The prefix is left empty, so the lambda's list, icon and column are what tells the cases apart.
// The column view's empty point, x 790 in a window 800 wide, lies 10 short of the right edge.
INSTANTIATE_TEST_SUITE_P(, FinderViewTest,
    ::testing::Values(ViewCase{"list", FinderView::list, {240, 62}, {400, 400}, "AXOutline"},
        ViewCase{"icon", FinderView::icon, {220, 90}, {600, 400}, "AXList"},
        // The columns show /Users, the home folder and Projects, whose items are in the last one.
        ViewCase{"column", FinderView::column, {600, 62}, {790, 300}, "AXBrowser"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinderTest, ABigFolderMakesOnlyTheRowsLookedAt)
{
    // Each stream is opened and dropped at once, which leaves an empty file. Going through the
    // host path puts 2000 files in place before the window opens.
    for (int i = 0; i < 2000; ++i)
        std::ofstream(world.hostPath(home + "/Downloads/file" + std::to_string(i)));
    open("w", home + "/Downloads");
    // Declared outside the block because the same node is counted again after the hit test; the
    // lock is released in between.
    ElementNode* list = nullptr;
    {
        auto guard = world.lock();
        // The node with a row source is the one that makes its rows on demand.
        list = world.windows().window("w")->find([](const ElementNode& n) { return n.rowSource() != nullptr; });
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->childCount(), 2000u);
        // The full count is known although no row exists yet, so counting children must not make
        // them.
        EXPECT_EQ(list->madeRowCount(), 0u);
    }
    EXPECT_EQ(roleAt({400, 300}), "AXStaticText");
    auto guard = world.lock();
    // The hit test needed a single row, so 1 of 2000 was made.
    EXPECT_EQ(list->madeRowCount(), 1u);
}

TEST_F(FinderTest, TheDesktopListsTheDesktopFolderUnderFindersApplication)
{
    // The search starts at the application, not at a window: none is open here, so the scroll area
    // found is the desktop's.
    auto app = ax.application(world.apps().finderPid());
    auto scroll = find(app, [&](const AXElement& e) { return text(e, "AXRole") == "AXScrollArea"; });
    ASSERT_TRUE(scroll);
    // The parent is the application itself, with no window in between.
    EXPECT_EQ(ax.copyAttribute(*scroll, "AXParent").value, AXValue(app));
    EXPECT_EQ(itemURLs(*scroll),
        (std::vector<std::string>{url(home + "/Desktop/Inbox"), "file:///Users/alex/Desktop/todo.txt"}));

    // Icons stand at the top right; the rest of the screen is the desktop's group.
    EXPECT_EQ(roleAt({1400, 70}), "AXImage");
    EXPECT_EQ(roleAt({700, 500}), "AXGroup");

    world.files().writeAtomically(home + "/Desktop/new.txt", {});
    finder.refresh();
    // The handle taken before the refresh still works and shows the new file: two items have
    // become three.
    EXPECT_EQ(itemURLs(*scroll).size(), 3u);
}

TEST_F(FinderTest, TheNewestWindowIsFinderWindowOneUntilAnotherIsRaised)
{
    open("a", home + "/Documents");
    open("b", home + "/Projects");
    // Ids come front to back, so the window opened last is first.
    EXPECT_EQ(finder.windowIds(), (std::vector<std::string>{"b", "a"}));
    // Run twice unchanged. `Finder window 1` means whichever window is in front, so the answer
    // changes when "a" is raised.
    auto get = finderScript("get URL of (target of Finder window 1)", 1);
    EXPECT_EQ(scripting.run(get).value, url(home + "/Projects"));

    EXPECT_EQ(ax.performAction(handle("a"), "AXRaise"), AXError::success);
    EXPECT_EQ(scripting.run(get).value, url(home + "/Documents"));

    EXPECT_TRUE(finder.closeWindow("a"));
    world.windows().closeWindow("b"); // closed behind Finder's back
    // A window closed through the world's window list must drop out of Finder's count too.
    EXPECT_EQ(finder.windowCount(), 0u);
}

TEST_F(FinderTest, ScriptsTakeTheFrontWindowToAFinderReferenceOrAPosixFile)
{
    // The name holds quotes and a backslash, which the script has to write as \" and \\.
    world.files().createDirectories(home + "/Say \"hi\" \\ there");
    // A colon in a name on disk is a slash in Finder's terms, so the script asks for "a/b" to
    // reach a:b.
    world.files().createDirectories(home + "/a:b");
    open("w", home + "/Documents");
    struct Case {
        const char* name;
        std::string command;
        std::string shown;
    };
    const Case cases[] = {
        {"reference",
            R"(set target of Finder window 1 to folder "Alpha" of folder "Projects" of folder "alex" of folder "Users" of startup disk)",
            home + "/Projects/Alpha"},
        {"escaped posix file", R"(set target of Finder window 1 to (POSIX file "/Users/alex/Say \"hi\" \\ there"))",
            home + "/Say \"hi\" \\ there"},
        {"colon written as slash",
            R"(set target of Finder window 1 to folder "a/b" of folder "alex" of folder "Users" of startup disk)",
            home + "/a:b"},
        {"disk", R"(set target of Finder window 1 to folder "Photos" of disk "Backup")", "/Volumes/Backup/Photos"},
        {"startup disk", "set target of Finder window 1 to startup disk", "/"},
        {"case-insensitive",
            R"(SET Target OF finder WINDOW 1 TO FOLDER "projects" of Folder "alex" of folder "users" of STARTUP DISK)",
            home + "/Projects"},
    };
    // The cases share one window, each starting where the one before left it. The last one ends at
    // Projects, which the script after the loop reads.
    for (const auto& c : cases) {
        auto result = scripting.run(finderScript(c.command));
        // The error is described only if the check fails, as a passing EXPECT_TRUE does not
        // evaluate what is streamed into it.
        EXPECT_TRUE(result) << c.name << ": " << result.error->description();
        EXPECT_EQ(finder.target("w"), FinderTarget(c.shown)) << c.name;
        EXPECT_EQ(text(handle("w"), "AXDocument"), url(c.shown)) << c.name;
    }
    // The block form of `tell` without a time-out, and `front window` in place of a number, must
    // reach the same window.
    EXPECT_EQ(scripting.run("tell application \"Finder\"\n  get URL of target of front window\nend tell").value,
        url(home + "/Projects"));
}

TEST_F(FinderTest, NamesMayBeBuiltFromTextsAndConstantsOrHoldRawLineBreaks)
{
    // Reads as a, line feed, b, return, tab, character 7, space and "q" in quotes. The space also
    // ends the hex escape.
    const std::string name = "a\nb\r\t\x07 \"q\"";
    world.files().createDirectories(home + "/" + name);
    open("w", home + "/Documents");
    // Yields the same characters as `name` from texts and constants; `character id 7` is the \x07.
    const std::string built
        = R"(("a" & linefeed & "b" & return & tab & (character id 7) & space & quote & "q" & quote))";
    struct Case {
        const char* name;
        std::string command;
        // Holds nullopt when the command must succeed; otherwise the window must also stay where
        // it was.
        std::optional<int> error;
    };
    // 55296 is 0xD800, the first surrogate, which is half of a pair and no character by itself.
    const Case cases[] = {
        {"built folder name", "set target of Finder window 1 to folder " + built + " of home", std::nullopt},
        {"built POSIX path", "set target of Finder window 1 to (POSIX file (\"/Users/alex/\" & " + built + "))",
            std::nullopt},
        {"raw line breaks in a text", "set target of Finder window 1 to folder \"a\nb\r\t\x07 \\\"q\\\"\" of home",
            std::nullopt},
        {"concatenation outside a name", R"(get "a" & "b")", -2741},
        {"a surrogate is no character", R"(set target of Finder window 1 to folder (character id 55296) of home)",
            -2740},
        {"a dangling ampersand", R"(set target of Finder window 1 to folder ("a" &) of home)", -2741},
    };
    for (const auto& c : cases) {
        // Goes back to Documents before each case, so a move left over from the previous one
        // cannot pass for success or spoil the "unchanged" check.
        finder.setTarget("w", home + "/Documents");
        auto result = scripting.run(finderScript(c.command));
        if (c.error) {
            ASSERT_TRUE(result.error) << c.name;
            EXPECT_EQ(result.error->number, *c.error) << c.name << ": " << result.error->message;
            EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Documents")) << c.name;
        } else {
            EXPECT_TRUE(result) << c.name << ": " << result.error->description();
            EXPECT_EQ(finder.target("w"), FinderTarget(home + "/" + name)) << c.name;
        }
    }
}

TEST_F(FinderTest, MakeNewWindowOpensInFrontAndActivateBringsFinderForward)
{
    // Another application has to be in front, or the test could not show that opening windows
    // leaves Finder in the background.
    auto editor = world.apps().launchApp({"com.example.editor", "Editor", std::nullopt});
    world.apps().activate(editor);
    EXPECT_TRUE(scripting.run(finderScript(R"(make new Finder window to folder "Projects" of home)")));
    // Without a folder the new window shows Recents. It is made second, so it is `ids[0]` and the
    // Projects window is `ids[1]`.
    EXPECT_TRUE(scripting.run(finderScript("make new Finder window")));
    ASSERT_EQ(finder.windowCount(), 2u);
    auto ids = finder.windowIds();
    EXPECT_EQ(finder.target(ids[0]), FinderTarget(Location::recents()));
    EXPECT_EQ(text(handle(ids[0]), "AXTitle"), "Recents");
    EXPECT_EQ(finder.target(ids[1]), FinderTarget(home + "/Projects"));
    EXPECT_EQ(world.apps().frontmostPid(), editor);

    EXPECT_TRUE(scripting.run(finderScript("activate", 2)));
    EXPECT_EQ(world.apps().frontmostPid(), world.apps().finderPid());
    auto focused = ax.copyAttribute(ax.application(world.apps().finderPid()), "AXFocusedWindow");
    // Activating Finder focuses its front window, the one made last.
    EXPECT_EQ(focused.value, AXValue(handle(ids[0])));
}

TEST_F(FinderTest, ScriptsFailAsTheSystemDoesAndChangeNothing)
{
    struct Case {
        const char* name;
        std::string source;
        int number;
        // Null where only the number is checked.
        const char* message;
    };
    // A hundred open brackets must end in an ordinary script error, not in endless recursion.
    const std::string deep(100, '(');
    const Case cases[] = {
        {"no window", finderScript("get URL of (target of Finder window 1)", 1), -1719,
            "Finder got an error: Can’t get Finder window 1. Invalid index."},
        {"no such folder", finderScript(R"(make new Finder window to folder "Nope" of folder "Users" of startup disk)"),
            -1728, "Finder got an error: Can’t get folder \"Nope\" of folder \"Users\" of startup disk."},
        {"no such disk", finderScript(R"(make new Finder window to disk "Gone")"), -1728,
            "Finder got an error: Can’t get disk \"Gone\"."},
        {"a file", finderScript(R"(make new Finder window to (POSIX file "/Users/alex/Projects/notes.txt"))"), -10006,
            nullptr},
        {"unterminated text", finderScript(R"(make new Finder window to folder "Nope)"), -2741, nullptr},
        {"unknown command", finderScript("frobnicate the widget"), -2741, nullptr},
        {"unknown token", finderScript("make new Finder window to @"), -2740, nullptr},
        {"missing end", "with timeout of 5 seconds\n  tell application \"Finder\" to activate\n", -2741, nullptr},
        {"Finder terms outside a tell", "get target of Finder window 1", -2741, nullptr},
        {"nesting", finderScript("get " + deep + "startup disk" + std::string(100, ')')), -2740, nullptr},
    };
    for (const auto& c : cases) {
        auto result = scripting.run(c.source);
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.error->number, c.number) << c.name << ": " << result.error->message;
        if (c.message) {
            EXPECT_EQ(result.error->message, c.message) << c.name;
        }
    }
    // Several cases ask for a new window, so they must fail before one is opened.
    EXPECT_EQ(finder.windowCount(), 0u);
}

TEST_F(FinderTest, WithoutConsentFinderIsNeverReached)
{
    open("w", home + "/Documents");
    for (auto consent : {AutomationConsent::denied, AutomationConsent::notAsked}) {
        permissions.setAutomationConsent(finderId, consent);
        auto result = scripting.run(finderScript("set target of Finder window 1 to home"));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->number, -1743);
        EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Documents"));
    }
    // The count covers both runs: a refused script is stopped before anything is delivered to
    // Finder.
    EXPECT_EQ(scripting.finderEventCount(), 0u);
}

TEST_F(FinderTest, ASlowFinderTimesOutAtTheScriptsTimeOutAndMovesLater)
{
    open("w", home + "/Documents");
    // Three seconds is longer than the script's time-out of one, so the script gives up before
    // Finder answers.
    finder.setScriptLatency(seconds(3));
    auto start = world.simRuntime()->now();
    auto result = runOnQueue(finderScript("set target of Finder window 1 to home", 1));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->number, -1712);
    EXPECT_EQ(world.simRuntime()->now() - start, seconds(1));
    EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Documents"));

    // One second has passed and two more make the three of the latency. Timing out ends the wait,
    // not the command, so the window still moves.
    world.advance(seconds(2));
    EXPECT_EQ(finder.target("w"), FinderTarget(home));

    // Within the time-out the answer comes when Finder gives it.
    finder.setScriptLatency(seconds(0.4));
    start = world.simRuntime()->now();
    EXPECT_EQ(runOnQueue(finderScript("get URL of (target of Finder window 1)", 1)).value, url(home));
    // 0.4 seconds is within the time-out of one, so the script takes exactly as long as Finder
    // does.
    EXPECT_EQ(world.simRuntime()->now() - start, seconds(0.4));
}

TEST_F(FinderTest, GoShortcutsTakeTheFrontWindowToPlacesOrOpenOne)
{
    struct Case {
        std::uint16_t key;
        EventFlags flags;
        FinderTarget shown;
    };
    const EventFlags commandShift = eventFlag::command | eventFlag::shift;
    // Order matters at the end: the last case leaves the window at the Desktop, which the final
    // checks rely on.
    const Case cases[] = {
        {keyCode::k, commandShift, Location::network()},
        {keyCode::f, commandShift, Location::recents()},
        {keyCode::s, commandShift, Location::shared()},
        {keyCode::r, commandShift, Location::airDrop()},
        {keyCode::c, commandShift, Location::computer()},
        {keyCode::d, commandShift, home + "/Desktop"},
    };
    // Without a window the shortcut opens one there.
    world.apps().activate(world.apps().finderPid());
    // Finder was made frontmost first, so that the key reaches it. The press alone triggers the
    // shortcut; no release is needed.
    world.events().keyDown(keyCode::k, commandShift);
    world.runUntilIdle();
    ASSERT_EQ(finder.windowCount(), 1u);
    auto id = finder.windowIds().front();
    EXPECT_EQ(finder.target(id), FinderTarget(Location::network()));

    // The new window is now in front and takes the shortcuts, while the first one stays at Network
    // until the end.
    open("w", home + "/Documents");
    for (const auto& c : cases) {
        world.events().keyDown(c.key, c.flags);
        world.events().keyUp(c.key, c.flags);
        world.runUntilIdle();
        EXPECT_EQ(finder.target("w"), c.shown) << keyName(c.key).value_or("?");
    }
    // Another modifier held is another command.
    world.events().keyDown(keyCode::k, commandShift | eventFlag::option);
    world.runUntilIdle();
    // With Option held as well, the Network shortcut does nothing, so "w" is still at the Desktop
    // from the last case.
    EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Desktop"));
    EXPECT_EQ(finder.target(id), FinderTarget(Location::network()));
}

TEST_F(FinderTest, TheGoToSheetComesAfterItsDelayAndCompletesATypedName)
{
    open("w", home + "/Documents");
    world.apps().activate(world.apps().finderPid());
    finder.setGoToDelay(seconds(0.2));
    // Doubles as the test for an open sheet: null unless a text field has Finder's focus.
    auto field = [&]() -> ElementNode* {
        auto guard = world.lock();
        auto* focused = world.windows().focusedElement(world.apps().finderPid());
        return focused && focused->role() == "AXTextField" ? focused : nullptr;
    };
    // The sheet must be open, since `field()` is dereferenced. It locks again inside this guard,
    // so the world's lock has to allow the same thread to take it twice. The inner block releases
    // it before the key is pressed.
    auto typeAndGo = [&](const std::string& path) {
        {
            auto guard = world.lock();
            field()->setValue(path);
        }
        world.events().pressKey("return");
        world.runUntilIdle();
        world.advance(seconds(0.2));
    };

    world.events().pressKey("g", eventFlag::command | eventFlag::shift);
    world.runUntilIdle();
    // Running until idle does not use up the delay, so the sheet must not be there yet.
    EXPECT_EQ(field(), nullptr) << "not yet";
    // 0.25 seconds is just past the delay of 0.2.
    world.advance(seconds(0.25));
    ASSERT_NE(field(), nullptr);
    // "Proj" names nothing: the sheet completes it to the first entry that begins with it.
    typeAndGo("~/proj");
    // `~` stands for the home folder and completion ignores case: "~/proj" ends at Projects.
    EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Projects"));
    EXPECT_EQ(field(), nullptr) << "the sheet closed";

    world.events().pressKey("g", eventFlag::command | eventFlag::shift);
    world.advance(seconds(0.25));
    typeAndGo("/nowhere");
    EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Projects"));
    // Nothing matches "/nowhere", so the window stays put and the path can still be corrected.
    EXPECT_NE(field(), nullptr) << "the sheet stays open";
}

TEST_F(FinderTest, SelectingASidebarRowMovesTheWindowButAHeaderIsNotARow)
{
    open("w", home + "/Projects");
    auto window = handle("w");
    // The one handle is kept through several moves, so the sidebar element must survive a change
    // of folder.
    auto sidebar = *sidebarOf(window);

    EXPECT_EQ(
        ax.setAttribute(sidebar, "AXSelectedRows", AXElementList{sidebarRow(window, "Documents")}), AXError::success);
    EXPECT_EQ(finder.target("w"), FinderTarget(home + "/Documents"));
    EXPECT_EQ(text(window, "AXTitle"), "Documents");

    // Selecting can also be done on the row itself, not only through the outline's list of
    // selected rows. A tag is no folder, so AXDocument goes away.
    EXPECT_EQ(ax.setAttribute(sidebarRow(window, "Red"), "AXSelected", true), AXError::success);
    EXPECT_EQ(finder.target("w"), FinderTarget(Location::tag("Red")));
    EXPECT_EQ(text(window, "AXDocument"), std::nullopt);
    auto lines = sidebarLines(window);
    EXPECT_NE(std::find(lines.begin(), lines.end(), SidebarLine{"Red", false, true}), lines.end());

    EXPECT_EQ(
        ax.setAttribute(sidebar, "AXSelectedRows", AXElementList{sidebarRow(window, "Backup")}), AXError::success);
    EXPECT_EQ(finder.target("w"), FinderTarget("/Volumes/Backup"));

    // The row exists but is a header. Only the lack of movement is checked, not what the call
    // returns.
    ax.setAttribute(sidebar, "AXSelectedRows", AXElementList{sidebarRow(window, "Locations")});
    EXPECT_EQ(finder.target("w"), FinderTarget("/Volumes/Backup"));
}

} // namespace
} // namespace quarrow::sim
