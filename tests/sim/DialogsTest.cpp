/*
 * Drives simulated open and save dialogs, a Maya file dialog and a screenshot tool inside a World,
 * and checks how they respond. Input goes in as keys, clicks or accessibility writes, and the
 * outcome is read back through accessibility attributes or by asking the simulated application for
 * its target folder. Key presses and typing run the world until it is idle, but a dialog changes
 * folder only once the world's clock has been advanced by the navigation delay. GoogleTest builds
 * a new fixture for each test, so the world and its folders are never shared.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "sim/Browser.h"
#include "sim/Editor.h"
#include "sim/ElementNode.h"
#include "sim/Maya.h"
#include "sim/ScreenshotTool.h"
#include "sim/SimAccessibility.h"
#include "sim/SimDisplays.h"
#include "sim/SimFinderSidebar.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

constexpr EventFlags commandShift = eventFlag::command | eventFlag::shift;
constexpr Rect dialogFrame{200, 150, 700, 450};

/// A world with ~/Documents holding a folder "Projects" and a file "report.txt", read through the accessibility
/// port as the program reads it, and driven through the keyboard.
class DialogsTest : public ::testing::Test {
protected:
    DialogsTest()
    {
        // Creates Documents on the way to Projects. This has to come first, because opening the
        // file below does not create missing folders.
        makeFolder(home + "/Documents/Projects");
        makeFile(home + "/Documents/report.txt");
    }

    // Takes a path as the simulated system sees it; hostPath gives the place on the real disk
    // where the standard library can create it.
    void makeFolder(const std::string& path) { std::filesystem::create_directories(world.hostPath(path)); }
    void makeFile(const std::string& path) { std::ofstream(world.hostPath(path)) << "x"; }

    Accessibility& ax() { return world.accessibility(); }

    // Gives no value both when the attribute cannot be read and when it holds something other than
    // text, so a comparison with a string simply fails.
    std::optional<std::string> text(const AXElement& element, const std::string& name)
    {
        auto value = ax().copyAttribute(element, name);
        return value ? axText(*value.value) : std::nullopt;
    }

    std::optional<AXElement> focused()
    {
        auto value = ax().copyAttribute(ax().systemWide(), "AXFocusedUIElement");
        return value ? axElement(*value.value) : std::nullopt;
    }

    // A failed read looks the same as an element without children. The `max` limit matters for
    // lists that make their rows on demand.
    std::vector<AXElement> children(const AXElement& element, std::size_t max = 1000)
    {
        auto list = ax().copyAttributeValues(element, "AXChildren", 0, max);
        return list ? *list.value : std::vector<AXElement>{};
    }

    /// The first element, breadth first below `root` (scroll areas entered), whose attribute has that text.
    std::optional<AXElement> findBy(const AXElement& root, const std::string& name, const std::string& value)
    {
        // Tests one whole level, starting with `root` itself, while gathering the next. Eight
        // rounds cover the root and seven levels below it.
        std::vector<AXElement> level{root};
        for (int depth = 0; depth < 8 && !level.empty(); ++depth) {
            std::vector<AXElement> next;
            for (const auto& element : level) {
                // An element without the attribute gives an empty optional, which equals no
                // string, not even "".
                if (text(element, name) == value)
                    return element;
                // The cap keeps a search from fetching every row of a large list. It also means
                // that a match after an element's 60th child is not found.
                for (const auto& child : children(element, 60))
                    next.push_back(child);
            }
            level = std::move(next);
        }
        return std::nullopt;
    }

    void key(std::string_view name, EventFlags flags = 0)
    {
        world.events().pressKey(name, flags);
        world.runUntilIdle();
    }

    void type(std::string_view typed)
    {
        world.events().typeText(typed);
        world.runUntilIdle();
    }

    // Fills in what the tests share: the frame and a target of the home folder. The id is the key
    // for later editor calls, and a test can still change the result before opening the dialog.
    DialogSetup setup(std::string id, DialogSetup::Style style, DialogSetup::Kind kind, DialogSetup::Focus focus)
    {
        return {
            .id = std::move(id), .frame = dialogFrame, .kind = kind, .style = style, .target = home, .focus = focus};
    }

    // Declaration order matters: home and editor are initialised from world, so it must be built
    // before them, and it is destroyed after them.
    World world;
    std::string home = world.homeFolder();
    Editor editor{world};
};

TEST_F(DialogsTest, CommandShiftGFocusesANewFieldAndReturnMovesTheDialogAfterAMoment)
{
    struct Case {
        const char* name;
        DialogSetup::Style style;
        DialogSetup::Kind kind;
        DialogSetup::Focus focus;
    };
    const Case cases[] = {
        {"sheet with nothing focused", DialogSetup::Style::sheet, DialogSetup::Kind::open, DialogSetup::Focus::none},
        {"dialog window typing a file name", DialogSetup::Style::window, DialogSetup::Kind::save,
            DialogSetup::Focus::text},
        {"sheet with the file list focused", DialogSetup::Style::sheet, DialogSetup::Kind::save,
            DialogSetup::Focus::list},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = std::string("dialog ") + c.name;
        editor.openDialog(setup(id, c.style, c.kind, c.focus));
        // Some element must be reported even in the case with nothing focused, because it is
        // compared with the new field and again with the focus after the sheet closes.
        auto before = focused();
        ASSERT_TRUE(before);

        key("g", commandShift);
        auto field = focused();
        ASSERT_TRUE(field);
        EXPECT_NE(*field, *before);
        EXPECT_EQ(text(*field, "AXRole"), "AXTextField");
        EXPECT_EQ(text(*field, "AXValue"), "");

        // Writes the value through accessibility instead of typing it. The field keeps the tilde
        // as written, and the path is resolved only when Return is handled.
        ASSERT_EQ(ax().setAttribute(*field, "AXValue", std::string("~/Documents/Projects")), AXError::success);
        EXPECT_EQ(text(*field, "AXValue"), "~/Documents/Projects");
        key("return");
        // The key press has already run the world until idle, so an unchanged target here shows
        // that the move waits for the clock.
        EXPECT_EQ(editor.target(id), FolderOrPlace(home)) << "the dialog takes a moment to move";

        world.advance(Editor::navigationDelay);
        EXPECT_EQ(editor.target(id), FolderOrPlace(home + "/Documents/Projects"));
        EXPECT_EQ(editor.whereText(id), "Projects");
        // No text at all means there is no sheet; an open sheet with an empty field would give "".
        EXPECT_FALSE(editor.goToText(id)) << "the sheet closed";
        EXPECT_EQ(focused(), before) << "focus went back where it was";
        editor.close(id);
    }
}

TEST_F(DialogsTest, SlashOpensTheFieldOnlyFromTheFileList)
{
    editor.openDialog(setup("list", DialogSetup::Style::sheet, DialogSetup::Kind::save, DialogSetup::Focus::list));
    type("/");
    // The slash that opens the field also becomes its first character, so the text typed next
    // completes "/Users/alex/Documents".
    EXPECT_EQ(editor.goToText("list"), "/");
    type("Users/alex/Documents");
    key("return");
    world.advance(Editor::navigationDelay);
    EXPECT_EQ(editor.target("list"), FolderOrPlace(home + "/Documents"));

    // In the file name field "/" is just a character.
    editor.openDialog(setup("name", DialogSetup::Style::window, DialogSetup::Kind::save, DialogSetup::Focus::text));
    type("/");
    EXPECT_FALSE(editor.goToText("name"));
    // The field already held "Untitled", and the slash was added to its end.
    EXPECT_EQ(editor.fileNameText("name"), "Untitled/");
}

TEST_F(DialogsTest, GoToFolderTakesFilesToTheirFolderAndRefusesUnknownPaths)
{
    editor.openDialog(setup("d", DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list));
    auto before = focused();

    key("g", commandShift);
    type("/Nowhere/at all");
    key("return");
    // Lets time pass before checking that nothing moved, since the target would still be unchanged
    // right after Return even for a valid path.
    world.advance(seconds(1));
    EXPECT_EQ(editor.target("d"), FolderOrPlace(home));
    EXPECT_EQ(editor.goToError("d"), std::string(Editor::goToErrorText));
    EXPECT_TRUE(editor.goToText("d")) << "the sheet stays open";

    key("escape");
    EXPECT_FALSE(editor.goToText("d"));
    EXPECT_EQ(focused(), before);

    // A relative path is taken inside the folder shown; a file stands for its folder.
    key("g", commandShift);
    type("Documents/report.txt");
    key("return");
    world.advance(Editor::navigationDelay);
    EXPECT_EQ(editor.target("d"), FolderOrPlace(home + "/Documents"));
}

TEST_F(DialogsTest, ASheetAndADialogWindowShowTheirFolderAsTheProgramReadsIt)
{
    struct Case {
        const char* name;
        DialogSetup::Style style;
        DialogSetup::Kind kind;
        bool hasIdentifier;
        const char* role;
        // Null stands for an attribute the dialog should not report. It is turned into an empty
        // optional before the comparison, as a string cannot be built from a null pointer.
        const char* subrole;
        std::optional<std::string> identifier;
    };
    const Case cases[] = {
        {"open sheet", DialogSetup::Style::sheet, DialogSetup::Kind::open, true, "AXSheet", nullptr, "open-panel"},
        {"save window", DialogSetup::Style::window, DialogSetup::Kind::save, true, "AXWindow", "AXDialog",
            "save-panel"},
        {"unmarked sheet", DialogSetup::Style::sheet, DialogSetup::Kind::save, false, "AXSheet", nullptr, std::nullopt},
        {"unmarked standard window", DialogSetup::Style::standardWindow, DialogSetup::Kind::open, false, "AXWindow",
            "AXStandardWindow", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialogSetup = setup(c.name, c.style, c.kind, DialogSetup::Focus::list);
        dialogSetup.target = home + "/Documents";
        dialogSetup.hasIdentifier = c.hasIdentifier;
        editor.openDialog(dialogSetup);

        // A click on the first item walks up to the dialog.
        auto browser = findBy(ax().systemWide(), "AXDescription", "list view");
        // The point lies inside dialogFrame, so the search starts from whatever the dialog shows
        // there; moving the frame means moving the point.
        auto hit = ax().elementAtPosition(ax().systemWide(), 500, 300);
        ASSERT_TRUE(hit);
        auto element = *hit.value;
        // Climbs through AXParent until the expected role appears. If an element has no parent to
        // give, the assertion ends the test, so a wrong role cannot cause an endless climb.
        while (text(element, "AXRole") != c.role) {
            auto parent = ax().copyAttribute(element, "AXParent");
            ASSERT_TRUE(parent);
            element = *axElement(*parent.value);
        }
        EXPECT_EQ(text(element, "AXSubrole"), c.subrole ? std::optional<std::string>(c.subrole) : std::nullopt);
        EXPECT_EQ(text(element, "AXIdentifier"), c.identifier);

        auto popup = findBy(element, "AXIdentifier", "where popup");
        ASSERT_TRUE(popup);
        EXPECT_EQ(text(*popup, "AXRole"), "AXPopUpButton");
        EXPECT_EQ(text(*popup, "AXValue"), "Documents");

        auto list = findBy(element, "AXDescription", "list view");
        ASSERT_TRUE(list);
        std::vector<std::string> urls;
        // An item whose URL cannot be converted appears as "?", so it fails the list comparison
        // instead of vanishing from it. The folder's URL ends in a slash and the file's does not.
        for (const auto& item : children(*list))
            urls.push_back(axURL(*ax().copyAttribute(item, "AXURL").value).value_or("?"));
        EXPECT_EQ(urls,
            (std::vector<std::string>{
                "file:///Users/alex/Documents/Projects/", "file:///Users/alex/Documents/report.txt"}));

        auto sidebar = findBy(element, "AXDescription", "sidebar");
        ASSERT_TRUE(sidebar);
        EXPECT_EQ(text(*sidebar, "AXRole"), "AXOutline");
        EXPECT_TRUE(findBy(*sidebar, "AXIdentifier", "xSidebarHeader"));
        EXPECT_TRUE(editor.close(c.name));
        // For the two window styles the lookup gives null after closing. For a sheet a window is
        // still found under the same id, because only the sheet goes away.
        EXPECT_EQ(world.windows().window(c.name) == nullptr, c.style != DialogSetup::Style::sheet)
            << "closes its own window";
    }
}

TEST_F(DialogsTest, ABigFolderMakesOnlyTheRowsLookedAt)
{
    makeFolder("/Big");
    for (int i = 0; i < 3000; ++i)
        makeFile("/Big/file " + std::to_string(i));
    auto& dialog = editor.openDialog({.id = "big", .frame = dialogFrame, .target = std::string("/Big")});
    auto list = findBy(dialog.handle(), "AXDescription", "list view");
    ASSERT_TRUE(list);
    // Asking for the count must not make the rows; the row check at the end would catch it if it
    // did.
    EXPECT_EQ(*ax().attributeCount(*list, "AXChildren").value, 3000u);
    auto first = ax().copyAttributeValues(*list, "AXChildren", 0, 60);
    ASSERT_TRUE(first);
    // "%200" is an encoded space followed by the 0 of "file 0".
    EXPECT_EQ(axURL(*ax().copyAttribute(first.value->front(), "AXURL").value), "file:///Big/file%200");
    // The node is inspected directly instead of through the accessibility port, so the world's
    // lock is taken first and held for the check.
    auto guard = world.lock();
    EXPECT_LE(ElementNode::from(*list)->madeRowCount(), 60u);
}

TEST_F(DialogsTest, GoShortcutsTakeTheDialogToPlacesAndHomeFolders)
{
    struct Case {
        const char* key;
        FolderOrPlace expected;
        const char* where;
    };
    const Case cases[] = {
        {"k", Location::network(), "Network"},
        {"f", Location::recents(), "Recents"},
        {"s", Location::shared(), "Shared"},
        {"c", Location::computer(), "Alex\u2019s iMac"},
        {"o", home + "/Documents", "Documents"},
        {"h", home, "alex"},
    };
    editor.openDialog(setup("d", DialogSetup::Style::sheet, DialogSetup::Kind::open, DialogSetup::Focus::list));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Starts each case from a folder that no row expects, so a shortcut that did nothing
        // cannot pass on the result of the previous one.
        editor.moveTo("d", std::string("/Applications"));
        key(c.key, commandShift);
        world.advance(Editor::navigationDelay);
        EXPECT_EQ(editor.target("d"), c.expected);
        EXPECT_EQ(editor.whereText("d"), c.where);
    }

    // Dialogs have no AirDrop, and a plain letter is no shortcut.
    key("r", commandShift);
    key("k");
    world.advance(seconds(1));
    // Home is where the last row, "h", left the dialog; reordering the table changes what must be
    // expected here.
    EXPECT_EQ(editor.target("d"), FolderOrPlace(home));
}

TEST_F(DialogsTest, SelectingASidebarRowMovesTheDialogButAHeaderCannotBeSelected)
{
    world.finderSidebar().setItems(FinderList::favoriteItems, {"file:///Users/alex/Documents/", std::nullopt});
    auto dialogSetup = setup("d", DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list);
    dialogSetup.target = Location::server("nas");
    auto& dialog = editor.openDialog(dialogSetup);
    EXPECT_EQ(editor.whereText("d"), "nas");
    auto sidebar = findBy(dialog.handle(), "AXDescription", "sidebar");
    ASSERT_TRUE(sidebar);
    // Searches the sidebar afresh on each call, so a row is taken from the current list. The title
    // may sit on the row or on an element inside it.
    auto rowTitled = [&](const std::string& title) -> std::optional<AXElement> {
        for (const auto& row : children(*sidebar))
            if (findBy(row, "AXValue", title))
                return row;
        return std::nullopt;
    };
    ASSERT_TRUE(rowTitled("nas")) << "a server shown gets its row under Locations";

    auto documents = rowTitled("Documents");
    ASSERT_TRUE(documents);
    // A row can be selected in two ways: by giving the outline its list of selected rows, as here,
    // or by setting AXSelected on the row itself, as below.
    ASSERT_EQ(ax().setAttribute(*sidebar, "AXSelectedRows", AXElementList{*documents}), AXError::success);
    world.advance(Editor::navigationDelay);
    EXPECT_EQ(editor.target("d"), FolderOrPlace(home + "/Documents"));

    ASSERT_EQ(ax().setAttribute(*rowTitled("Network"), "AXSelected", true), AXError::success);
    world.advance(Editor::navigationDelay);
    EXPECT_EQ(editor.target("d"), FolderOrPlace(Location::network()));

    EXPECT_NE(ax().setAttribute(*rowTitled("Favorites"), "AXSelected", true), AXError::success);
    // Gives a wrongly accepted selection time to take effect; the dialog must still show Network
    // from the step before.
    world.advance(seconds(1));
    EXPECT_EQ(editor.target("d"), FolderOrPlace(Location::network()));
}

// Adds a Maya application to the same world and folders. The base part is built first, so world is
// ready when maya is initialised from it.
class MayaDialogTest : public DialogsTest {
protected:
    std::optional<AXElement> childEndingWith(const AXElement& window, const std::string& suffix)
    {
        // Looks at direct children only and compares the end of the identifier, so whatever
        // precedes the widget name does not matter.
        for (const auto& child : children(window))
            if (auto id = text(child, "AXIdentifier"); id && id->ends_with(suffix))
                return child;
        return std::nullopt;
    }

    Maya maya{world};
};

TEST_F(MayaDialogTest, ReturnInLookInOrFileNameMovesToAFolderOnly)
{
    auto& window = maya.openDialog({.id = "m", .frame = dialogFrame, .path = home, .fileName = "scene.ma"});
    EXPECT_TRUE(world.apps().app(world.apps().frontmostPid())->bundleIdentifier->starts_with("com.autodesk.Maya"));
    auto combo = childEndingWith(window.handle(), "QFileDialog.lookInCombo");
    auto name = childEndingWith(window.handle(), "QFileDialog.fileNameEdit");
    ASSERT_TRUE(combo && name);
    // Uses at() so that a combo without children throws and fails the test instead of reading past
    // the end.
    auto lookIn = children(*combo).at(0);
    EXPECT_EQ(text(lookIn, "AXRole"), "AXTextField");
    EXPECT_EQ(text(lookIn, "AXValue"), home);

    // Focus comes before Return because the key press names no field. The wait is part of the
    // step, so the checks after each call see the finished move.
    auto enter = [&](const AXElement& field, const std::string& value) {
        ax().setAttribute(field, "AXFocused", true);
        ax().setAttribute(field, "AXValue", value);
        key("return");
        world.advance(Maya::navigationDelay);
    };

    enter(lookIn, home + "/Documents/");
    EXPECT_EQ(maya.target("m"), home + "/Documents");
    EXPECT_EQ(maya.lookInText("m"), home + "/Documents");

    // The target is Documents before and after, so it is the restored Look in text that shows the
    // file path was not kept.
    enter(lookIn, home + "/Documents/report.txt");
    EXPECT_EQ(maya.target("m"), home + "/Documents");
    EXPECT_EQ(maya.lookInText("m"), home + "/Documents") << "Look in shows the folder again";

    // The name is resolved inside the folder shown, so "Projects" leads to Documents/Projects. A
    // successful move empties the field, while the unknown path below stays in it.
    enter(*name, "Projects");
    EXPECT_EQ(maya.target("m"), home + "/Documents/Projects");
    EXPECT_EQ(maya.lookInText("m"), home + "/Documents/Projects");
    EXPECT_EQ(maya.fileNameText("m"), "");

    enter(*name, "/Nowhere");
    EXPECT_EQ(maya.target("m"), home + "/Documents/Projects");
    EXPECT_EQ(maya.fileNameText("m"), "/Nowhere");
}

TEST_F(MayaDialogTest, WithoutLookInTheComboHasNoTextField)
{
    auto& window = maya.openDialog({.id = "m", .frame = dialogFrame, .path = home, .hasLookIn = false});
    auto combo = childEndingWith(window.handle(), "QFileDialog.lookInCombo");
    ASSERT_TRUE(combo);
    // The combo itself is still found, so its presence alone does not promise a text field.
    EXPECT_TRUE(children(*combo).empty());
    EXPECT_FALSE(maya.lookInText("m"));
}

TEST_F(DialogsTest, TheScreenshotToolIsListedByItsOwnerWhileOn)
{
    Browser browser(world);
    browser.openWindow({.id = "web", .frame = {100, 100, 800, 600}, .title = "News"});
    world.apps().activate(*world.apps().pidOf(Browser::bundleId));
    ScreenshotTool tool(world);
    auto owners = [&] {
        std::vector<std::string> names;
        auto list = world.displays().onScreenWindows();
        for (const auto& info : list.value())
            names.push_back(info.ownerName.value_or("?"));
        return names;
    };
    auto listsTool = [&] {
        auto names = owners();
        return std::find(names.begin(), names.end(), "screencaptureui") != names.end();
    };
    EXPECT_FALSE(listsTool());
    tool.setOn(true);
    EXPECT_TRUE(listsTool());
    // Turning the tool on adds its window to the list but leaves the browser frontmost, so the
    // frontmost application does not reveal the tool.
    EXPECT_EQ(world.apps().app(world.apps().frontmostPid())->bundleIdentifier, std::string(Browser::bundleId));

    // Clicks away from its toolbar still reach the window under them.
    world.events().mouseDown(mouseButton::left, {400, 300});
    world.events().mouseUp(mouseButton::left, {400, 300});
    world.runUntilIdle();
    // Two deliveries are the press and the release.
    EXPECT_EQ(world.events().takeDeliveries("web").size(), 2u);

    tool.setOn(false);
    EXPECT_FALSE(listsTool());
}

} // namespace
} // namespace quarrow::sim
