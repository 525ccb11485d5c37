/*
 * Checks the names Finder shows for folders, special locations and connected servers. The folder
 * and location tests ask about a simulated World whose disks and computer name are set up or
 * changed beforehand, while the server test passes in a plain list of mounts and needs no world.
 * Special cases such as the home Trash, cloud folders and volume names come before the general
 * rule, which takes the last path component and drops certain extensions.
 */
#include "sim/FinderNames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/World.h"

namespace quarrow::sim {
namespace {

/// A fresh world (user "alex", startup disk "Macintosh HD") with an external disk named "Backup Disk" on
/// /Volumes/Backup and an undescribed stick on /Volumes/Stick.
class FinderNamesTest : public ::testing::Test {
protected:
    FinderNamesTest()
    {
        // The mount and the disk description are tied together by device: "/dev/disk4s1" here and
        // "disk4s1" below. The described name then replaces the folder name "Backup".
        world.volumes().addMount({"/Volumes/Backup", "/dev/disk4s1", true, "apfs"});
        world.volumes().addDisk("disk4s1", {false, false, "Backup Disk"});
        // No disk is described for this device, so its name falls back to the last path component,
        // "Stick".
        world.volumes().addMount({"/Volumes/Stick", "/dev/disk5s1", true, "msdos"});
    }

    World world;
};

TEST_F(FinderNamesTest, FoldersAreNamedAsFinderShowsThem)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Documents directly inside an app's iCloud folder takes the app's name, but Drafts below it
    // keeps its own. ".app" is dropped from "Safari.app" but not from a folder called just ".app",
    // and "v1.2" keeps its ending. Only the current user's .Trash is renamed, not bob's.
    const Case cases[] = {
        {"/", "Macintosh HD"},
        {"/Users/alex", "alex"},
        {"/Users/alex/", "alex"},
        {"/Users/alex/Documents", "Documents"},
        {"/Users/alex/.Trash", "Trash"},
        {"/Users/alex/Library/Mobile Documents/com~apple~CloudDocs", "iCloud Drive"},
        {"/Users/alex/Library/Mobile Documents/com~apple~CloudDocs/Work", "Work"},
        {"/Users/alex/Library/Mobile Documents/iCloud~com~apple~Pages", "Pages"},
        {"/Users/alex/Library/Mobile Documents/iCloud~com~apple~Pages/Documents", "Pages"},
        {"/Users/alex/Library/Mobile Documents/iCloud~com~apple~Pages/Documents/Drafts", "Drafts"},
        {"/Users/alex/Library/CloudStorage/GoogleDrive-alex@example.com", "Google Drive"},
        {"/Users/alex/Library/CloudStorage/OneDrive-Personal", "OneDrive"},
        {"/Users/alex/Library/CloudStorage/Dropbox", "Dropbox"},
        {"/Users/alex/Library/CloudStorage/Dropbox/Shared", "Shared"},
        {"/Volumes/Backup", "Backup Disk"},
        {"/Volumes/Stick", "Stick"},
        {"/Volumes/Backup/Photos", "Photos"},
        {"/Applications/Safari.app", "Safari"},
        {"/Users/alex/Library/Scripts.localized", "Scripts"},
        {"/Users/alex/Projects/v1.2", "v1.2"},
        {"/Users/alex/Projects/.app", ".app"},
        {"/Users/bob/.Trash", ".Trash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderNames::folderName(world, c.path), c.name) << c.path;
}

TEST_F(FinderNamesTest, TheStartupDiskIsNamedAfterItsVolume)
{
    world.volumes().addDisk("disk3s1s1", {true, false, "Studio"});
    EXPECT_EQ(FinderNames::folderName(world, "/"), "Studio");
    world.volumes().removeDisk("disk3s1s1");
    EXPECT_EQ(FinderNames::folderName(world, "/"), "Macintosh HD");
    // The names above were resolved from disk descriptions, yet the counter must stay at zero so
    // that it measures the program's lookups alone.
    EXPECT_EQ(world.volumes().diskDescriptionLookups(), 0u) << "Finder's own reads are not the program's";
}

TEST_F(FinderNamesTest, LocationsAreTitledAsFinderShowsThem)
{
    struct Case {
        Location location;
        const char* title;
    };
    const Case cases[] = {
        {Location::computer(), "Alex\u2019s iMac"},
        {Location::network(), "Network"},
        {Location::recents(), "Recents"},
        {Location::shared(), "Shared"},
        {Location::airDrop(), "AirDrop"},
        {Location::server("nas"), "nas"},
        {Location::tag("Red"), "Red"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FinderNames::locationTitle(world, c.location), c.title) << c.title;

    // Without a computer name the title becomes the generic "Computer". The calls below also show
    // that title() accepts either a location or a path.
    world.systemInfo().clearComputerName();
    EXPECT_EQ(FinderNames::title(world, Location::computer()), "Computer");
    EXPECT_EQ(FinderNames::title(world, std::string("/Users/alex")), "alex");
}

TEST(FinderServerNames, ConnectedServersAreListedOnceByTheirHost)
{
    const std::vector<Mount> mounts{
        {"/", "/dev/disk3s1s1", true, "apfs"},
        {"/Volumes/Media", "//alex@nas.lan/Media", false, "smbfs"},
        {"/Volumes/Other", "//nas.lan/Other", false, "smbfs"},
        {"/Volumes/Share", "//192.168.1.20/Share", false, "smbfs"},
        {"/Volumes/files", "https://dav.example.com/files", false, "webdav"},
        {"/Volumes/home", "fileserver:/export/home", false, "nfs"},
        {"/Volumes/Disk", "/dev/disk9s1", false, "apfs"},
        {"/Volumes/Docs", "//alex@office/Docs", true, "smbfs"},
    };
    // Hosts are cut at the first dot and listed once in order of appearance, so both nas.lan
    // mounts give one "nas", while a numeric address stays whole. Disk is left out because its
    // source is a local device, and Docs because its third field is true.
    EXPECT_EQ(FinderNames::serverNames(mounts), (std::vector<std::string>{"nas", "192.168.1.20", "dav", "fileserver"}));
}

} // namespace
} // namespace quarrow::sim
