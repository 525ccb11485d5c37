/*
 * Writes GTK bookmark files into a temporary folder and checks the sidebar items read from them.
 * The tests cover how a line becomes a folder URL, a kept location or an empty entry, which of the
 * two bookmark files counts, and how the user's own folders are put ahead of the bookmarks. The
 * results are then passed on to `Favorites`, which turns them into a starter set of folders only.
 * Real folders are created because a `file` bookmark resolves only when its folder exists.
 */
#include "host/GtkBookmarks.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "favorites/Favorites.h"
#include "favorites/StarterSets.h"
#include "host/RealVolumes.h"
#include "host/XdgKnownFolders.h"
#include "platform/Localization.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUuidGenerator.h"
#include "storage/HostFiles.h"
#include "support/MemoryFavoritesStore.h"
#include "support/StandIns.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

using Items = std::vector<std::optional<std::string>>;

class GtkBookmarksTest : public ::testing::Test {
protected:
    std::string folder(const std::string& name)
    {
        const auto path = temp.path() / name;
        std::filesystem::create_directories(path);
        return path.string();
    }

    // Creates the parent folders first, since opening a stream does not. A second call for the
    // same file replaces its text.
    void write(const std::filesystem::path& file, const std::string& text)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Builds a new reader for each call, so a file rewritten between two calls is read afresh.
    Items items(FinderList list = FinderList::favoriteItems) const
    {
        return GtkBookmarks(files, bookmarks.string(), fallback.string()).items(list);
    }

    test::TempDir temp;
    HostFiles files;
    // Neither this file nor the fallback exists until a test writes it, which lets a test begin
    // with both missing.
    std::filesystem::path bookmarks = temp.path() / "config/gtk-3.0/bookmarks";
    std::filesystem::path fallback = temp.path() / "home/.gtk-bookmarks";
};

TEST_F(GtkBookmarksTest, FileBookmarksBecomeTheirFoldersAndOtherLocationsStayAsTheyAre)
{
    const auto root = "file://" + temp.path().string();
    // The result ends in a slash whether or not the bookmark did. It is an optional so that it can
    // stand in the table beside `std::nullopt`.
    const auto projects = std::optional(root + "/Projects/");
    // `%2520` must be decoded once, to a literal `%20` in the folder's name. Decoding twice would
    // give a space and miss the folder. `%235` is `#5`, which would start a fragment if left
    // unescaped in the URL.
    const auto hostile = root + "/-n%20it's%20%22quoted%22%20(1)%20%235%20%2520%20%C3%BC/";
    const auto twoLines = root + "/two%0Alines/";
    folder("Projects");
    folder("-n it's \"quoted\" (1) #5 %20 ü");
    folder("two\nlines");
    // A Latin-1 name, which is not UTF-8, stays percent-encoded: the URL is text any interface can carry.
    folder("caf\xE9");
    // Each pair is a line of the file and the item expected from it. A label after the first space
    // and a trailing carriage return are dropped. A missing folder, another host or an encoded
    // null byte gives an empty entry, which keeps its place in the list.
    const std::vector<std::pair<std::string, std::optional<std::string>>> lines{
        {root + "/Projects", projects},
        {root + "/-n%20it's%20%22quoted%22%20(1)%20%235%20%2520%20%C3%BC A label with  spaces", hostile},
        {root + "/two%0Alines\r", twoLines},
        {root + "/caf%E9", root + "/caf%E9/"},
        {root + "/Gone%20missing", std::nullopt},
        {"sftp://me@example.org/srv/data Server data", "sftp://me@example.org/srv/data"},
        {root + "/Projects/ trailing slash", projects},
        {"file://elsewhere" + temp.path().string() + "/Projects another host", std::nullopt},
        {root + "/nul%00byte", std::nullopt},
        {"", std::nullopt},
        {"not a uri at all", std::nullopt},
        {root + "/Projects", projects},
    };
    std::string text;
    Items expected;
    for (const auto& [line, item] : lines) {
        text += line + "\n";
        // The blank line and the one without a URI add no entry at all, not even an empty one, so
        // the 12 lines give 10 items.
        if (!line.empty() && !line.starts_with("not"))
            expected.push_back(item);
    }
    // Removes the last newline, so the final bookmark has to be read without one.
    text.pop_back();
    write(bookmarks, text);
    EXPECT_EQ(items(), expected) << "an empty line or one without a URI is no bookmark";

    // A starter set takes the folders, in order, and nothing else.
    test::DictDefaults defaults;
    const auto volumes = makeRealVolumes();
    const GtkBookmarks sidebar(files, bookmarks.string(), fallback.string());
    // The `sftp` location and the three empty entries fall away, leaving 6 of the 10 items.
    // Projects stays three times: repeats are not removed at this step.
    EXPECT_EQ(Favorites::sidebarItems(Favorites::SidebarSection::favorites, {sidebar, defaults, *volumes}),
        (std::vector<std::string>{*projects, hostile, twoLines, root + "/caf%E9/", *projects, *projects}));
}

TEST_F(GtkBookmarksTest, TheOlderFileCountsOnlyWhenTheNewOneIsMissing)
{
    const auto a = folder("a");
    const auto b = folder("b");
    EXPECT_EQ(items(), Items{}) << "neither file";

    write(fallback, "file://" + a + "\n");
    EXPECT_EQ(items(), Items{"file://" + a + "/"});

    write(bookmarks, "file://" + b + "\n");
    EXPECT_EQ(items(), Items{"file://" + b + "/"});

    // The older file still lists `a` at this point, so an empty result shows that the newer file
    // wins merely by existing.
    write(bookmarks, "");
    EXPECT_EQ(items(), Items{}) << "an empty list is a list";
}

TEST_F(GtkBookmarksTest, TheFileSystemIsTheOneVolume)
{
    // No bookmark file has been written here, so the volume does not depend on one.
    EXPECT_EQ(items(FinderList::favoriteVolumes), Items{"file:///"});
}

TEST_F(GtkBookmarksTest, TheSidebarStarterSetIsTheUserFoldersThenTheBookmarksEachOnce)
{
    const auto home = folder("home");
    folder("home/Documents");
    folder("home/Music");
    const auto projects = folder("Projects");
    const auto userDirs = temp.path() / "user-dirs.dirs";
    // The file names no folders, yet Documents and Music, which exist under the home folder, are
    // still expected below.
    write(userDirs, "");
    const XdgKnownFolders places(files, userDirs.string(), home);
    // Music and the home folder are already among the user's folders, so their bookmarks are left
    // out. Downloads was never created, so its bookmark becomes the empty entry at the end.
    write(bookmarks,
        "file://" + home + "/Music Music\nfile://" + projects + "\nfile://" + home + "/\nsmb://nas/share\nfile://"
            + home + "/Downloads\n");
    // Passing `places` is what puts the user's folders ahead of the bookmarks. The readers in the
    // other tests go without it.
    const GtkBookmarks sidebar(files, bookmarks.string(), fallback.string(), &places);
    const auto url = [](const std::string& path) { return "file://" + path + "/"; };
    EXPECT_EQ(sidebar.items(FinderList::favoriteItems),
        (Items{
            url(home), url(home + "/Documents"), url(home + "/Music"), url(projects), "smb://nas/share", std::nullopt}))
        << "a bookmark of a place is left out; one of a missing folder resolves to nothing";

    // Chosen during setup, the favorites section replaces the basic set with those folders.
    test::DictDefaults defaults;
    const auto volumes = makeRealVolumes();
    const sim::SimSystemInfo system(home);
    sim::SimUuidGenerator uuids;
    const BaseLocalizer localizer;
    // The store starts with the basic set, so the final comparison also shows that the old
    // favorites are replaced and not added to.
    MemoryFavoritesStore store(Favorites::basicSet(system, places, uuids, localizer));
    ASSERT_TRUE(Favorites::applyStarterChoice(store, defaults, Favorites::SidebarSections{.favorites = true},
        {sidebar, defaults, *volumes}, uuids, system, places, localizer));
    std::vector<std::string> paths;
    for (const auto& favorite : Favorites::allFolders(store.current()))
        paths.push_back(favorite.path);
    // The `smb` share and the empty entry are gone, and the favorites hold plain paths without the
    // URL's scheme or closing slash.
    EXPECT_EQ(paths, (std::vector<std::string>{home, home + "/Documents", home + "/Music", projects}));
}

} // namespace
} // namespace quarrow
