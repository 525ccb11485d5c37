/*
 * Checks how a location's URL becomes a themed icon name, with the user folders read from a real
 * user-dirs file through XdgKnownFolders. Local folders that aren't user folders get "folder";
 * URLs of another host or scheme, and text that is no URL, get an empty name.
 */
#include "host/ThemeFolderIcons.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/XdgKnownFolders.h"
#include "storage/HostFiles.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

TEST(ThemeFolderIconsTest, EachUserFolderHasItsThemeIconAndAnyOtherFolderThePlainOne)
{
    test::TempDir temp;
    HostFiles files;
    const auto userDirs = temp.path() / "user-dirs.dirs";
    // Documents is renamed, and music points at the home folder itself, which switches it off, so
    // /home/alex/Documents/ and /home/alex/Music/ are plain folders. Downloads isn't listed and
    // keeps its English name.
    std::ofstream(userDirs) << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME\"\n"
                               "XDG_PUBLICSHARE_DIR=\"/srv/public share\"\n";
    const XdgKnownFolders folders(files, userDirs.string(), "/home/alex");
    // Given with a slash here and without one above: neither spelling may change the result.
    const ThemeFolderIcons icons(folders, "/home/alex/");
    struct Row {
        const char* url;
        const char* icon;
    };
    const Row rows[]{
        {"file:///home/alex/", "user-home"},
        {"file:///home/alex", "user-home"},
        {"file:///home/alex/Desktop/", "user-desktop"},
        {"file:///home/alex/Dokumente/", "folder-documents"},
        {"file:///home/alex/Documents/", "folder"},
        {"file:///home/alex/Downloads/", "folder-download"},
        {"file:///home/alex/Pictures/", "folder-pictures"},
        {"file:///home/alex/Music/", "folder"},
        {"file:///home/alex/Videos/", "folder-videos"},
        {"file:///home/alex/Templates/", "folder-templates"},
        {"file:///srv/public%20share/", "folder-publicshare"},
        {"file://localhost/home/alex/Downloads/", "folder-download"},
        {"file:///home/alex/Projects/", "folder"},
        {"file:///", "folder"},
        {"file://elsewhere/home/alex/", ""},
        {"quarrow:network", ""},
        {"not a url", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(icons.iconName(row.url), row.icon) << row.url;
}

} // namespace
} // namespace quarrow
