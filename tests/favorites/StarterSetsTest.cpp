/*
 * Checks how the first tree of favorites is built and when it may give way to what Finder's
 * sidebar shows. Simulated Finder lists, a mount table and a tag preference are read through
 * `sources`, first as plain URLs for one section, then as entries that end up in `store`. The
 * choice is offered while the store holds the untouched basic set and no earlier choice is on
 * record; applying it leaves that record in the standard defaults. The last two tests do without
 * the fixture and check the list of special folders, which is put together at the first call of
 * rows() and then kept.
 */
#include "favorites/StarterSets.h"

#include <map>

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "FavoritesFixture.h"
#include "favorites/Favorites.h"
#include "favorites/SpecialFolders.h"
#include "settings/AppSettings.h"
#include "sim/SimFinderSidebar.h"
#include "support/MemoryFavoritesStore.h"
#include "support/TempDir.h"
#include "values/Place.h"

namespace quarrow {
namespace {

using Items = std::vector<std::optional<std::string>>;
using Urls = std::vector<std::string>;
using Favorites::SidebarSection;

// Flattens a tree to the paths of its folders, in order. Separators do not show up here, so tests
// that care about them check the size of the tree or an entry by its index as well.
std::vector<std::string> paths(const FavoriteTree& tree)
{
    std::vector<std::string> out;
    for (const auto& favorite : Favorites::allFolders(tree))
        out.push_back(favorite.path);
    return out;
}

// The order matters: tests reach into the basic set by index, with 0 for home, 1 for Desktop, 2
// for Documents, 3 for Downloads and 4 for Applications.
const std::vector<std::string> basicPaths{
    "/Users/alex", "/Users/alex/Desktop", "/Users/alex/Documents", "/Users/alex/Downloads", "/Applications"};

class StarterSetsTest : public ::testing::Test {
protected:
    StarterSetsTest()
    {
        // Two of these five survive as favorites, the ones with a file URL that ends in a slash.
        // The missing URL, the text file and the web address are there to be dropped.
        finder.setItems(FinderList::favoriteItems,
            {"file:///Users/alex/Projects/", std::nullopt, "file:///Users/alex/notes.txt", "https://example.com/",
                "file:///Volumes/Data/Shared%20Stuff/"});
        // The startup disk and Backup survive as locations. A folder mounted outside /Volumes,
        // /Volumes itself and the missing URL do not.
        finder.setItems(FinderList::favoriteVolumes,
            {"file:///", "file:///Volumes/Backup/", "file:///Users/alex/Mounted/", "file:///Volumes", std::nullopt});
        volumes.addMount({"/", "/dev/disk1s1", true, "apfs"});
        // Both shares live on the same host, so they must give a single server entry, "nas".
        volumes.addMount({"/Volumes/share", "//alex@nas.lan/share", false, "smbfs"});
        volumes.addMount({"/Volumes/media", "//nas.lan/media", false, "smbfs"});
    }

    // Writes to Finder's own preference domain, not to the standard defaults where the record of
    // the starter choice is kept.
    void setTags(PlistValue names) { defaultsStore.defaultsWrite(Favorites::finderDomain, "FavoriteTagNames", names); }
    UserDefaults& standard() { return defaults.standard(); }

    // The order of the members counts, because C++ initializes them as declared: the defaults
    // store needs the two hubs, `defaults` needs that store, `sources` needs the three objects it
    // reads, and `store` calls basicSet with four members above it.
    NotificationHub notifications;
    LogHub logs;
    DefaultsStore defaultsStore{std::make_unique<MemoryStorage>(), notifications, logs};
    StoredDefaults defaults{defaultsStore};
    sim::SimFinderSidebar finder;
    sim::SimVolumes volumes;
    sim::SimSystemInfo system{"/Users/alex", "Alex's Mac"};
    sim::SimKnownFolders knownFolders{"/Users/alex"};
    sim::SimUuidGenerator uuids;
    BaseLocalizer localizer;
    // Built before the constructor body fills the Finder lists and mounts. Tests also change those
    // objects later and expect the change to show through `sources`.
    Favorites::SidebarSources sources{finder, defaults, volumes};
    MemoryFavoritesStore store{Favorites::basicSet(system, knownFolders, uuids, localizer)};
};

TEST_F(StarterSetsTest, TheBasicSetIsHomeAndTheFoldersTheSystemNames)
{
    const CatalogueLocalizer german(std::map<std::string, std::string, std::less<>>{{"Home", "Zuhause"}});
    const auto tree = Favorites::basicSet(system, knownFolders, uuids, german);
    EXPECT_EQ(paths(tree), basicPaths);
    EXPECT_EQ(tree[0].asFolder()->customName, "Zuhause");
    // Starts at 1 because home alone carries a custom name; the others must have no name, symbol
    // or tint of their own.
    for (std::size_t i = 1; i < tree.size(); ++i) {
        const auto& folder = *tree[i].asFolder();
        EXPECT_FALSE(folder.customName || folder.symbol || folder.tint) << folder.path;
    }
    EXPECT_NE(tree[0].id(), tree[1].id());

    // A folder the system cannot name is left out rather than guessed, so Documents goes and four
    // paths remain. The moved Desktop keeps its place in the order and loses its trailing slash.
    knownFolders.setUserFolder(KnownFolder::documents, std::nullopt);
    knownFolders.setUserFolder(KnownFolder::desktop, "/Users/alex/Work/Desktop/");
    EXPECT_EQ(paths(Favorites::basicSet(system, knownFolders, uuids, localizer)),
        (std::vector<std::string>{
            "/Users/alex", "/Users/alex/Work/Desktop", "/Users/alex/Downloads", "/Applications"}));
}

TEST(ServerNames, TakeTheHostOfEachNetworkMountOnce)
{
    const std::vector<Mount> mounts{
        {"/", "/dev/disk1s1", true, "apfs"},
        {"/Volumes/a", "//alex@nas.lan/share", false, "smbfs"},
        {"/Volumes/b", "fileserver:/export/home", false, "nfs"},
        {"/Volumes/c", "//nas.lan/other", false, "smbfs"},
        {"/Volumes/d", "//user:pw@mac-mini.local/Music", false, "afpfs"},
        {"/Volumes/e", "//", false, "smbfs"},
        {"/Volumes/f", "//@", false, "webdav"},
        {"/Volumes/g", "//files/x", false, "msdos"},
        {"/Volumes/h", "printer", false, "webdav"},
    };
    EXPECT_EQ(Favorites::serverNames(mounts), (Urls{"nas", "fileserver", "mac-mini", "printer"}));
}

TEST_F(StarterSetsTest, EachSectionListsWhatFinderShows)
{
    EXPECT_EQ(Favorites::sidebarItems(SidebarSection::favorites, sources),
        (Urls{"file:///Users/alex/Projects/", "file:///Volumes/Data/Shared%20Stuff/"}));
    // The order is disks, then servers, then the network entry.
    EXPECT_EQ(Favorites::sidebarItems(SidebarSection::locations, sources),
        (Urls{"file:///", "file:///Volumes/Backup/", "quarrow:server/nas", "quarrow:network"}));

    EXPECT_TRUE(Favorites::sidebarItems(SidebarSection::tags, sources).empty()) << "no preference";
    // Empty tag names are skipped and the rest are percent-encoded, so "Work Stuff" becomes
    // "Work%20Stuff".
    setTags(PlistArray{"Red", "", "Work Stuff"});
    EXPECT_EQ(
        Favorites::sidebarItems(SidebarSection::tags, sources), (Urls{"quarrow:tag/Red", "quarrow:tag/Work%20Stuff"}));
    // One element that is not a text discards the whole list, "Red" included.
    setTags(PlistArray{"Red", 3});
    EXPECT_TRUE(Favorites::sidebarItems(SidebarSection::tags, sources).empty()) << "not a list of texts";
    setTags("Red");
    EXPECT_TRUE(Favorites::sidebarItems(SidebarSection::tags, sources).empty());

    // A source that cannot be read counts as empty instead of failing the call. Locations still
    // has the network entry, which comes from neither Finder nor the mount table.
    finder.setListFails(FinderList::favoriteItems, true);
    finder.setListFails(FinderList::favoriteVolumes, true);
    volumes.setMountTableFails(true);
    EXPECT_TRUE(Favorites::sidebarItems(SidebarSection::favorites, sources).empty());
    EXPECT_EQ(Favorites::sidebarItems(SidebarSection::locations, sources), (Urls{"quarrow:network"}));
}

TEST_F(StarterSetsTest, TheStarterChoiceReplacesTheTreeSectionBySection)
{
    setTags(PlistArray{"Red", "Blue"});
    ASSERT_TRUE(Favorites::offersStarterChoice(store, standard(), system, knownFolders, localizer));

    // The flags stand for favorites, locations and tags, in that order, so this leaves out
    // locations. Two folders, a separator and two tags make the five entries expected below. The
    // URLs are decoded on the way: "Shared%20Stuff" becomes "Shared Stuff".
    Favorites::applyStarterChoice(store, standard(), Favorites::SidebarSections{true, false, true}, sources, uuids,
        system, knownFolders, localizer);
    const auto& tree = store.current();
    ASSERT_EQ(tree.size(), 5u);
    EXPECT_EQ(paths(tree),
        (Urls{"/Users/alex/Projects", "/Volumes/Data/Shared Stuff", "quarrow:tag/Red", "quarrow:tag/Blue"}));
    EXPECT_TRUE(tree[2].isSeparator());
    EXPECT_EQ(standard().object(AppSettings::starterChoiceMade), PlistValue(true));
    EXPECT_FALSE(Favorites::offersStarterChoice(store, standard(), system, knownFolders, localizer));
}

TEST_F(StarterSetsTest, AChoiceThatYieldsNothingKeepsTheBasicSetButIsRecorded)
{
    struct Case {
        const char* name;
        std::optional<Favorites::SidebarSections> choice;
    };
    // The last case leaves locations unchosen on purpose, since that section yields the network
    // entry even when its sources are empty. Favorites is emptied below and no tag preference is
    // set, so both chosen sections come up empty.
    const Case cases[] = {
        {"no sections", std::nullopt},
        {"nothing chosen", Favorites::SidebarSections{}},
        {"only empty sections", Favorites::SidebarSections{true, false, true}},
    };
    finder.setItems(FinderList::favoriteItems, {});
    for (const auto& c : cases) {
        // Without this, the record left by the previous case would satisfy the check at the end of
        // the loop.
        standard().remove(AppSettings::starterChoiceMade);
        Favorites::applyStarterChoice(store, standard(), c.choice, sources, uuids, system, knownFolders, localizer);
        EXPECT_EQ(paths(store.current()), basicPaths) << c.name;
        EXPECT_EQ(standard().object(AppSettings::starterChoiceMade), PlistValue(true)) << c.name;
    }
    // The count covers all three cases: keeping the basic set means not writing the tree at all,
    // rather than saving it again.
    EXPECT_EQ(store.saveCount(), 0u);
}

TEST_F(StarterSetsTest, TheChoiceLeavesATreeThatChangedWhileItWasOnScreen)
{
    // Each variant below differs from the basic set in one detail, and each must be enough to
    // count as a change, even home losing the name it was given.
    const auto basic = store.current();
    auto added = basic;
    added.push_back(test::folder("T", "/Volumes/Share/Team"));
    auto renamed = basic;
    renamed[2].asFolder()->customName = "Papers";
    auto homeRenamed = basic;
    homeRenamed[0].asFolder()->customName.reset();
    auto withIcon = basic;
    withIcon[3].asFolder()->symbol = "arrow.down.circle";
    auto tinted = basic;
    tinted[4].asFolder()->tint = "blue";

    const std::pair<const char*, FavoriteTree> cases[] = {
        {"a folder added", added},
        {"a folder renamed", renamed},
        {"home without its name", homeRenamed},
        {"an icon set", withIcon},
        {"a tint set", tinted},
    };
    for (const auto& [name, adopted] : cases) {
        // Puts the store and the record back to a state in which the choice is offered, so the
        // refusal further down can come from nothing but the tree adopted in between.
        store.save(basic);
        standard().remove(AppSettings::starterChoiceMade);
        ASSERT_TRUE(Favorites::offersStarterChoice(store, standard(), system, knownFolders, localizer)) << name;
        // Another computer's shared tree arrives while the choice is on screen.
        store.save(adopted);
        // The result is false because the tree was not replaced. The choice is recorded all the
        // same, so the question does not come back.
        EXPECT_FALSE(Favorites::applyStarterChoice(store, standard(), Favorites::SidebarSections{true, true, true},
            sources, uuids, system, knownFolders, localizer))
            << name;
        EXPECT_EQ(store.current(), adopted) << name;
        EXPECT_EQ(standard().object(AppSettings::starterChoiceMade), PlistValue(true)) << name;
    }
}

TEST_F(StarterSetsTest, APathSeenInAnEarlierSectionIsNotRepeated)
{
    // One path arrives three times: twice in favorites, with and without a trailing slash, and
    // again in locations. One entry must remain, in the earlier section.
    finder.setItems(FinderList::favoriteItems, {"file:///Volumes/Backup/", "file:///Volumes/Backup"});
    finder.setItems(FinderList::favoriteVolumes, {"file:///Volumes/Backup/"});
    // Takes the "nas" entry out of locations, so the network entry is what that section has left
    // to add. The tree is then Backup, a separator and network.
    volumes.setMountTableFails(true);
    Favorites::applyStarterChoice(store, standard(), Favorites::SidebarSections{true, true, false}, sources, uuids,
        system, knownFolders, localizer);
    EXPECT_EQ(paths(store.current()), (Urls{"/Volumes/Backup", "quarrow:network"}));
    EXPECT_EQ(store.current().size(), 3u) << "a separator between the two sections";
}

TEST_F(StarterSetsTest, OnlyAnUntouchedBasicSetIsOfferedTheChoice)
{
    auto reordered = store.current();
    std::swap(reordered[1], reordered[2]);
    auto withSeparator = store.current();
    withSeparator.push_back(FavoriteEntry::separator("S"));
    auto renamed = store.current();
    renamed[1].asFolder()->customName = "My Desk";

    struct Case {
        const char* name;
        FavoriteTree tree;
        bool offers;
    };
    const Case cases[] = {
        {"the basic set", store.current(), true},
        {"renamed but the same folders", renamed, false},
        {"reordered", reordered, false},
        {"a separator added", withSeparator, false},
        {"empty", {}, false},
    };
    // Each tree gets a store of its own. The fixture's store thus still holds the basic set
    // afterwards, and the final check shows that the record alone is enough to withhold the
    // choice.
    for (const auto& c : cases) {
        MemoryFavoritesStore candidate(c.tree);
        EXPECT_EQ(Favorites::offersStarterChoice(candidate, standard(), system, knownFolders, localizer), c.offers)
            << c.name;
    }
    standard().set(AppSettings::starterChoiceMade, true);
    EXPECT_FALSE(Favorites::offersStarterChoice(store, standard(), system, knownFolders, localizer));
}

TEST_F(StarterSetsTest, AddMissingAppendsWhatTheSidebarHasAndTheTreeLacks)
{
    // Backup is in Finder's list of volumes too, so adding it first gives the call something to
    // skip. Left to add are two favorites and, from locations, "/", the server and the network
    // entry: five. No tags are set.
    Favorites::addFolder(store, uuids, "/Volumes/Backup");
    const auto added = Favorites::addMissingFromSidebar(store, sources, uuids);
    EXPECT_EQ(added, 5u);
    auto all = basicPaths;
    all.insert(all.end(),
        {"/Volumes/Backup", "/Users/alex/Projects", "/Volumes/Data/Shared Stuff", "/", "quarrow:server/nas",
            "quarrow:network"});
    EXPECT_EQ(paths(store.current()), all);

    const auto saves = store.saveCount();
    EXPECT_EQ(Favorites::addMissingFromSidebar(store, sources, uuids), 0u);
    EXPECT_EQ(store.saveCount(), saves) << "nothing to add saves nothing";
}

TEST(SpecialFolders, ListsTheFoldersAndPlacesOnceBuilt)
{
    test::TempDir root;
    HostFiles files(root.path().string());
    test::FolderNames names;
    sim::SimKnownFolders knownFolders("/Users/ann");
    // A folder without a path gets no row, while the moved Music folder is titled by its last
    // component, "Sound", and falls back to the plain folder symbol.
    knownFolders.setUserFolder(KnownFolder::movies, std::nullopt);
    knownFolders.setUserFolder(KnownFolder::music, "/Users/ann/Sound/");
    // The iCloud Drive row depends on this folder being present under the temporary root.
    std::filesystem::create_directories(files.hostPath("/Users/ann/Library/Mobile Documents/com~apple~CloudDocs"));

    SpecialFolders special(names.context, files, knownFolders);
    using S = SpecialFolderSection;
    const std::vector<SpecialFolder> expected{
        {S::top, "Recents", "quarrow:recents", "clock", std::nullopt},
        {S::top, "Shared", "quarrow:shared", "person.2", std::nullopt},
        {S::favorites, "Applications", "/Applications", "a.square", std::nullopt},
        {S::favorites, "Desktop", "/Users/ann/Desktop", "menubar.dock.rectangle", std::nullopt},
        {S::favorites, "Documents", "/Users/ann/Documents", "doc", std::nullopt},
        {S::favorites, "Downloads", "/Users/ann/Downloads", "arrow.down.circle", std::nullopt},
        {S::favorites, "Sound", "/Users/ann/Sound", "folder", std::nullopt},
        {S::favorites, "Pictures", "/Users/ann/Pictures", "photo", std::nullopt},
        {S::locations, "iCloud Drive", "/Users/ann/Library/Mobile Documents/com~apple~CloudDocs", "icloud",
            std::nullopt},
        {S::locations, "Home", "/Users/ann", "house", "Home"},
        {S::locations, "Ann's iMac", "quarrow:computer", "desktopcomputer", std::nullopt},
        {S::locations, "AirDrop", "quarrow:airdrop", "dot.radiowaves.left.and.right", std::nullopt},
        {S::locations, "Network", "quarrow:network", "network", std::nullopt},
    };
    EXPECT_EQ(special.rows(), expected);

    names.system.clearComputerName();
    knownFolders.setUserFolder(KnownFolder::movies, "/Users/ann/Movies");
    EXPECT_EQ(special.rows(), expected) << "kept for the life of the list";

    SpecialFolders fresh(names.context, files, knownFolders);
    // Removed after `fresh` is constructed but before its first rows(), so the missing row shows
    // that the list is built on that call. Movies adds a row and iCloud Drive takes one away,
    // which keeps the count at 13.
    std::filesystem::remove_all(files.hostPath("/Users/ann/Library"));
    const auto& rows = fresh.rows();
    EXPECT_EQ(rows.size(), expected.size()) << "Movies in, iCloud Drive out";
    // Third from the end is the computer's row, ahead of AirDrop and Network. With the computer
    // name cleared, it shows the general title.
    EXPECT_EQ(rows[rows.size() - 3].title, "Computer");
}

TEST(SpecialFolders, PlacesCarryTheTitlesTheProgramGivesThemEverywhere)
{
    test::TempDir root;
    HostFiles files(root.path().string());
    test::FolderNames names;
    CatalogueLocalizer german(
        {{"Recents", "Zuletzt benutzt"}, {"Shared", "Geteilt"}, {"AirDrop", "AirDrop"}, {"Network", "Netzwerk"}});
    // `names.context` is tied to the base localizer, so the German titles need a context of their
    // own over the same system and volumes.
    FolderInfoContext context{names.system, names.volumes, german, std::make_unique<MutexLock>()};
    sim::SimKnownFolders knownFolders("/Users/ann");

    SpecialFolders special(context, files, knownFolders);
    std::map<std::string, std::string> titles;
    for (const auto& row : special.rows())
        if (Place::fromURL(row.url))
            titles[row.url] = row.title;
    // A place without a row makes operator[] insert an empty title, which then fails the
    // comparison.
    for (const auto& place : {Place::recents(), Place::shared(), Place::airDrop(), Place::network()})
        EXPECT_EQ(titles[place.url()], place.title(names.system, german)) << place.url();
    // Pins one translated text, since the loop above would also pass if both sides ignored the
    // catalogue.
    EXPECT_EQ(titles["quarrow:network"], "Netzwerk");
}

} // namespace
} // namespace quarrow
