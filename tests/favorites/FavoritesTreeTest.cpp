/*
 * Tests the Favorites functions that take a tree directly, without a store. Queries and
 * removeFolders() return their result, while the other edits change the tree in place and return
 * whether the id was found, not whether anything changed: a known id that the edit does not apply
 * to still gives true. Edits find their entry at any depth, and the compact shape shows where
 * entries ended up. Renaming and display names also need a folder context, because some default
 * names come from the simulated disk and computer.
 */
#include <gtest/gtest.h>

#include "FavoritesFixture.h"
#include "favorites/Favorites.h"
#include "sim/SimUuidGenerator.h"

namespace quarrow {
namespace {

using test::folder;
using test::group;
using test::separator;
using test::shape;

// Normalizing gives equivalent spellings one form, so that duplicates can be found by comparing
// text. Three kinds of input are told apart: file URLs are percent-decoded, plain paths are taken
// literally, and place URLs keep their encoding.
TEST(FavoritesValues, NormalizedPath)
{
    struct Case {
        const char* name;
        const char* url;
        const char* expected;
    };
    // Dot-dot removes the part before it: in /Users/ann/Projects/../Music/x/.. it cancels Projects
    // and then x, leaving /Users/ann/Music. At the root there is nothing to remove, so further
    // dot-dots vanish. A plain path keeps %20, ? and # because they are legal in a file name;
    // decoding or cutting there would point to another folder.
    const Case cases[] = {
        {"plain path", "/Users/ann/Projects", "/Users/ann/Projects"},
        {"trailing slash", "/Users/ann/Projects/", "/Users/ann/Projects"},
        {"root stays root", "/", "/"},
        {"root file URL", "file:///", "/"},
        {"doubled slashes", "/Users//ann///Projects//", "/Users/ann/Projects"},
        {"dot parts", "/Users/./ann/.", "/Users/ann"},
        {"dot-dot parts", "/Users/ann/Projects/../Music/x/..", "/Users/ann/Music"},
        {"dot-dot stops at the root", "/../../Users", "/Users"},
        {"only dots", "/./..", "/"},
        {"file URL", "file:///Users/ann/Projects/", "/Users/ann/Projects"},
        {"file URL with dots", "file:///Users/ann/./Projects/../Projects", "/Users/ann/Projects"},
        {"file URL on localhost", "file://localhost/Users/ann", "/Users/ann"},
        {"file URL is percent-decoded", "file:///Users/ann/My%20Folder/50%25", "/Users/ann/My Folder/50%"},
        {"file URL with UTF-8", "file:///Users/ann/Caf%C3%A9", "/Users/ann/Caf\u00e9"},
        {"unencoded file URL", "file:///Users/ann/My Folder/", "/Users/ann/My Folder"},
        {"a path is never decoded", "/Users/ann/My%20Folder", "/Users/ann/My%20Folder"},
        {"a path with a question mark", "/Users/ann/why?/#1", "/Users/ann/why?/#1"},
        {"a path with emoji", "/Users/ann/\U0001F525/", "/Users/ann/\U0001F525"},
        {"place URL", "quarrow:server/My%20Mac", "quarrow:server/My%20Mac"},
        {"place URL is made canonical", "quarrow:/tag/Red", "quarrow:tag/Red"},
        {"airdrop", "quarrow:airdrop", "quarrow:airdrop"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Favorites::normalizedPath(c.url), c.expected) << c.name;
}

/// A[ ], -, G[ B, H[ C, I[] ], D ], E, J[ F ]
FavoriteTree sampleTree()
{
    // B and D stand on either side of H, so a query or edit that mixes up the order around a
    // nested group shows.
    return {
        folder("A"),
        separator("S"),
        group("G", {folder("B"), group("H", {folder("C"), group("I")}), folder("D")}),
        folder("E"),
        group("J", {folder("F")}),
    };
}

TEST(FavoritesValues, QueriesOfTheTree)
{
    const auto tree = sampleTree();

    std::vector<std::string> folderIDs;
    // Folders come in reading order, with a group's contents listed before whatever follows the
    // group: C inside H comes before D, which stands after H in G.
    for (const auto& f : Favorites::allFolders(tree))
        folderIDs.push_back(f.id);
    EXPECT_EQ(folderIDs, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));

    using PG = Favorites::ParentGroup;
    // A top-level entry has no parent group, and that answer must stay distinct from the one for
    // an id that is not in the tree.
    EXPECT_EQ(Favorites::parentGroup(tree, "A"), PG::topLevel());
    EXPECT_EQ(Favorites::parentGroup(tree, "G"), PG::topLevel());
    EXPECT_EQ(Favorites::parentGroup(tree, "C"), PG::group("H"));
    EXPECT_EQ(Favorites::parentGroup(tree, "I"), PG::group("H"));
    EXPECT_EQ(Favorites::parentGroup(tree, "nope"), PG::notFound());

    using Ids = std::set<std::string>;
    // The flag decides whether the group itself is in the set. For a folder, a separator or an
    // unknown id the set is empty even with the flag on.
    EXPECT_EQ(Favorites::groupIDs(tree, "G", true), (Ids{"G", "H", "I"}));
    EXPECT_EQ(Favorites::groupIDs(tree, "G", false), (Ids{"H", "I"}));
    EXPECT_EQ(Favorites::groupIDs(tree, "I", true), (Ids{"I"}));
    EXPECT_EQ(Favorites::groupIDs(tree, "B", true), Ids{});
    EXPECT_EQ(Favorites::groupIDs(tree, "S", true), Ids{});
    EXPECT_EQ(Favorites::groupIDs(tree, "nope", true), Ids{});
}

TEST(FavoritesValues, GroupTitlesJoinNestedNames)
{
    FavoriteTree tree{
        group("1", {folder("x"), group("2", {group("3")})}),
        separator("s"),
        group("4"),
    };
    using T = Favorites::GroupTitle;
    // A parent is listed before its subgroups, and each title carries the names of all its
    // ancestors. Folders and separators add no row. An empty prefix adds no leading divider.
    EXPECT_EQ(Favorites::groupTitles(tree, ""),
        (std::vector<T>{{"1", "Group 1"}, {"2", "Group 1 \u203A Group 2"},
            {"3", "Group 1 \u203A Group 2 \u203A Group 3"}, {"4", "Group 4"}}));
    // A non-empty prefix acts like an outer group named Top, but gets no row of its own.
    EXPECT_EQ(Favorites::groupTitles(tree, "Top"),
        (std::vector<T>{{"1", "Top \u203A Group 1"}, {"2", "Top \u203A Group 1 \u203A Group 2"},
            {"3", "Top \u203A Group 1 \u203A Group 2 \u203A Group 3"}, {"4", "Top \u203A Group 4"}}));
}

// The match is on the stored text without normalizing, so E at /x/ survives the removal of /x; a
// caller has to pass the path as it is stored. A group emptied by the removal stays, as H does.
TEST(FavoritesValues, RemoveFoldersDropsEveryMatchAtEveryDepth)
{
    FavoriteTree tree{
        folder("A", "/x"),
        group("G", {folder("B", "/x"), folder("C", "/y"), group("H", {folder("D", "/x")})}),
        folder("E", "/x/"),
    };
    EXPECT_EQ(shape(Favorites::removeFolders(tree, "/x")), "G[C,H[]],E");
}

// The search checks a whole list before it enters the groups in it. This differs from
// test::findEntry, which enters each group as it meets it and would return the x inside G here.
// With ids that occur once, both find the same entry.
TEST(FavoritesEdits, FindingAnIdPrefersTheShallowestMatchThenTheFirstGroup)
{
    // The top-level "x" wins over one inside a group listed before it.
    FavoriteTree tree{group("G", {folder("x", "/deep")}), folder("x", "/top")};
    ASSERT_TRUE(Favorites::remove(tree, "x"));
    EXPECT_EQ(shape(tree), "G[x]");

    // Between groups, the first whose subtree holds the id wins, however deep the match lies in it.
    FavoriteTree groups{group("G", {group("H", {folder("x", "/deep")})}), group("K", {folder("x", "/shallow")})};
    // A search level by level would have taken the x in K at depth two; here the one at depth
    // three goes.
    ASSERT_TRUE(Favorites::remove(groups, "x"));
    EXPECT_EQ(shape(groups), "G[H[]],K[x]");
}

TEST(FavoritesEdits, RemoveTakesAGroupWithItsChildren)
{
    auto tree = sampleTree();
    ASSERT_TRUE(Favorites::remove(tree, "G"));
    EXPECT_EQ(shape(tree), "A,-,E,J[F]");
    ASSERT_TRUE(Favorites::remove(tree, "S"));
    EXPECT_EQ(shape(tree), "A,E,J[F]");
}

// Last means last among its own siblings, so B inside G gets the separator above it although C
// follows G. A lone entry gets it below, and for a group it goes after the whole group, not into
// it.
TEST(FavoritesEdits, SeparatorGoesBelowExceptUnderTheLastOfSeveral)
{
    struct Case {
        const char* name;
        FavoriteTree tree;
        const char* id;
        const char* expected;
    };
    const Case cases[] = {
        {"last of two goes above", {folder("A"), folder("B")}, "B", "A,-,B"},
        {"only entry goes below", {folder("A")}, "A", "A,-"},
        {"first of three goes below", {folder("A"), folder("B"), folder("C")}, "A", "A,-,B,C"},
        {"middle goes below", {folder("A"), folder("B"), folder("C")}, "B", "A,B,-,C"},
        {"last of three goes above", {folder("A"), folder("B"), folder("C")}, "C", "A,B,-,C"},
        {"inside a group", {group("G", {folder("A"), folder("B")}), folder("C")}, "B", "G[A,-,B],C"},
        {"only child of a group", {group("G", {folder("A")}), folder("C")}, "A", "G[A,-],C"},
        {"on a group", {folder("A"), group("G"), folder("C")}, "G", "A,G[],-,C"},
    };
    // Each row is taken by copy because addSeparator() edits the tree and the table is const. A
    // new generator per row keeps the expected count at 1.
    for (auto c : cases) {
        sim::SimUuidGenerator uuids;
        ASSERT_TRUE(Favorites::addSeparator(c.tree, c.id, uuids)) << c.name;
        EXPECT_EQ(shape(c.tree), c.expected) << c.name;
        EXPECT_EQ(uuids.count(), 1u) << c.name;
    }
}

TEST(FavoritesEdits, SetIconKeepsATintOnlyWithASymbol)
{
    using Opt = std::optional<std::string>;
    struct Case {
        const char* name;
        Opt symbol;
        Opt tint;
        Opt storedSymbol;
        Opt storedTint;
    };
    // Both stored values are replaced, not merged with the old ones: passing just a symbol clears
    // the earlier tint, and a tint without a symbol is dropped while the old symbol is cleared
    // too.
    const Case cases[] = {
        {"symbol and tint", "star", "red", "star", "red"},
        {"symbol only", "star", std::nullopt, "star", std::nullopt},
        {"tint without symbol stores neither", std::nullopt, "red", std::nullopt, std::nullopt},
        {"neither", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FavoriteTree tree{folder("A"), group("G", {separator("S")})};
        // A starts with old values so that an expected nullopt proves the field was cleared; G
        // starts with none.
        tree[0].asFolder()->symbol = "old";
        tree[0].asFolder()->tint = "blue";
        ASSERT_TRUE(Favorites::setIcon(tree, "A", c.symbol, c.tint)) << c.name;
        ASSERT_TRUE(Favorites::setIcon(tree, "G", c.symbol, c.tint)) << c.name;
        EXPECT_EQ(tree[0].asFolder()->symbol, c.storedSymbol) << c.name;
        EXPECT_EQ(tree[0].asFolder()->tint, c.storedTint) << c.name;
        EXPECT_EQ(tree[1].asGroup()->symbol, c.storedSymbol) << c.name;
        EXPECT_EQ(tree[1].asGroup()->tint, c.storedTint) << c.name;
    }

    FavoriteTree tree{separator("S")};
    const auto before = tree;
    // A separator has no icon to set, but its id was found, so the call returns true.
    EXPECT_TRUE(Favorites::setIcon(tree, "S", "star", "red"));
    EXPECT_EQ(tree, before);
}

// With no custom name stored, the shown name keeps following the folder, disk or computer; storing
// the default text would freeze it.
TEST(FavoritesEdits, RenameClearsTheCustomNameForEmptyOrDefaultText)
{
    test::FolderNames names;
    using Opt = std::optional<std::string>;
    struct Case {
        const char* name;
        const char* path;
        std::string text;
        Opt customName;
    };
    // The text is compared exactly with the default name, without trimming or case folding:
    // "projects" is stored, "Projects" is not. The default depends on the path: the last part for
    // an ordinary folder, the disk's name for "/", and the title or the computer's name for a
    // place.
    const Case cases[] = {
        {"a new name", "/Users/ann/Projects", "Work", "Work"},
        {"text is not trimmed", "/Users/ann/Projects", " Work ", " Work "},
        {"the default name", "/Users/ann/Projects", "Projects", std::nullopt},
        {"the default name differs in case", "/Users/ann/Projects", "projects", "projects"},
        {"empty text", "/Users/ann/Projects", "", std::nullopt},
        {"the startup disk's name", "/", "Ann's Disk", std::nullopt},
        {"a place's title", "quarrow:network", "Network", std::nullopt},
        {"the computer's name", "quarrow:computer", "Ann's iMac", std::nullopt},
        {"another name for a place", "quarrow:network", "LAN", "LAN"},
    };
    for (const auto& c : cases) {
        FavoriteTree tree{group("G", {folder("A", c.path)})};
        // A name is set beforehand so that nullopt means cleared and not merely untouched.
        tree[0].asGroup()->children[0].asFolder()->customName = "Before";
        ASSERT_TRUE(Favorites::rename(tree, "A", c.text, names.context)) << c.name;
        const auto& favorite = *tree[0].asGroup()->children[0].asFolder();
        EXPECT_EQ(favorite.customName, c.customName) << c.name;
    }

    FavoriteTree tree{group("G"), separator("S")};
    // A group has no default name to fall back on, so empty text leaves its name as it was.
    ASSERT_TRUE(Favorites::rename(tree, "G", "", names.context));
    EXPECT_EQ(tree[0].asGroup()->name, "Group G");
    ASSERT_TRUE(Favorites::rename(tree, "G", "Work", names.context));
    EXPECT_EQ(tree[0].asGroup()->name, "Work");
    const auto before = tree;
    ASSERT_TRUE(Favorites::rename(tree, "S", "Work", names.context));
    EXPECT_EQ(tree, before);
}

TEST(FavoritesEdits, DisplayNamePrefersTheCustomNameThenThePlaceThenTheFolder)
{
    test::FolderNames names;
    Favorite favorite{"A", "/Users/ann/Projects/", std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(favorite.displayName(names.context), "Projects");
    // The tag's name is decoded for display, although the path itself keeps the encoding.
    favorite.path = "quarrow:tag/Red%20Hot";
    EXPECT_EQ(favorite.displayName(names.context), "Red Hot");
    // A place that is not recognized falls back to its raw text.
    favorite.path = "quarrow:bogus";
    EXPECT_EQ(favorite.displayName(names.context), "quarrow:bogus");
    // Presence counts, not content: an empty custom name hides the default. rename() avoids this
    // state by storing nullopt for empty text.
    favorite.customName = "";
    EXPECT_EQ(favorite.displayName(names.context), "");
}

TEST(FavoritesEdits, WrapAndUngroupKeepThePosition)
{
    auto tree = sampleTree();
    // The new group takes C's index in H, and C becomes its only child. The caller supplies the
    // id; the name is a default, and no icon is set.
    ASSERT_TRUE(Favorites::wrapInNewGroup(tree, "C", "N"));
    EXPECT_EQ(shape(tree), "A,-,G[B,H[N[C],I[]],D],E,J[F]");
    const auto* wrapper = test::findEntry(tree, "N")->asGroup();
    EXPECT_EQ(wrapper->name, "New Group");
    EXPECT_EQ(wrapper->symbol, std::nullopt);
    EXPECT_EQ(wrapper->tint, std::nullopt);

    ASSERT_TRUE(Favorites::ungroup(tree, "G"));
    EXPECT_EQ(shape(tree), "A,-,B,H[N[C],I[]],D,E,J[F]");
    ASSERT_TRUE(Favorites::ungroup(tree, "I"));
    EXPECT_EQ(shape(tree), "A,-,B,H[N[C]],D,E,J[F]");

    const auto before = tree;
    // A is a folder, so there is no group to dissolve; true just says that the id exists.
    EXPECT_TRUE(Favorites::ungroup(tree, "A"));
    EXPECT_EQ(tree, before);
}

TEST(FavoritesEdits, AnIdThatIsNotThereChangesNothing)
{
    test::FolderNames names;
    sim::SimUuidGenerator uuids;
    auto tree = sampleTree();
    const auto before = tree;
    EXPECT_FALSE(Favorites::remove(tree, "nope"));
    EXPECT_FALSE(Favorites::addSeparator(tree, "nope", uuids));
    EXPECT_FALSE(Favorites::setIcon(tree, "nope", "star", "red"));
    EXPECT_FALSE(Favorites::rename(tree, "nope", "Work", names.context));
    EXPECT_FALSE(Favorites::wrapInNewGroup(tree, "nope", "N"));
    EXPECT_FALSE(Favorites::ungroup(tree, "nope"));
    // Ids are compared with letter case, so "a" does not match A.
    EXPECT_FALSE(Favorites::remove(tree, "a"));
    EXPECT_EQ(tree, before);
    // The entry must be found before a uuid is drawn, so the failed addSeparator() uses up none of
    // the sequence.
    EXPECT_EQ(uuids.count(), 0u);
}

} // namespace
} // namespace quarrow
