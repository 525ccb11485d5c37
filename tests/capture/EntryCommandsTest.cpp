/*
 * Builds the row, group and background menus of the favorites, runs their items and rename and
 * icon edits, and checks what the store and the panel hold afterwards. RouterFixture supplies the
 * store, panel, menus, router and simulated world that the tests share. Trees are compared as
 * one-line strings from layout(), so a single comparison covers order, nesting and missing
 * entries. The world is run until idle before a check that may depend on queued work; a check made
 * without that shows the effect is immediate.
 */
#include "capture/EntryCommands.h"

#include <string>
#include <vector>

#include "RouterFixture.h"
#include "favorites/Favorites.h"
#include "panel/IconPickerPanel.h"

namespace quarrow {
namespace {

/// The tree as ids, a group's children in brackets; ids the program made show as "+".
std::string layout(const FavoriteTree& tree)
{
    std::string text;
    // The space goes before an entry unless the text is still empty, so a group's children start
    // right after the bracket, and a group without children gives "g-work[]".
    for (const auto& entry : tree) {
        text += text.empty() ? "" : " ";
        text += entry.id().starts_with("f-") || entry.id().starts_with("g-") || entry.id().starts_with("s-")
            ? entry.id()
            : "+";
        if (const auto* group = entry.asGroup())
            text += "[" + layout(group->children) + "]";
    }
    return text;
}

/// The item reached through `path` of titles; null when there is none.
const MenuItem* itemAt(const std::vector<MenuItem>& items, const std::vector<std::string>& path, std::size_t depth = 0)
{
    // The first item with the title decides; later items of the same title are not tried. With
    // {"Add to Group", "Work"}, depth 0 enters the submenu and depth 1 returns "Work". The path
    // must not be empty, because path[0] is read at once.
    for (const auto& item : items)
        if (!item.isSeparator && item.title == path[depth])
            return depth + 1 == path.size() ? &item : itemAt(item.submenu, path, depth + 1);
    return nullptr;
}

class EntryCommandsTest : public RouterFixture {
protected:
    EntryCommands& commands() { return router.commands(); }

    std::vector<std::string> titles(const std::vector<MenuItem>& items)
    {
        std::vector<std::string> out;
        for (const auto& item : items)
            out.push_back(item.isSeparator ? "---" : item.title);
        return out;
    }

    /// Makes the clicked window's folder the target of the add item.
    void target(std::optional<std::string> folder, std::optional<Place> place = std::nullopt)
    {
        // The context is a file manager window even when folder and place are both empty, so that
        // case still counts as a click, only one with nothing to add.
        Detection::Result result;
        result.context = ClickContext::fileManagerWindow;
        result.folder = std::move(folder);
        result.place = std::move(place);
        session().showPanel(result);
    }
};

// One row of the table: the menu item found at `path` in the row menu of `entry` is run on the
// starting tree, and `after` is the layout expected then.
struct CommandCase {
    const char* name;
    const char* entry;
    std::vector<std::string> path;
    /// The entry is deleted between building the menu and choosing the item.
    bool isGone;
    // For a gone entry this is the starting layout without that entry, so anything the command
    // added or brought back would show.
    const char* after;
};

// Every case starts from the same tree, so rows can be added or reordered freely.
TEST_F(EntryCommandsTest, EachCommandEditsTheTreeAndAnEntryGoneMeanwhileChangesNothing)
{
    // Has to match the fixture's tree; each round asserts this before it builds a menu.
    const char* start = "f-docs f-projects s-1 f-airdrop g-work[f-alpha]";
    const CommandCase cases[] = {
        {"delete a folder", "f-docs", {"Delete"}, false, "f-projects s-1 f-airdrop g-work[f-alpha]"},
        {"delete a group with its children", "g-work", {"Delete"}, false, "f-docs f-projects s-1 f-airdrop"},
        {"delete a separator", "s-1", {"Delete"}, false, "f-docs f-projects f-airdrop g-work[f-alpha]"},
        {"a separator goes below a folder", "f-docs", {"Add Separator"}, false,
            "f-docs + f-projects s-1 f-airdrop g-work[f-alpha]"},
        {"and above the last entry of a list", "g-work", {"Add Separator"}, false,
            "f-docs f-projects s-1 f-airdrop + g-work[f-alpha]"},
        {"a folder into a group", "f-docs", {"Add to Group", "Work"}, false,
            "f-projects s-1 f-airdrop g-work[f-alpha f-docs]"},
        {"a separator into a group", "s-1", {"Add to Group", "Work"}, false,
            "f-docs f-projects f-airdrop g-work[f-alpha s-1]"},
        {"out of a group, after it", "f-alpha", {"Move Out of Group"}, false,
            "f-docs f-projects s-1 f-airdrop g-work[] f-alpha"},
        {"a new group in the entry's place", "f-alpha", {"Add to Group", "New Group"}, false,
            "f-docs f-projects s-1 f-airdrop g-work[+[f-alpha]]"},
        {"a group into a new group", "g-work", {"Add to Group", "New Group"}, false,
            "f-docs f-projects s-1 f-airdrop +[g-work[f-alpha]]"},
        {"gone: delete", "f-docs", {"Delete"}, true, "f-projects s-1 f-airdrop g-work[f-alpha]"},
        {"gone: separator", "f-alpha", {"Add Separator"}, true, "f-docs f-projects s-1 f-airdrop g-work[]"},
        {"gone: into a group", "f-docs", {"Add to Group", "Work"}, true, "f-projects s-1 f-airdrop g-work[f-alpha]"},
        {"gone: out of a group", "f-alpha", {"Move Out of Group"}, true, "f-docs f-projects s-1 f-airdrop g-work[]"},
        {"gone: new group", "s-1", {"Add to Group", "New Group"}, true, "f-docs f-projects f-airdrop g-work[f-alpha]"},
        {"gone: rename", "f-docs", {"Rename…"}, true, "f-projects s-1 f-airdrop g-work[f-alpha]"},
        {"gone: icon", "f-docs", {"Change Icon…"}, true, "f-projects s-1 f-airdrop g-work[f-alpha]"},
    };
    // A copy, so the edits of one case do not reach it and it can be saved again for the next.
    const auto initial = store.tree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.save(initial);
        ASSERT_EQ(layout(store.current()), start);
        openPanel();
        const auto menu = commands().rowMenu(c.entry);
        ASSERT_TRUE(menu);
        // Points into `menu`, which therefore has to live until the action has run.
        const auto* item = itemAt(menu->items, c.path);
        ASSERT_TRUE(item && item->action);
        // The removal comes after the menu is built, so the action runs for an id that the store
        // no longer has.
        if (c.isGone) {
            auto tree = store.tree();
            Favorites::remove(tree, c.entry);
            store.save(tree);
        }
        item->action();
        world.runUntilIdle();
        EXPECT_EQ(layout(store.current()), c.after);
        // Matters for the "gone: icon" case: no picker may open for an entry that is not there.
        EXPECT_FALSE(router.iconPicker().isVisible());
        session().closePanel();
    }
}

// The first item depends on the clicked folder and not on the row, so it is the same in all three
// menus. A separator has no name or icon to edit, and only an entry inside a group can move out of
// one.
TEST_F(EntryCommandsTest, TheRowMenuFollowsTheEntryAndItsPlace)
{
    openPanel();
    EXPECT_EQ(titles(commands().rowMenu("f-docs")->items),
        (std::vector<std::string>{"“Projects” Is Already Added", "---", "Rename…", "Change Icon…", "Add Separator",
            "Add to Group", "---", "Delete"}));
    EXPECT_EQ(titles(commands().rowMenu("s-1")->items),
        (std::vector<std::string>{
            "“Projects” Is Already Added", "---", "Add Separator", "Add to Group", "---", "Delete"}));
    EXPECT_EQ(titles(commands().rowMenu("f-alpha")->items),
        (std::vector<std::string>{"“Projects” Is Already Added", "---", "Rename…", "Change Icon…", "Add Separator",
            "Add to Group", "Move Out of Group", "---", "Delete"}));
    // An unknown id gives no menu at all, not an empty one.
    EXPECT_FALSE(commands().rowMenu("f-gone"));

    // The groups: never the entry's own group, itself or a group inside it; "New Group" last, after a separator
    // only when groups are listed.
    auto tree = store.tree();
    // Work now holds a new group, which holds f-alpha. That gives a nested group, listed by its
    // path as "Work › New Group".
    Favorites::wrapInNewGroup(tree, "f-alpha", "g-inner");
    store.save(tree);
    EXPECT_EQ(titles(commands().groupsMenu("f-docs")),
        (std::vector<std::string>{"Work", "Work › New Group", "---", "New Group"}));
    // Both existing groups drop out here, one being the entry itself and the other lying inside
    // it.
    EXPECT_EQ(titles(commands().groupsMenu("g-work")), std::vector<std::string>{"New Group"});
    // The entry's own group is now the inner one, so Work is offered again.
    EXPECT_EQ(titles(commands().groupsMenu("f-alpha")), (std::vector<std::string>{"Work", "---", "New Group"}));
}

TEST_F(EntryCommandsTest, TheAddItemHasFourStates)
{
    struct Case {
        const char* name;
        // False leaves the session as it is, so "no click yet" is only true while it is the first
        // row: later rows leave their target behind.
        bool hasTarget;
        std::optional<std::string> folder;
        std::optional<Place> place;
        const char* title;
        bool isEnabled;
    };
    const Case cases[] = {
        {"no click yet", false, {}, {}, "Add Current Folder", false},
        {"a window with no folder or place", true, {}, {}, "Add Current Folder", false},
        {"a folder already there", true, "file://" + home + "/Documents/", {}, "“Documents” Is Already Added", false},
        {"a place already there", true, {}, Place::airDrop(), "“AirDrop” Is Already Added", false},
        {"a new folder", true, "file://" + home + "/Music/", {}, "Add “Music”", true},
        {"a new place", true, {}, Place::network(), "Add “Network”", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hasTarget)
            target(c.folder, c.place);
        // Copied by value, because the menu is a temporary that is gone after this statement.
        const auto item = commands().backgroundMenu({}).items.at(0);
        EXPECT_EQ(item.title, c.title);
        EXPECT_EQ(item.isEnabled, c.isEnabled);
    }

    // The background menu of a group adds at its end; of the root panel at the end of the top level.
    target("file://" + home + "/Music/");
    commands().addCurrentFolder(AddPlace{"g-work"});
    target("file://" + home + "/Movies/");
    commands().addCurrentFolder(AddPlace{});
    // Repeats the call for a folder that was just added. The expected layout has a single "+" at
    // the top level, so the repeat adds nothing.
    commands().addCurrentFolder(AddPlace{});
    world.runUntilIdle();
    EXPECT_EQ(layout(store.current()), "f-docs f-projects s-1 f-airdrop g-work[f-alpha +] +");
    EXPECT_TRUE(logged("Added favorite " + home + "/Music"));
}

TEST_F(EntryCommandsTest, RenameCommitsOnReturnOrFocusLossAndCancelsOnEscape)
{
    openPanel();
    // Reads a folder's custom name, with "(default)" standing for none. It works for folders only,
    // so the group's name is read through asGroup() below.
    auto name = [this](const std::string& id) {
        return Favorites::entry(store.current(), id)->asFolder()->customName.value_or("(default)");
    };

    commands().startRename("f-docs");
    ASSERT_TRUE(panel.isEditingAny());
    EXPECT_EQ(panel.snapshot().rename->text, "Documents");
    EXPECT_EQ(panel.snapshot().rename->placeholder, "Documents");
    // Spaces and line breaks around the name are trimmed on commit, while one inside the name is
    // kept, as the next rename shows.
    panel.renameTextChanged("  Papers\n");
    panel.commitRename();
    EXPECT_EQ(name("f-docs"), "Papers");
    EXPECT_TRUE(logged("Renamed Documents → "));

    // Inside a closed group: the group opens for the rename; losing focus commits.
    commands().startRename("f-alpha");
    ASSERT_TRUE(panel.isEditingAny());
    panel.renameTextChanged("A\nB");
    // The panel holding the field is taken from the snapshot, since this row sits in the group's
    // submenu and not in the root panel.
    panel.keyStatusLost(panel.snapshot().rename->panel);
    EXPECT_EQ(name("f-alpha"), "A\nB") << "stored as typed";
    world.runUntilIdle();
    const auto& rows = panel.submenuView().rows;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].title, "A B") << "shown on one line";

    // Escape cancels: nothing changes, and onCancel runs.
    bool cancelled = false;
    commands().startRename("f-docs", [&] { cancelled = true; });
    panel.renameTextChanged("Never");
    panel.escapePressed();
    world.runUntilIdle();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(name("f-docs"), "Papers");

    // A blank name gives a folder its own name back and leaves a group's as it was.
    commands().startRename("f-docs");
    panel.renameTextChanged("   ");
    panel.commitRename();
    EXPECT_EQ(name("f-docs"), "(default)");
    commands().startRename("g-work");
    EXPECT_EQ(panel.snapshot().rename->placeholder, "Group name");
    panel.renameTextChanged("");
    panel.commitRename();
    EXPECT_EQ(Favorites::entry(store.current(), "g-work")->asGroup()->name, "Work");

    // A rename that cannot open (the panel is closed) runs onCancel at once; a separator never opens one.
    session().closePanel();
    cancelled = false;
    commands().startRename("f-docs", [&] { cancelled = true; });
    EXPECT_TRUE(cancelled);
    cancelled = false;
    // The panel is still closed, which made the folder's rename call onCancel. A separator is
    // turned away without that call.
    commands().startRename("s-1", [&] { cancelled = true; });
    EXPECT_FALSE(cancelled);
}

TEST_F(EntryCommandsTest, ThePickerOpensBesideTheRowWithTheEntrysIconAndStoresEachChoice)
{
    openPanel();
    auto tree = store.tree();
    Favorites::setIcon(tree, "f-projects", "star", "red");
    store.save(tree);
    const auto* projects = row("Projects");
    ASSERT_TRUE(projects);
    InputEvent rightClick;
    rightClick.type = EventType::rightMouseDown;
    rightClick.location = centre(projects->frame);
    // Shows the menu with the frames of the row and the panel, then dismisses it, so the picker is
    // opened after a row menu as in real use.
    commands().showRowMenu("f-projects", rightClick, {projects->frame, panel.rootView().frame, 0});
    menus.dismiss();
    world.runUntilIdle();

    auto& picker = router.iconPicker();
    commands().editIcon("f-projects");
    ASSERT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.symbol, "star");
    EXPECT_EQ(picker.tint, "red");
    // The standard icon stays the plain folder although the entry has a red star; it is separate
    // from the entry's own choice.
    EXPECT_EQ(picker.standard.image, "folder");
    // The picker starts 4 points right of the panel's edge and 6 before the row's minY: a panel
    // ending at x 400 with a row at y 200 puts it at 404, 194.
    EXPECT_EQ(picker.snapshot().frame.minX(), panel.rootView().frame.maxX() + 4);
    EXPECT_EQ(picker.snapshot().frame.minY(), projects->frame.minY() - 6);

    // A tint is stored at once, leaves the symbol alone and keeps the picker open. Choosing the
    // default clears both and closes it.
    picker.clickTint("blue");
    EXPECT_TRUE(picker.isVisible());
    const auto* stored = Favorites::entry(store.current(), "f-projects")->asFolder();
    EXPECT_EQ(stored->symbol, "star");
    EXPECT_EQ(stored->tint, "blue");
    picker.clickDefault();
    EXPECT_FALSE(picker.isVisible());
    // Looked up again because storing a choice may replace the tree that the old pointer leads
    // into.
    stored = Favorites::entry(store.current(), "f-projects")->asFolder();
    EXPECT_FALSE(stored->symbol || stored->tint);

    // A special folder's standard is its own symbol; a place's, the place's.
    commands().editIcon("f-docs");
    EXPECT_EQ(picker.standard.image, "doc");
    commands().editIcon("f-airdrop");
    EXPECT_NE(picker.standard.image, "folder");
    EXPECT_FALSE(picker.standard.tint);
    commands().editIcon("g-work");
    EXPECT_EQ(picker.standard.image, "arrow.forward.folder");
    EXPECT_EQ(picker.standard.symbol, "arrow.forward.folder");
    session().closePanel();
    EXPECT_FALSE(picker.isVisible()) << "closing the panel hides the picker";
}

} // namespace
} // namespace quarrow
