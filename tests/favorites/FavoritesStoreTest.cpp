/*
 * Exercises the Favorites operations that work through a store rather than on a tree in hand. Each
 * test starts from the same small tree, calls operations, then compares the stored tree or the
 * store's counters with what is expected. An accepted change must raise the save count by one,
 * while a query or a refused change must leave it alone. The table-driven tests build a new store
 * for every row, so neither the tree nor the counters carry over from one row to the next.
 */
#include <gtest/gtest.h>

#include "FavoritesFixture.h"
#include "favorites/Favorites.h"
#include "sim/SimUuidGenerator.h"
#include "support/MemoryFavoritesStore.h"

namespace quarrow {
namespace {

using test::folder;
using test::group;
using test::separator;
using test::shape;

/// A, B, C at the top; G holds D and H, which holds E and the empty group I; K is an empty group.
FavoriteTree storeTree()
{
    // The ids must stay fixed: the refusal tests compare a stored tree with a second call of this
    // function, and generated ids would make the two differ. A has its own path; the other folders
    // get "/f/" plus their id, such as /f/E.
    return {
        folder("A", "/Users/ann/Projects"),
        folder("B"),
        folder("C"),
        group("G", {folder("D"), group("H", {folder("E"), group("I")})}),
        group("K"),
    };
}

class FavoritesStoreTest : public ::testing::Test {
protected:
    // Seeding does not count as a save, so saveCount() starts at 0. GoogleTest builds the fixture
    // anew for each test, which also restarts the uuid sequence.
    MemoryFavoritesStore store{storeTree()};
    sim::SimUuidGenerator uuids;

    std::string shapeNow() const { return shape(store.current()); }
};

TEST_F(FavoritesStoreTest, ContainsComparesNormalizedPathsAtEveryDepth)
{
    EXPECT_TRUE(Favorites::contains(store, "/Users/ann/Projects"));
    EXPECT_TRUE(Favorites::contains(store, "/Users/ann/Projects/"));
    // The URL loses its scheme, "." is dropped and "Music/.." cancels out, which leaves
    // /Users/ann/Projects.
    EXPECT_TRUE(Favorites::contains(store, "file:///Users/ann/./Music/../Projects"));
    EXPECT_TRUE(Favorites::contains(store, "/f/E"));
    // The parent of a favorite is not itself a favorite, and letter case counts in the comparison.
    EXPECT_FALSE(Favorites::contains(store, "/Users/ann"));
    EXPECT_FALSE(Favorites::contains(store, "/Users/ann/projects"));
    EXPECT_EQ(store.saveCount(), 0u);
}

TEST_F(FavoritesStoreTest, AddFolderAppendsANormalizedFolderWithAFreshId)
{
    auto top = Favorites::addFolder(store, uuids, "file:///Users/ann/Music/");
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(*top, "00000000-0000-4000-8000-000000000001");
    const auto* added = test::findEntry(store.current(), *top)->asFolder();
    EXPECT_EQ(*added, (Favorite{*top, "/Users/ann/Music", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(store.current().back().id(), *top);

    auto inGroup = Favorites::addFolder(store, uuids, "/Users/ann/Movies", std::string("H"));
    ASSERT_TRUE(inGroup.has_value());
    EXPECT_EQ(shapeNow(), "A,B,C,G[D,H[E,I[]," + *inGroup + "]],K[]," + *top);
    EXPECT_EQ(store.saveCount(), 2u);

    // The new folder becomes a sibling of E, between E and I. Its id ends in 3 because each of the
    // two earlier adds took exactly one uuid.
    ASSERT_TRUE(Favorites::addFolderAfter(store, uuids, "/Users/ann/Pictures", "E"));
    EXPECT_EQ(shape(test::findEntry(store.current(), "H")->asGroup()->children),
        "E,00000000-0000-4000-8000-000000000003,I[]," + *inGroup);

    ASSERT_TRUE(Favorites::addSpecialFolder(store, uuids, "quarrow:/server/Office", "The Office"));
    const auto& special = *store.current().back().asFolder();
    // The slash after the scheme is removed before storing, so both spellings of a place share one
    // stored form.
    EXPECT_EQ(special.path, "quarrow:server/Office");
    EXPECT_EQ(special.customName, "The Office");
    EXPECT_EQ(store.saveCount(), 4u);
}

TEST_F(FavoritesStoreTest, RefusedAddsSaveNothing)
{
    struct Case {
        const char* name;
        std::function<bool(FavoritesStore&, UuidGenerator&)> add;
    };
    // The path is normalized before the duplicate check, and that check covers the whole tree, not
    // just the target group: /f/E sits in H, yet adding it to K is refused. A group id must name
    // an existing group; one that names a folder is refused like an unknown one.
    const Case cases[] = {
        {"duplicate with trailing slash",
            [](auto& s, auto& u) { return Favorites::addFolder(s, u, "/Users/ann/Projects/").has_value(); }},
        {"duplicate with dot parts",
            [](auto& s, auto& u) { return Favorites::addFolder(s, u, "/Users/ann/x/../Projects").has_value(); }},
        {"duplicate deep in a group",
            [](auto& s, auto& u) { return Favorites::addFolder(s, u, "file:///f/E", std::string("K")).has_value(); }},
        {"group that is not there",
            [](auto& s, auto& u) { return Favorites::addFolder(s, u, "/new", std::string("nope")).has_value(); }},
        {"group id naming a folder",
            [](auto& s, auto& u) { return Favorites::addFolder(s, u, "/new", std::string("A")).has_value(); }},
        {"after an entry that is not there",
            [](auto& s, auto& u) { return Favorites::addFolderAfter(s, u, "/new", "nope"); }},
        {"duplicate after an entry",
            [](auto& s, auto& u) { return Favorites::addFolderAfter(s, u, "/Users/ann/Projects", "B"); }},
        {"duplicate special folder",
            [](auto& s, auto& u) { return Favorites::addSpecialFolder(s, u, "/Users/ann/Projects/", "Again"); }},
    };
    for (const auto& c : cases) {
        MemoryFavoritesStore s{storeTree()};
        EXPECT_FALSE(c.add(s, uuids)) << c.name;
        EXPECT_EQ(s.saveCount(), 0u) << c.name;
        // Whole trees are compared because shape() leaves out paths and names.
        EXPECT_EQ(s.current(), storeTree()) << c.name;
    }
}

// The index refers to the list as it is before the move. When the entry leaves a lower position of
// that same list, the index drops by one: A going from 0 to 2 is inserted at 1 once A is gone,
// giving B,A,C. An entry from another list shifts nothing, so E goes in at exactly 1.
TEST_F(FavoritesStoreTest, MoveAdjustsTheIndexWithinTheSameList)
{
    struct Case {
        const char* name;
        const char* id;
        std::optional<std::string> groupID;
        int index;
        const char* expected;
    };
    // The upper limit is the length of the list without the moved entry: 99 puts A after K, and 5
    // in the empty K becomes 0. For B, both 1 and 2 lead back to its old place.
    const Case cases[] = {
        {"first to 2", "A", std::nullopt, 2, "B,A,C,G[D,H[E,I[]]],K[]"},
        {"first to 3", "A", std::nullopt, 3, "B,C,A,G[D,H[E,I[]]],K[]"},
        {"third to 0", "C", std::nullopt, 0, "C,A,B,G[D,H[E,I[]]],K[]"},
        {"to its own place", "B", std::nullopt, 1, "A,B,C,G[D,H[E,I[]]],K[]"},
        {"just past itself stays", "B", std::nullopt, 2, "A,B,C,G[D,H[E,I[]]],K[]"},
        {"out of a group to 1, no adjustment", "E", std::nullopt, 1, "A,E,B,C,G[D,H[I[]]],K[]"},
        {"negative index clamps to 0", "C", std::nullopt, -4, "C,A,B,G[D,H[E,I[]]],K[]"},
        {"large index clamps to the end", "A", std::nullopt, 99, "B,C,G[D,H[E,I[]]],K[],A"},
        {"into a group", "A", "H", 1, "B,C,G[D,H[E,A,I[]]],K[]"},
        {"within a group", "E", "H", 2, "A,B,C,G[D,H[I[],E]],K[]"},
        {"into an empty group", "B", "K", 5, "A,C,G[D,H[E,I[]]],K[B]"},
        {"a group with its subtree", "H", std::nullopt, 0, "H[E,I[]],A,B,C,G[D],K[]"},
        {"a group into a sibling group", "H", "K", 0, "A,B,C,G[D],K[H[E,I[]]]"},
    };
    for (const auto& c : cases) {
        MemoryFavoritesStore s{storeTree()};
        Favorites::move(s, c.id, c.groupID, c.index);
        EXPECT_EQ(shape(s.current()), c.expected) << c.name;
        // A move that ends where it began still saves once, unlike a refused one.
        EXPECT_EQ(s.saveCount(), 1u) << c.name;
    }
}

TEST_F(FavoritesStoreTest, MoveIntoAndOutOfGroups)
{
    Favorites::moveIntoGroup(store, "A", "I");
    EXPECT_EQ(shapeNow(), "B,C,G[D,H[E,I[A]]],K[]");
    // H takes its whole subtree along, so A ends up under K without being named.
    Favorites::moveIntoGroup(store, "H", "K");
    EXPECT_EQ(shapeNow(), "B,C,G[D],K[H[E,I[A]]]");
    EXPECT_EQ(store.saveCount(), 2u);

    // Ancestors come outermost first. A top-level id and an unknown id both give an empty list, so
    // the result cannot tell them apart.
    EXPECT_EQ(Favorites::ancestorGroups(store, "A"), (std::vector<std::string>{"K", "H", "I"}));
    EXPECT_EQ(Favorites::ancestorGroups(store, "K"), std::vector<std::string>{});
    EXPECT_EQ(Favorites::ancestorGroups(store, "nope"), std::vector<std::string>{});

    // Out of I, which sits in H: A lands in H directly after I, then in K after H, then at the top after K.
    Favorites::moveOutOfGroup(store, "A");
    EXPECT_EQ(shapeNow(), "B,C,G[D],K[H[E,I[],A]]");
    Favorites::moveOutOfGroup(store, "A");
    EXPECT_EQ(shapeNow(), "B,C,G[D],K[H[E,I[]],A]");
    Favorites::moveOutOfGroup(store, "A");
    EXPECT_EQ(shapeNow(), "B,C,G[D],K[H[E,I[]]],A");
    EXPECT_EQ(store.saveCount(), 5u);
}

TEST_F(FavoritesStoreTest, RefusedMovesSaveNothing)
{
    struct Case {
        const char* name;
        std::function<void(FavoritesStore&)> move;
    };
    const Case cases[] = {
        {"move an id that is not there", [](auto& s) { Favorites::move(s, "nope", std::nullopt, 0); }},
        {"move a group onto itself", [](auto& s) { Favorites::move(s, "G", std::string("G"), 0); }},
        {"move a group into its child", [](auto& s) { Favorites::move(s, "G", std::string("H"), 0); }},
        {"move a group into its grandchild", [](auto& s) { Favorites::move(s, "G", std::string("I"), 0); }},
        {"move to a target that is not there", [](auto& s) { Favorites::move(s, "A", std::string("nope"), 0); }},
        {"move to a folder", [](auto& s) { Favorites::move(s, "A", std::string("B"), 0); }},
        {"move a folder onto itself", [](auto& s) { Favorites::move(s, "A", std::string("A"), 0); }},
        {"into an id that is not there", [](auto& s) { Favorites::moveIntoGroup(s, "nope", "K"); }},
        {"into a group that is not there", [](auto& s) { Favorites::moveIntoGroup(s, "A", "nope"); }},
        {"into a folder", [](auto& s) { Favorites::moveIntoGroup(s, "A", "B"); }},
        {"a group into itself", [](auto& s) { Favorites::moveIntoGroup(s, "H", "H"); }},
        {"a group into its descendant", [](auto& s) { Favorites::moveIntoGroup(s, "G", "I"); }},
        {"out of the top level", [](auto& s) { Favorites::moveOutOfGroup(s, "A"); }},
        {"out, for an id that is not there", [](auto& s) { Favorites::moveOutOfGroup(s, "nope"); }},
    };
    for (const auto& c : cases) {
        MemoryFavoritesStore s{storeTree()};
        c.move(s);
        EXPECT_EQ(s.saveCount(), 0u) << c.name;
        EXPECT_EQ(s.current(), storeTree()) << c.name;
    }
}

// Lookup, checks and edit must share one copy of the tree, so that a decision and the change it
// leads to see the same state.
TEST_F(FavoritesStoreTest, EveryOperationCopiesTheTreeOnce)
{
    struct Case {
        const char* name;
        std::function<void(FavoritesStore&, UuidGenerator&)> run;
    };
    // The ids and paths are chosen so that no change is refused, since a refused call might stop
    // before a second read. The path given to contains() is absent, so the search has to cover
    // everything.
    const Case cases[] = {
        {"contains", [](auto& s, auto&) { Favorites::contains(s, "/new"); }},
        {"add folder", [](auto& s, auto& u) { Favorites::addFolder(s, u, "/new", std::string("H")); }},
        {"add folder after", [](auto& s, auto& u) { Favorites::addFolderAfter(s, u, "/new", "E"); }},
        {"add special folder", [](auto& s, auto& u) { Favorites::addSpecialFolder(s, u, "quarrow:shared", {}); }},
        {"move", [](auto& s, auto&) { Favorites::move(s, "E", std::string("K"), 0); }},
        {"move into group", [](auto& s, auto&) { Favorites::moveIntoGroup(s, "E", "K"); }},
        {"move out of group", [](auto& s, auto&) { Favorites::moveOutOfGroup(s, "E"); }},
        {"ancestor groups", [](auto& s, auto&) { Favorites::ancestorGroups(s, "E"); }},
    };
    for (const auto& c : cases) {
        MemoryFavoritesStore s{storeTree()};
        c.run(s, uuids);
        EXPECT_EQ(s.readCount(), 1u) << c.name;
    }
}

} // namespace
} // namespace quarrow
