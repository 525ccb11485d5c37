/*
 * Checks the search for the folder that holds symbol_order.plist: the installed data folder,
 * reached by a path relative to the executable's folder, wins over the executable's own folder.
 * Each row builds a fresh prefix on the real disk, so one row's files can't satisfy another.
 * Results are compared as text, which is why an installed hit is expected with its "bin/.." still
 * in it.
 */
#include "host/ProgramDataFolder.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/HostFiles.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

TEST(ProgramDataFolderTest, TheSymbolSetIsFoundInTheInstalledTreeElseBesideTheExecutable)
{
    struct Row {
        const char* shows;
        /// The folders below the prefix that hold an order file.
        std::vector<std::string> holding;
        /// The folder found, below the prefix; absent: none.
        std::optional<std::string> found;
    };
    const Row rows[]{
        {"installed: the data folder beside bin", {"share/quarrow"}, "bin/../share/quarrow"},
        {"the build tree: beside the executable", {"bin"}, "bin"},
        {"both: the installed one", {"bin", "share/quarrow"}, "bin/../share/quarrow"},
        {"neither", {}, std::nullopt},
        {"only the search file is no symbol set", {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shows);
        test::TempDir prefix;
        HostFiles files;
        std::filesystem::create_directories(prefix.path() / "bin");
        std::filesystem::create_directories(prefix.path() / "share/quarrow");
        // Written for every row, so a search that accepted this file alone would fail the rows
        // expecting "bin" or nothing.
        std::ofstream(prefix.path() / "share/quarrow/symbol_search.plist") << "keywords";
        for (const auto& folder : row.holding)
            std::ofstream(prefix.path() / folder / "symbol_order.plist") << "names";
        // The executable's folder goes in with a trailing slash, but the build tree row expects it
        // back without one.
        const auto found
            = ProgramDataFolder::symbolSetFolder(files, (prefix.path() / "bin/").string(), "../share/quarrow");
        EXPECT_EQ(found, row.found ? std::optional((prefix.path() / *row.found).string()) : std::nullopt);
    }
    HostFiles files;
    EXPECT_EQ(ProgramDataFolder::symbolSetFolder(files, "", "../share/quarrow"), std::nullopt)
        << "an executable whose folder is not known";
}

} // namespace
} // namespace quarrow
