/*
 * Checks how the user's folders are found from a user-dirs file, and how the first set of
 * favorites is built from them. A folder named in the file wins, one that points at the home
 * folder is switched off, and one without a usable line falls back to its English name below the
 * home folder. The second test passes the same lookup to Favorites::basicSet(), which also drops
 * folders that don't exist on disk.
 */
#include "host/XdgKnownFolders.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "favorites/StarterSets.h"
#include "platform/Localization.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUuidGenerator.h"
#include "storage/HostFiles.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

TEST(XdgKnownFoldersTest, TheUserDirsFileNamesTheFoldersAndTheEnglishNamesFillIn)
{
    test::TempDir temp;
    HostFiles files;
    const auto file = temp.path() / "user-dirs.dirs";
    // Made before the file exists and kept while the file is written twice, so the answers must
    // follow its current contents and not what was there at construction.
    const XdgKnownFolders folders(files, file.string(), "/home/alex/");

    EXPECT_EQ(folders.userFolder(KnownFolder::movies), "/home/alex/Videos") << "no file";

    // The order matters: the videos line that should count comes second, and "XDG_DESKTOP_DIRX"
    // comes after the real desktop line, so that matching by prefix would let "/wrong" win.
    std::ofstream(file) << "# written by xdg-user-dirs-update\n"
                           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                           "  XDG_DOCUMENTS_DIR =\t\"/srv/docs/\"\n"
                           "XDG_DOWNLOAD_DIR=\"$HOME/a \\\"quoted\\\" \\\\ $USER name\"\n"
                           "XDG_MUSIC_DIR=\"$HOME\"\n"
                           "XDG_PICTURES_DIR=\"relative/pictures\"\n"
                           "XDG_VIDEOS_DIR=\"$HOME/Old videos\"\n"
                           "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
                           "XDG_DESKTOP_DIRX=\"/wrong\"\n"
                           "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n";
    struct Row {
        const char* shows;
        KnownFolder folder;
        std::optional<std::string> path;
    };
    const Row rows[]{
        {"a folder under the home folder", KnownFolder::desktop, "/home/alex/Schreibtisch"},
        {"an absolute path, blanks around the equals sign", KnownFolder::documents, "/srv/docs"},
        {"escapes taken as they are, no other expansion", KnownFolder::downloads,
            "/home/alex/a \"quoted\" \\ $USER name"},
        {"the home folder itself: switched off", KnownFolder::music, std::nullopt},
        {"a value of another form: the English name", KnownFolder::pictures, "/home/alex/Pictures"},
        {"the last line counts", KnownFolder::movies, "/home/alex/Filme"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shows);
        EXPECT_EQ(folders.userFolder(row.folder), row.path);
    }

    // Replaces the whole file, so the earlier, valid desktop line can't supply the answer.
    std::ofstream(file) << "XDG_DESKTOP_DIR=\"$HOME/unclosed\n";
    EXPECT_EQ(folders.userFolder(KnownFolder::desktop), "/home/alex/Desktop") << "an unclosed value counts as none";
}

TEST(XdgKnownFoldersTest, ANewUserStartsWithHomeAndTheUserFoldersThatExist)
{
    struct Row {
        const char* shows;
        std::string userDirs;
        /// What is made under the home folder: folders, and files for the names ending in "!".
        std::vector<std::string> made;
        /// The basic set after the home folder.
        std::vector<std::string> expected;
    };
    // In the renamed row, Desktop, Downloads and Music exist on disk yet must not appear: the file
    // sends desktop to Schreibtisch, switches downloads off, and sends both pictures and music to
    // Bilder, which is listed once.
    const Row rows[]{
        {"all of them, in order; videos and templates are not among them", "",
            {"Music", "Pictures", "Downloads", "Documents", "Desktop", "Videos", "Templates"},
            {"Desktop", "Documents", "Downloads", "Pictures", "Music"}},
        {"missing folders are left out", "", {"Music", "Documents"}, {"Documents", "Music"}},
        {"a file where a folder would be is left out", "", {"Desktop!", "Downloads"}, {"Downloads"}},
        {"renamed folders; one switched off; two names for one folder count once",
            "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOWNLOAD_DIR=\"$HOME\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_MUSIC_DIR=\"$HOME/Bilder\"\n",
            {"Schreibtisch", "Desktop", "Downloads", "Bilder", "Music"}, {"Schreibtisch", "Bilder"}},
        {"nothing there: the home folder alone", "", {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shows);
        test::TempDir temp;
        HostFiles files;
        const auto home = temp.path() / "home";
        std::filesystem::create_directories(home);
        // Taken by value because the marker is cut off: "Desktop!" makes a plain file called
        // Desktop.
        for (auto name : row.made) {
            if (name.ends_with('!')) {
                name.pop_back();
                std::ofstream(home / name) << "not a folder";
            } else {
                std::filesystem::create_directories(home / name);
            }
        }
        const auto file = temp.path() / "user-dirs.dirs";
        std::ofstream(file) << row.userDirs;
        const XdgKnownFolders folders(files, file.string(), home.string());
        const sim::SimSystemInfo system(home.string());
        sim::SimUuidGenerator uuids;
        const BaseLocalizer localizer;

        const auto tree = Favorites::basicSet(system, folders, uuids, localizer);
        // The home folder leads every expected list, even when nothing exists below it.
        std::vector<std::string> paths{home.string()};
        for (const auto& name : row.expected)
            paths.push_back((home / name).string());
        std::vector<std::string> made;
        // An entry of another kind is recorded as a text that matches no path, so the comparison
        // reports it in its place in the list.
        for (const auto& entry : tree)
            made.push_back(entry.asFolder() ? entry.asFolder()->path : "not a folder");
        EXPECT_EQ(made, paths);
        // The comparison above doesn't stop the test when it fails, and front() on an empty tree
        // would be undefined.
        ASSERT_FALSE(tree.empty());
        EXPECT_EQ(tree.front().asFolder()->customName, "Home");
    }
}

} // namespace
} // namespace quarrow
