#include "host/XdgKnownFolders.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "storage/HostFiles.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

TEST(XdgKnownFoldersTest, TheUserDirsFileNamesTheFoldersAndTheEnglishNamesFillIn)
{
    test::TempDir temp;
    HostFiles files;
    const auto file = temp.path() / "user-dirs.dirs";
    const XdgKnownFolders folders(files, file.string(), "/home/alex/");

    EXPECT_EQ(folders.userFolder(KnownFolder::movies), "/home/alex/Videos") << "no file";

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

    std::ofstream(file) << "XDG_DESKTOP_DIR=\"$HOME/unclosed\n";
    EXPECT_EQ(folders.userFolder(KnownFolder::desktop), "/home/alex/Desktop") << "an unclosed value counts as none";
}

} // namespace
} // namespace quarrow
