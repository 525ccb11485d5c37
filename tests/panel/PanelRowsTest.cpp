/*
 * Turns stored favorites into panel rows and a folder's address into the target of the up button,
 * and checks the icons, titles, tool tips and addresses that result. A simulated world supplies
 * the files, volumes, defaults and texts, and the fixture bundles them into the sources that both
 * functions take. A row's own symbol wins over the stored default, and folders with a look of
 * their own, such as home and volumes, take no default at all.
 */
#include "panel/PanelRows.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "folders/FolderInfo.h"
#include "folders/FolderInfoContext.h"
#include "platform/Runtime.h"
#include "settings/AppSettings.h"
#include "sim/Finder.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"
#include "storage/StoredDefaults.h"

namespace quarrow {
namespace {

/// A simulated Mac with a backup volume mounted at /Volumes/Backup.
class PanelRowsTest : public ::testing::Test {
protected:
    PanelRowsTest()
    {
        // The folder is made before the mount, so that the mount point also exists among the
        // simulated files.
        world.files().createDirectories("/Volumes/Backup");
        world.volumes().addMount({"/Volumes/Backup", "/dev/disk4s1", true, "apfs"});
    }

    PanelRows::Sources sources()
    {
        return {world.defaults().standard(), folderInfo, world.systemInfo(), world.localizer()};
    }

    static FavoriteEntry folder(std::string id, std::string path, std::optional<std::string> symbol = std::nullopt)
    {
        return FavoriteEntry::folder(
            Favorite{std::move(id), std::move(path), std::nullopt, std::move(symbol), std::nullopt});
    }

    sim::World world;
    std::string home = world.homeFolder();
    // Members are built in the order they are declared, so this one has to stay below world, which
    // its initializer uses.
    FolderInfoContext folderInfo{world.systemInfo(), world.volumes(), world.localizer(), world.runtime().makeLock()};
};

TEST_F(PanelRowsTest, RowsCarryTheirOwnIconTheDefaultIconOrTheStandardOne)
{
    auto& defaults = world.defaults().standard();
    defaults.set(AppSettings::defaultFolderIcon, PlistValue(std::string("star")));
    defaults.set(AppSettings::defaultFolderIconTint, PlistValue(std::string("orange")));
    defaults.set(AppSettings::defaultGroupIcon, PlistValue(std::string("")));

    FavoriteGroup group{"g", "Group", {folder("child", home + "/Documents")}, std::nullopt, std::nullopt};
    FavoriteGroup ownGroup{"g2", "Own", {}, std::string("tray"), std::string("blue")};
    // Home is given with a trailing slash and must still be recognized as the home folder, or it
    // would get the default star.
    const auto items = PanelRows::items(
        {folder("plain", home + "/Projects"), folder("home", home + "/"), folder("volume", "/Volumes/Backup"),
            folder("place", "quarrow:airdrop"), folder("own", home + "/Projects", "heart"),
            FavoriteEntry::separator("sep"), FavoriteEntry::group(group), FavoriteEntry::group(ownGroup)},
        sources());

    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].asFolder()->icon, (IconStyle{"star", std::string("orange")}));
    EXPECT_EQ(items[0].asFolder()->url, sim::Finder::fileURL(home + "/Projects"));
    EXPECT_EQ(items[0].asFolder()->tooltip, home + "/Projects\nRight-click for options");
    EXPECT_EQ(items[1].asFolder()->icon, std::nullopt) << "the home folder shows its own symbol";
    EXPECT_EQ(items[2].asFolder()->icon, std::nullopt) << "a volume shows its drive";
    EXPECT_EQ(items[3].asFolder()->icon, std::nullopt);
    EXPECT_EQ(items[3].asFolder()->url, "quarrow:airdrop");
    EXPECT_EQ(items[3].asFolder()->title, "AirDrop");
    EXPECT_EQ(items[3].asFolder()->tooltip, "AirDrop\nRight-click for options");
    // The default tint goes with the default icon: a folder with its own symbol and no tint does
    // not turn orange.
    EXPECT_EQ(items[4].asFolder()->icon, (IconStyle{"heart", std::nullopt}));
    EXPECT_TRUE(items[5].isSeparator());
    EXPECT_EQ(items[6].asGroup()->icon, (IconStyle{"arrow.forward.folder", std::nullopt}));
    // Stops the test if the child is absent, since the next line indexes into the list.
    ASSERT_EQ(items[6].asGroup()->children.size(), 1u);
    EXPECT_EQ(items[6].asGroup()->children[0].asFolder()->title, "Documents");
    EXPECT_EQ(items[7].asGroup()->icon, (IconStyle{"tray", std::string("blue")}));
}

TEST_F(PanelRowsTest, TheUpFolderIsTheParentOrTheComputerAboveARoot)
{
    using Up = FolderPanelInterface::UpFolder;
    const std::string computer = "Alex\u2019s iMac";
    EXPECT_EQ(PanelRows::upFolder(sim::Finder::fileURL(home + "/Projects"), sources()),
        (Up{sim::Finder::fileURL(home), "alex"}));
    // The expected title is asked from FolderInfo instead of written out, so this checks that both
    // use the same name for the root.
    EXPECT_EQ(PanelRows::upFolder(sim::Finder::fileURL("/Users"), sources()),
        (Up{"file:///", FolderInfo::displayName(folderInfo, "/")}));
    EXPECT_EQ(PanelRows::upFolder(sim::Finder::fileURL("/"), sources()), (Up{"quarrow:computer", computer}));
    // A mounted volume leads up to the computer just as the root does; its parent in the file
    // system, /Volumes, is passed over.
    EXPECT_EQ(
        PanelRows::upFolder(sim::Finder::fileURL("/Volumes/Backup"), sources()), (Up{"quarrow:computer", computer}));
    // With no folder at all, or at a place that is not a file address, there is no level above.
    EXPECT_EQ(PanelRows::upFolder(std::nullopt, sources()), std::nullopt);
    EXPECT_EQ(PanelRows::upFolder("quarrow:network", sources()), std::nullopt);
}

} // namespace
} // namespace quarrow
