/*
 * Checks the name shown for the desktop's file manager. The first test feeds nameFrom() an entry's
 * name and categories as plain text; the second has forFolders() look up the session's real
 * default, and so needs Thunar installed.
 */
#include "host/linux/DesktopFileManager.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace quarrow {
namespace {

TEST(DesktopFileManagerTest, AFileManagersEntryGivesItsOwnName)
{
    struct Case {
        const char* name;
        const char* entryName;
        const char* categories;
        const char* expected;
    };
    // Either the FileManager or the Core category lets a name through, and the words "File
    // Manager" are cut from either end. With neither category the result is empty, even for
    // "Dolphin".
    const Case cases[] = {
        {"plain name", "Files", "GNOME;GTK;Utility;Core;FileManager;", "Files"},
        {"core application only", "Files", "GNOME;GTK;Utility;Core;", "Files"},
        {"words after the name", "Thunar File Manager", "System;Core;GTK;FileTools;FileManager;", "Thunar"},
        {"words before the name", "File Manager PCManFM", "System;FileTools;FileManager;Utility;Core;GTK;", "PCManFM"},
        {"nothing but the words", "File Manager", "FileManager;", ""},
        {"an editor that opens folders", "Visual Editor", "TextEditor;Development;IDE;", ""},
        {"no categories", "Dolphin", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopFileManager::nameFrom(c.entryName, c.categories), c.expected) << c.name;
}

TEST(DesktopFileManagerTest, TheApplicationTheDesktopOpensFoldersWithIsNamed)
{
    // The session's own defaults choose Thunar for folders, as its user would in the desktop's settings.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Stops the test before a null pointer could reach std::string.
    ASSERT_TRUE(config) << "runs in the X11 session";
    const std::string defaults = std::string(config) + "/mimeapps.list";
    std::ofstream(defaults) << "[Default Applications]\ninode/directory=thunar.desktop\n";
    EXPECT_EQ(DesktopFileManager::forFolders(), "Thunar");
    // Removed so that later tests in the session don't inherit this default.
    std::remove(defaults.c_str());
}

} // namespace
} // namespace quarrow
