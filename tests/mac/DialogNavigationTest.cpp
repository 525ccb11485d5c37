/*
 * Drives navigation of Open and Save dialogs, and of the sidebar shared with Finder windows, in a
 * simulated desktop. A test opens a dialog, often puts another application in front, calls goTo()
 * and then compares three things: where the window ended up, which keys each window received, and
 * the exact log lines. Folders go through the Go-to field, some places through a Go shortcut, and
 * servers and tags through the sidebar. Several tests make elements refuse attribute writes, to
 * show that a path is not typed into the wrong window and that failures are logged.
 */
#include "mac/DialogNavigation.h"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mac/MacNavigationFixture.h"

namespace quarrow::test {
namespace {

using sim::DialogSetup;
using sim::FolderOrPlace;
using sim::Location;

constexpr Rect dialogFrame{200, 150, 700, 450};

/// A home with Documents/Projects; dialogs of the editor open on the home folder.
class DialogNavigationTest : public MacNavigationFixture {
protected:
    DialogNavigationTest() { makeFolder(home + "/Documents/Projects"); }

    // An empty path in `shown`, which is also the default, stands for the home folder. The result
    // carries both the dialog's element and the editor's process id; tests clear the id when the
    // process should be unknown.
    Detection::Result openDialog(std::string id, DialogSetup::Style style, DialogSetup::Kind kind,
        DialogSetup::Focus focus, FolderOrPlace shown = {})
    {
        if (std::holds_alternative<std::string>(shown) && std::get<std::string>(shown).empty())
            shown = home;
        auto& element = editor.openDialog(
            {.id = id, .frame = dialogFrame, .kind = kind, .style = style, .target = shown, .focus = focus});
        auto guard = world.lock();
        return target(ClickContext::fileDialog, element.handle(), *world.apps().pidOf("com.apple.TextEdit"));
    }

    /// Makes every element of a window with `role` answer `error` to writes of `attribute`.
    void refuse(std::string_view id, const std::string& role, const std::string& attribute, AXError error)
    {
        // The hook is installed on the elements that exist at this moment, so the window must be
        // open and its sidebar built before the call. Other attributes return nullopt and keep
        // their normal handling.
        auto guard = world.lock();
        std::function<void(sim::ElementNode&)> visit = [&](sim::ElementNode& node) {
            if (node.role() == role)
                node.onSetAttribute = [attribute, error](sim::ElementNode&, const std::string& name,
                                          const AXValue&) -> std::optional<AXError> {
                    return name == attribute ? std::optional(error) : std::nullopt;
                };
            for (std::size_t i = 0; i < node.childCount(); ++i)
                visit(*node.childAt(i));
        };
        visit(*world.windows().window(id));
    }

    /// An application of its own, frontmost, without windows: nothing has focus.
    std::int32_t launchBareApp()
    {
        auto pid = world.apps().launchApp({"com.example.tool", "Tool", std::nullopt});
        world.apps().activate(pid);
        return pid;
    }

    /** Makes ⌘⇧G in the application open a window with a focused text field. A field that `echoes` stores what is
        written to it; otherwise writes succeed and change nothing. The paths confirmed with Return are kept. */
    void answerCommandShiftG(std::int32_t pid, bool echoes, std::shared_ptr<std::vector<std::string>> confirmed)
    {
        // The handler looks at the key code alone and ignores modifiers; that the shortcut really
        // was ⌘⇧G is checked by the test through keysTo().
        auto guard = world.lock();
        world.apps().appElement(pid)->onKey
            = [this, pid, echoes, confirmed](sim::ElementNode&, const InputEvent& event) {
                  if (event.type != EventType::keyDown || event.keyCode != keyCode::g)
                      return false;
                  auto& window = world.windows().addWindow(
                      {.id = "go", .pid = pid, .frame = {300, 300, 300, 80}, .title = "Go"});
                  auto& field = window.addChild("AXTextField", {310, 320, 280, 24});
                  // The starting text shows whether a write took effect: a field that swallows
                  // writes still holds "~" when Return arrives.
                  field.setValue(std::string("~"));
                  // Answering success here ends the write without storing the value, so the caller
                  // sees no error and can notice the difference only by reading the field back.
                  if (!echoes)
                      field.onSetAttribute
                          = [](sim::ElementNode&, const std::string& name, const AXValue&) -> std::optional<AXError> {
                          return name == "AXValue" ? std::optional(AXError::success) : std::nullopt;
                      };
                  // Key down and key up of Return are both taken as handled, but the text is
                  // recorded on key down alone, so one press gives one entry.
                  field.onKey = [confirmed](sim::ElementNode& node, const InputEvent& key) {
                      if (key.type == EventType::keyDown && key.keyCode == keyCode::returnKey)
                          confirmed->push_back(node.text("AXValue").value_or("?"));
                      return key.keyCode == keyCode::returnKey;
                  };
                  // Focus moves into the new field, as it would in a real Go-to window; the
                  // navigator's search for the field depends on it.
                  world.windows().focus(field);
                  return true;
              };
    }
};

// The key that opens the field depends on what has focus. A slash works from a file list, but in a
// text input it would become part of the text, so there the shortcut is used. Return then confirms
// the path in every case.
TEST_F(DialogNavigationTest, TheGoToFieldOpensWithSlashFromAFileListElseCommandShiftG)
{
    struct Case {
        const char* name;
        DialogSetup::Style style;
        DialogSetup::Kind kind;
        DialogSetup::Focus focus;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"sheet, file list focused", DialogSetup::Style::sheet, DialogSetup::Kind::open, DialogSetup::Focus::list,
            {"/", "return"}},
        {"window, file list focused", DialogSetup::Style::window, DialogSetup::Kind::save, DialogSetup::Focus::list,
            {"/", "return"}},
        // The file name field already is a text input: only a different one is the Go-to field.
        {"save sheet typing a file name", DialogSetup::Style::sheet, DialogSetup::Kind::save, DialogSetup::Focus::text,
            {"cmd-shift-g", "return"}},
        {"standard window, nothing in it focused", DialogSetup::Style::standardWindow, DialogSetup::Kind::open,
            DialogSetup::Focus::none, {"cmd-shift-g", "return"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        auto dialog = openDialog(c.name, c.style, c.kind, c.focus);
        // Another application is in front when the pick happens.
        world.apps().activate(world.apps().finderPid());

        auto took = goTo(home + "/Documents/Projects", dialog);
        EXPECT_EQ(editor.target(c.name), FolderOrPlace(home + "/Documents/Projects"));
        // The whole sequence is compared, so an extra attempt with the other key would fail too.
        // For the save sheet typing a name it is ⌘⇧G and Return, with no slash.
        EXPECT_EQ(keysTo(c.name), c.keys);
        // An unchanged name shows that neither the slash nor the path ended up in the file name
        // field.
        if (c.kind == DialogSetup::Kind::save) {
            EXPECT_EQ(editor.fileNameText(c.name), "Untitled");
        }
        auto all = lines();
        ASSERT_EQ(all.size(), 2u);
        // The pattern requires a time that starts with "0.", so the field has to be found in less
        // than a second.
        EXPECT_TRUE(
            std::regex_match(all[0], std::regex("Go-to field: AXTextField.* pid [0-9]+ after 0\\.[0-9]+ seconds")))
            << all[0];
        EXPECT_TRUE(all[1].starts_with("Dialog → " + home + "/Documents/Projects in ")) << all[1];
        EXPECT_LT(took, seconds(1));
        editor.close(c.name);
    }
}

// The target has a process but no window, and nothing has focus beforehand, so there is no earlier
// text input to tell the new field from. Writing the path is followed by reading it back; without
// an echo the navigator waits, logs that, and presses Return all the same.
TEST_F(DialogNavigationTest, WithNothingFocusedAnyTextInputIsTheFieldAndAFieldThatDoesNotEchoStillGetsReturn)
{
    for (bool echoes : {true, false}) {
        SCOPED_TRACE(echoes ? "echoes" : "does not echo");
        log->clear();
        auto pid = launchBareApp();
        auto confirmed = std::make_shared<std::vector<std::string>>();
        answerCommandShiftG(pid, echoes, confirmed);

        auto took = goTo(home + "/Documents", target(ClickContext::fileDialog, std::nullopt, pid));
        // The shortcut reaches the application itself because it has no window yet, while Return
        // goes to the window that the shortcut opened.
        EXPECT_EQ(keysTo("com.example.tool"), std::vector<std::string>{"cmd-shift-g"});
        EXPECT_EQ(keysTo("go"), std::vector<std::string>{"return"});
        // The field that stores nothing confirms its initial "~", which proves that Return was
        // sent without the path being there.
        EXPECT_EQ(*confirmed, std::vector<std::string>{echoes ? home + "/Documents" : "~"});
        auto all = lines();
        if (echoes) {
            // With an echo there are two lines, the field found and the arrival; without one, the
            // warning comes between them and at least half a second is spent waiting.
            ASSERT_EQ(all.size(), 2u);
            EXPECT_LT(took, seconds(0.1));
        } else {
            ASSERT_EQ(all.size(), 3u);
            EXPECT_EQ(all[1], "Go-to field didn't echo the path back; pressing Return anyway");
            EXPECT_GE(took, seconds(0.5));
        }
        EXPECT_TRUE(all.back().starts_with("Dialog → " + home + "/Documents in ")) << all.back();
        // The next pass launches the same bundle and opens a window with the same id, so this one
        // has to be gone first.
        world.apps().quitApp(pid);
    }
}

// The focused button is no file list, so the shortcut is tried and no slash. The field never
// comes, so no Return follows either: the key list holds the shortcut alone.
TEST_F(DialogNavigationTest, AFieldThatNeverAppearsEndsWithTheDiagnosisAfterOneAndAHalfSeconds)
{
    // A window whose button has focus and which ignores every key.
    auto pid = world.apps().launchApp({"com.example.tool", "Tool", std::nullopt});
    {
        auto guard = world.lock();
        auto& window = world.windows().addWindow({.id = "plain", .pid = pid, .frame = dialogFrame, .title = "Plain"});
        auto& button = window.addChild("AXButton", {220, 170, 80, 24});
        button.setIdentifier("ok");
        button.setDescription("OK");
        button.setSettable("AXFocused");
        world.windows().focus(button);
    }
    // Finder is put in front first, so the "frontmost: com.example.tool" expected in the log also
    // proves that the dialog's application was brought forward.
    world.apps().activate(world.apps().finderPid());
    auto took = goTo(home + "/Documents", windowTarget(ClickContext::fileDialog, "plain"));
    EXPECT_GE(took, seconds(1.5));
    EXPECT_LT(took, seconds(1.6));
    EXPECT_EQ(keysTo("plain"), std::vector<std::string>{"cmd-shift-g"});
    // The diagnosis describes the focused element before the keys and at the end, says whether
    // they are the same, and names the frontmost application. Here the button kept focus, so both
    // descriptions match and "same" is true.
    auto expected = "Go-to-folder field didn't appear after ⌘⇧G or / | before: AXButton #ok 'OK' pid "
        + std::to_string(pid) + " | now: AXButton #ok 'OK' pid " + std::to_string(pid)
        + " | same: true | frontmost: com.example.tool";
    EXPECT_EQ(lines(), std::vector<std::string>{expected});
}

TEST_F(DialogNavigationTest, AnApplicationThatStaysBehindIsLoggedAndTheKeysArePostedAnyway)
{
    auto dialog = openDialog("d", DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list);
    world.apps().activate(world.apps().finderPid());
    {
        auto guard = world.lock();
        // Refusing this one attribute keeps the editor behind Finder, while its other attributes
        // behave as usual.
        world.apps().appElement(dialog.pid)->onSetAttribute
            = [](sim::ElementNode&, const std::string& name, const AXValue&) -> std::optional<AXError> {
            return name == "AXFrontmost" ? std::optional(AXError::cannotComplete) : std::nullopt;
        };
    }
    auto took = goTo(home + "/Documents", dialog);
    // The navigator waits for the application to come forward for at least half a second before it
    // goes on.
    EXPECT_GE(took, seconds(0.5));
    auto all = lines();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0], "Dialog's app didn't come to the front in time");
    EXPECT_EQ(editor.target("d"), FolderOrPlace(home)) << "the keys went to Finder";
}

// Both sheets belong to one process, so checking the frontmost application cannot tell them apart.
// The clicked sheet has to be raised itself, or the keys would go to "b", which was opened last.
TEST_F(DialogNavigationTest, TheClickedSheetIsRaisedEvenWhenItsApplicationIsInFront)
{
    // Two documents with a sheet each; the later one is the key window of the frontmost editor.
    auto clicked = openDialog("a", DialogSetup::Style::sheet, DialogSetup::Kind::open, DialogSetup::Focus::list);
    openDialog("b", DialogSetup::Style::sheet, DialogSetup::Kind::open, DialogSetup::Focus::list);
    ASSERT_EQ(world.apps().frontmostPid(), clicked.pid);

    goTo(home + "/Documents/Projects", clicked);
    EXPECT_EQ(editor.target("a"), FolderOrPlace(home + "/Documents/Projects"));
    EXPECT_EQ(editor.target("b"), FolderOrPlace(home)) << "the keys went to the other sheet";
    EXPECT_TRUE(keysTo("b").empty());
}

// With the dialog's process known, a text field that belongs to another process must not be
// accepted, even if it appears right after the keys were posted.
TEST_F(DialogNavigationTest, FindersOwnGoToFieldNeverTakesTheDialogsPath)
{
    // The editor refuses to come to the front; Finder, in front with a window, opens its own Go-to field.
    finder.addWindow({"w", {100, 100, 800, 500}, home, sim::FinderView::list, true});
    auto dialog = openDialog("d", DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list);
    finder.activate();
    {
        auto guard = world.lock();
        world.apps().appElement(dialog.pid)->onSetAttribute
            = [](sim::ElementNode&, const std::string& name, const AXValue&) -> std::optional<AXError> {
            return name == "AXFrontmost" ? std::optional(AXError::cannotComplete) : std::nullopt;
        };
    }
    goTo(home + "/Documents/Projects", dialog);
    EXPECT_EQ(finder.target("w"), sim::FinderTarget(home)) << "Finder's window took the path";
    EXPECT_EQ(editor.target("d"), FolderOrPlace(home));
    // Finder's field does not count as the dialog's, so the log ends with the field not having
    // appeared, and Finder is named as the frontmost application.
    auto all = lines();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], "Dialog's app didn't come to the front in time");
    EXPECT_TRUE(all[1].starts_with("Go-to-folder field didn't appear after ⌘⇧G or / | before: ")) << all[1];
    EXPECT_TRUE(all[1].ends_with("frontmost: com.apple.finder")) << all[1];
}

// Process id 0 means unknown. The field then has to be matched by window: one inside the dialog's
// window is used, and one found elsewhere is reported and left without the path.
TEST_F(DialogNavigationTest, WithoutTheDialogsProcessOnlyAFieldInsideItsWindowTakesThePath)
{
    // The dialog's process is unknown, so nothing brings its application forward: keys go to the frontmost one.
    finder.addWindow({"w", {100, 100, 800, 500}, home, sim::FinderView::list, true});
    struct Case {
        const char* name;
        bool isFinderInFront;
        bool reachesDialog;
    };
    const Case cases[] = {
        {"the dialog's application in front: its own field", false, true},
        {"Finder in front: its Go-to field is another window's", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        auto dialog = openDialog(c.name, DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list);
        // The window element stays in the target, and it is now the one thing that identifies the
        // dialog.
        dialog.pid = 0;
        if (c.isFinderInFront)
            finder.activate();

        goTo(home + "/Documents/Projects", dialog);
        EXPECT_EQ(finder.target("w"), sim::FinderTarget(home)) << "Finder's window took the path";
        EXPECT_EQ(editor.target(c.name), FolderOrPlace(c.reachesDialog ? home + "/Documents/Projects" : home));
        auto all = lines();
        ASSERT_FALSE(all.empty());
        // In the Finder case a field does appear, so the message differs from the one for a field
        // that never came: it says the field is in the wrong window.
        if (c.reachesDialog)
            EXPECT_TRUE(all.back().starts_with("Dialog → ")) << all.back();
        else
            EXPECT_TRUE(all.back().starts_with("Go-to field isn't in the dialog's window; not navigating | field: "
                                               "AXTextField"))
                << all.back();
        editor.close(c.name);
    }

    log->clear();
    // Takes the keys left over from the Finder case, so that the check after the next goTo() sees
    // new ones alone.
    keysTo("w");
    // With neither a process nor a window there is nothing to check a field against, so navigation
    // stops before any key is posted.
    goTo(home + "/Documents", target(ClickContext::fileDialog, std::nullopt, 0));
    EXPECT_TRUE(keysTo("w").empty()) << "no key is typed without the dialog's window";
    EXPECT_EQ(finder.target("w"), sim::FinderTarget(home));
    EXPECT_EQ(
        lines(), std::vector<std::string>{"Neither the dialog's application nor its window is known; not navigating"});
}

// These places have no path to type, so one Go shortcut replaces the field and no Return follows.
// AirDrop has no such shortcut in a dialog, and a dialog already showing the place is left alone;
// in both cases no key is sent and one line says why.
TEST_F(DialogNavigationTest, PlacesWithoutANameUseTheGoShortcutOnlyWhereOneExists)
{
    // An empty path stands for the home folder, both in `shown`, where openDialog() replaces it,
    // and in `after`, where the loop does.
    struct Case {
        const char* name;
        FolderOrPlace shown;
        Place picked;
        std::vector<std::string> keys;
        FolderOrPlace after;
        const char* line;
    };
    const Case cases[] = {
        {"network", std::string(), Place::network(), {"cmd-shift-k"}, Location::network(),
            "Went to Network with its Go shortcut"},
        {"recents", std::string(), Place::recents(), {"cmd-shift-f"}, Location::recents(),
            "Went to Recents with its Go shortcut"},
        {"computer", std::string(), Place::computer(), {"cmd-shift-c"}, Location::computer(),
            "Went to Alex\u2019s iMac with its Go shortcut"},
        {"AirDrop", std::string(), Place::airDrop(), {}, std::string(), "Open/Save dialogs have no AirDrop"},
        {"already there", Location::network(), Place::network(), {}, Location::network(),
            "Dialog already shows that place; not navigating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        auto dialog
            = openDialog(c.name, DialogSetup::Style::sheet, DialogSetup::Kind::open, DialogSetup::Focus::list, c.shown);
        world.apps().activate(world.apps().finderPid());
        goTo(c.picked, dialog);
        auto after = c.after;
        if (std::holds_alternative<std::string>(after) && std::get<std::string>(after).empty())
            after = home;
        EXPECT_EQ(editor.target(c.name), after);
        EXPECT_EQ(keysTo(c.name), c.keys);
        EXPECT_EQ(lines(), std::vector<std::string>{c.line});
        editor.close(c.name);
    }
}

// Servers and tags are found by their name in the sidebar and selected there without any key.
// Headers must be passed over, since a header can carry the same text as the item wanted.
TEST_F(DialogNavigationTest, ServersAndTagsAreSelectedInTheSidebarButNeverAHeader)
{
    // The "Office" header stands above the server "Office" in the Locations section, so taking the
    // first row with a matching text would select a row that leads nowhere.
    editor.setSidebar({
        {"Favorites", {{"Documents", home + "/Documents"}}},
        // A header whose text is the name picked comes first.
        {"Office", {}},
        {"Locations", {{"Office", Location::server("Office")}}},
        {"Tags", {{"Red", Location::tag("Red")}}},
    });
    struct Case {
        Place picked;
        FolderOrPlace after;
        const char* line;
    };
    // The last row differs from the server's name in its first letter's case alone, so it shows
    // that names are compared exactly. A name that isn't found leaves the dialog on the home
    // folder.
    const Case cases[] = {
        {Place::server("Office"), Location::server("Office"), "Went to Office through the sidebar"},
        {Place::tag("Red"), Location::tag("Red"), "Went to Red through the sidebar"},
        {Place::tag("Blue"), std::string(), "Blue isn't in this window's sidebar"},
        {Place::server("office"), std::string(), "office isn't in this window's sidebar"},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto id = "d" + std::to_string(n++);
        SCOPED_TRACE(id);
        log->clear();
        auto dialog = openDialog(id, DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list);
        goTo(c.picked, dialog);
        auto after = c.after;
        if (std::holds_alternative<std::string>(after) && std::get<std::string>(after).empty())
            after = home;
        EXPECT_EQ(editor.target(id), after);
        EXPECT_TRUE(keysTo(id).empty()) << "no keystroke";
        EXPECT_EQ(lines(), std::vector<std::string>{c.line});
        editor.close(id);
    }

    // Without a window there is no sidebar.
    log->clear();
    // Unlike a folder, a tag without a window or process gets the ordinary sidebar message, as
    // there is no row to find.
    goTo(Place::tag("Red"), target(ClickContext::fileDialog, std::nullopt, 0));
    EXPECT_EQ(lines(), std::vector<std::string>{"Red isn't in this window's sidebar"});
}

// A row that accepts the selection is not proof of arrival: the window has to show the place too.
// Both windows here highlight the row and stay on the home folder, so each navigation ends with a
// line saying so.
TEST_F(DialogNavigationTest, ASidebarRowThatOnlyHighlightsIsLoggedAsNotReached)
{
    finder.setFavoriteTags({"Red"});
    finder.addWindow({"w", {100, 100, 800, 500}, home, sim::FinderView::list, true});
    auto dialog = openDialog("d", DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list);
    finder.setSidebarHighlightsOnly(true);
    editor.setSidebarHighlightsOnly();

    auto took = goTo(Place::tag("Red"), windowTarget(ClickContext::fileManagerWindow, "w"));
    // The failure is declared after the whole arrival wait has passed, which gives a slow window
    // time to change.
    EXPECT_GE(took, DialogNavigation::sidebarArrivalWait);
    goTo(Place::tag("Red"), dialog);
    EXPECT_EQ(finder.target("w"), sim::FinderTarget(home));
    EXPECT_EQ(editor.target("d"), FolderOrPlace(home));
    EXPECT_EQ(lines(),
        (std::vector<std::string>{"Selected Red in the sidebar but the window didn't go there",
            "Selected Red in the sidebar but the window didn't go there"}));
}

// Each window accepts one way of selecting and refuses the other, so the navigator must know both:
// the outline's "AXSelectedRows" and the row's own "AXSelected". A refusal of one must not end the
// attempt while the other can still work.
TEST_F(DialogNavigationTest, FinderWindowsSelectThroughTheOutlineAndDialogsThroughTheRow)
{
    finder.setFavoriteTags({"Red"});
    finder.addWindow({"w", {100, 100, 800, 500}, home, sim::FinderView::list, true});
    auto dialog = openDialog("d", DialogSetup::Style::window, DialogSetup::Kind::open, DialogSetup::Focus::list);
    // Finder's rows refuse "AXSelected"; the dialog's outline refuses "AXSelectedRows".
    refuse("w", "AXRow", "AXSelected", AXError::attributeUnsupported);
    refuse("d", "AXOutline", "AXSelectedRows", AXError::attributeUnsupported);

    goTo(Place::tag("Red"), windowTarget(ClickContext::fileManagerWindow, "w"));
    EXPECT_EQ(finder.target("w"), sim::FinderTarget(Location::tag("Red")));
    goTo(Place::tag("Red"), dialog);
    EXPECT_EQ(editor.target("d"), FolderOrPlace(Location::tag("Red")));
    EXPECT_EQ(
        lines(), (std::vector<std::string>{"Went to Red through the sidebar", "Went to Red through the sidebar"}));

    log->clear();
    // The dialog shows Red from the step before, so it is moved back to home first; otherwise
    // there would be nothing left to navigate.
    editor.moveTo("d", home);
    // The outline's refusal from above still stands, so now both ways fail. The log carries the
    // row's error, -25204 for cannotComplete, and not the outline's attributeUnsupported.
    refuse("d", "AXRow", "AXSelected", AXError::cannotComplete);
    goTo(Place::tag("Red"), dialog);
    EXPECT_EQ(lines(), std::vector<std::string>{"Couldn't select Red in the sidebar: AXError -25204"});
}

} // namespace
} // namespace quarrow::test
