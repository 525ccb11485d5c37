/*
 * Checks what is reported about folders and volumes: whether they are mounted, the kind of drive,
 * the icon symbol and the name to display. Answers come from the path, the mount table and, for
 * local devices, a disk description whose look-ups the simulated volumes count. A
 * FolderInfoContext remembers what was looked up, so several tests ask twice, or change the disk
 * in between, and expect the first answer and an unchanged count. One test asks from several
 * queues at once, with a context guarded by the runtime's own lock.
 */
#include "folders/FolderInfo.h"

#include <mutex>

#include <gtest/gtest.h>

#include "folders/FolderInfoContext.h"
#include "platform/Localization.h"
#include "platform/Runtime.h"
#include "runtime/QueueSupport.h"
#include "runtime/SimRuntime.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"

namespace quarrow {
namespace {

/// A Mac with a named startup disk, an external drive, a card reader, a disk nobody describes and a network share.
class FolderInfoTest : public ::testing::Test {
protected:
    FolderInfoTest()
    {
        // The mounts and descriptions differ on purpose. The data volume and Plain have no
        // description, Odd has one with all its fields unset, and Ram has a source that is not a
        // device path. The first two fields of a description decide the kind of drive: {true,
        // false} is built in, {false, false} external and {false, true} removable.
        volumes.addMount({"/", "/dev/disk3s1s1", true, "apfs"});
        volumes.addMount({"/System/Volumes/Data", "/dev/disk3s5", true, "apfs"});
        volumes.addMount({"/Volumes/Backup", "/dev/disk4s1", true, "apfs"});
        volumes.addMount({"/Volumes/Card", "/dev/disk5s1", true, "msdos"});
        volumes.addMount({"/Volumes/Plain", "/dev/disk6s1", true, "hfs"});
        volumes.addMount({"/Volumes/Odd", "/dev/disk7s1", true, "hfs"});
        volumes.addMount({"/Volumes/Share", "//ann@nas/Share", false, "smbfs"});
        volumes.addMount({"/Volumes/Ram", "ramfs", true, "tmpfs"});
        volumes.addDisk("disk3s1s1", {true, false, "Ann's Disk"});
        volumes.addDisk("disk4s1", {false, false, "Backup"});
        volumes.addDisk("disk5s1", {false, true, "CARD"});
        volumes.addDisk("disk7s1", {std::nullopt, std::nullopt, std::nullopt});
    }

    // Made on first use and then kept, so repeated calls in a test share what was looked up. The
    // test framework creates a new fixture for each test, so nothing carries over to the next one.
    FolderInfoContext& context()
    {
        if (!made)
            made = std::make_unique<FolderInfoContext>(system, volumes, localizer, std::make_unique<MutexLock>());
        return *made;
    }

    sim::SimSystemInfo system{"/Users/ann"};
    sim::SimVolumes volumes;
    // Just "Trash" is translated; other names, such as "iCloud Drive", are expected in their base
    // form.
    CatalogueLocalizer localizer{{{"Trash", "Papierkorb"}}};
    // Declared last so that it is destroyed first, before the system, volumes and localizer it was
    // made with.
    std::unique_ptr<FolderInfoContext> made;
};

TEST_F(FolderInfoTest, MountTableQueries)
{
    EXPECT_EQ(FolderInfo::allMounts(volumes).size(), 8u);
    auto network = FolderInfo::networkMounts(volumes);
    ASSERT_EQ(network.size(), 1u);
    EXPECT_EQ(network[0].mountPoint, "/Volumes/Share");
    EXPECT_TRUE(FolderInfo::isMounted(volumes, "/Volumes/Backup"));
    // Mount points are compared as exact texts: neither a trailing slash nor a parent folder
    // matches.
    EXPECT_FALSE(FolderInfo::isMounted(volumes, "/Volumes/Backup/"));
    EXPECT_FALSE(FolderInfo::isMounted(volumes, "/Volumes"));

    // An unreadable mount table counts as an empty one, so even "/" is then reported as not
    // mounted.
    volumes.setMountTableFails(true);
    EXPECT_TRUE(FolderInfo::allMounts(volumes).empty());
    EXPECT_FALSE(FolderInfo::isMounted(volumes, "/"));
}

TEST_F(FolderInfoTest, DriveKindsComeFromTheDiskDescriptionOncePerDevice)
{
    struct Case {
        const char* mountPoint;
        FolderInfo::DriveKind kind;
    };
    // A local drive counts as built in unless its description says otherwise. That covers Plain,
    // which has no description, Odd, whose description is empty, and Ram.
    const Case cases[] = {
        {"/", FolderInfo::DriveKind::builtIn},
        {"/Volumes/Backup", FolderInfo::DriveKind::external},
        {"/Volumes/Card", FolderInfo::DriveKind::removable},
        {"/Volumes/Plain", FolderInfo::DriveKind::builtIn},
        {"/Volumes/Odd", FolderInfo::DriveKind::builtIn},
        {"/Volumes/Share", FolderInfo::DriveKind::network},
        {"/Volumes/Ram", FolderInfo::DriveKind::builtIn},
    };
    // The second round must be answered from memory. Plain shows that a look-up that finds nothing
    // is remembered as well: 14 questions lead to 5 look-ups.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            for (const auto& mount : volumes.mountTable()) {
                if (mount.mountPoint == c.mountPoint) {
                    EXPECT_EQ(FolderInfo::driveKind(context(), mount), c.kind) << c.mountPoint;
                }
            }
        }
    }

    // One look-up for each "/dev/" device of a local mount; the share and "ramfs" are never looked up.
    EXPECT_EQ(volumes.diskDescriptionLookups(), 5u);

    // With the description gone, a new look-up could no longer say "removable", so the answer has
    // to be the remembered one. The mount is written out by hand here, which shows that an equal
    // description of it is enough.
    volumes.removeDisk("disk5s1");
    EXPECT_EQ(FolderInfo::driveKind(context(), {"/Volumes/Card", "/dev/disk5s1", true, "msdos"}),
        FolderInfo::DriveKind::removable);
    EXPECT_EQ(volumes.diskDescriptionLookups(), 5u);
}

TEST_F(FolderInfoTest, QueuesAskingAtOnceShareOneLookUpPerDevice)
{
    SimRuntime runtime;
    // Makes a look-up take time on the runtime's clock, so the other queues can ask while the
    // first look-up is still under way.
    volumes.setDescriptionLatency(runtime.clock(), seconds(0.05));
    // The lock comes from the same runtime as the queues, unlike the plain mutex of the fixture's
    // context.
    FolderInfoContext shared(system, volumes, localizer, runtime.makeLock());
    const Mount card{"/Volumes/Card", "/dev/disk5s1", true, "msdos"};

    std::vector<FolderInfo::DriveKind> answers;
    std::vector<std::shared_ptr<Queue>> queues;
    for (const char* label : {"first", "second", "third"}) {
        auto queue = runtime.makeQueue(label, QueuePriority::userInitiated);
        queue->async([&] {
            auto kind = FolderInfo::driveKind(shared, card);
            // `answers` is changed on the main queue alone, so it needs no lock. `kind` is
            // captured by value because the local variable is gone when this block runs.
            runtime.mainQueue().async([&answers, kind] { answers.push_back(kind); });
        });
        // Holds on to the queues until the test ends, past the wait for their answers.
        queues.push_back(queue);
    }
    // The blocks refer to local variables, so the test waits for all three answers before it goes
    // on. Even three look-ups in a row would take 0.15 seconds, well within the limit; the count
    // below is what tells one from three.
    ASSERT_TRUE(runtime.runUntil([&] { return answers.size() == 3; }, seconds(1)));
    EXPECT_EQ(answers, std::vector<FolderInfo::DriveKind>(3, FolderInfo::DriveKind::removable));
    EXPECT_EQ(volumes.diskDescriptionLookups(), 1u);
}

TEST_F(FolderInfoTest, FolderIconSymbols)
{
    struct Case {
        const char* name;
        const char* path;
        const char* symbol;
    };
    // One trailing slash makes no difference. Special folders must match the whole path under this
    // user's home, so another user's Desktop is a plain folder. A drive symbol needs a path that
    // is itself a mounted volume, either "/" or one under /Volumes: a folder inside Backup, an
    // unmounted name and the data volume all get "folder".
    const Case cases[] = {
        {"home", "/Users/ann", "house"},
        {"home with trailing slash", "/Users/ann/", "house"},
        {"desktop", "/Users/ann/Desktop", "menubar.dock.rectangle"},
        {"documents", "/Users/ann/Documents", "doc"},
        {"downloads", "/Users/ann/Downloads", "arrow.down.circle"},
        {"movies", "/Users/ann/Movies", "film"},
        {"music", "/Users/ann/Music", "music.note"},
        {"pictures", "/Users/ann/Pictures", "photo"},
        {"own applications", "/Users/ann/Applications", "a.square"},
        {"applications", "/Applications", "a.square"},
        {"utilities", "/Applications/Utilities/", "wrench.and.screwdriver"},
        {"iCloud Drive", "/Users/ann/Library/Mobile Documents/com~apple~CloudDocs", "icloud"},
        {"trash", "/Users/ann/.Trash", "trash"},
        {"startup disk", "/", "internaldrive"},
        {"external volume", "/Volumes/Backup", "externaldrive"},
        {"external volume with trailing slash", "/Volumes/Backup/", "externaldrive"},
        {"folder on an external volume", "/Volumes/Backup/Photos", "folder"},
        {"removable card", "/Volumes/Card", "sdcard"},
        {"network share", "/Volumes/Share", "externaldrive.connected.to.line.below"},
        {"unmounted volume", "/Volumes/Gone", "folder"},
        {"mounted but not a volume root", "/System/Volumes/Data", "folder"},
        {"volumes folder itself", "/Volumes", "folder"},
        {"plain folder", "/Users/ann/Projects", "folder"},
        {"other user's desktop", "/Users/bob/Desktop", "folder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderInfo::folderIconSymbol(context(), c.path), c.symbol) << c.name;
}

TEST_F(FolderInfoTest, NetworkVolumeSymbolNeedsNoDiskDescription)
{
    // The mount table already marks the share as not local, which settles the symbol without
    // asking about a disk. A folder inside the share is not a volume and gets no symbol here.
    EXPECT_EQ(FolderInfo::volumeSymbol(context(), "/Volumes/Share"), "externaldrive.connected.to.line.below");
    EXPECT_EQ(FolderInfo::volumeSymbol(context(), "/Volumes/Share/Docs"), std::nullopt);
    EXPECT_EQ(volumes.diskDescriptionLookups(), 0u);
}

TEST_F(FolderInfoTest, DisplayNames)
{
    const std::string mobile = "/Users/ann/Library/Mobile Documents/";
    const std::string storage = "/Users/ann/Library/CloudStorage/";
    struct Case {
        const char* name;
        std::string path;
        const char* expected;
    };
    // An app container is named by the part after its last "~", so "iCloud~com~apple~Pages"
    // becomes "Pages", and its Documents folder takes the same name while other folders inside
    // keep their own. Cloud storage folders lose the account after "-"; "GoogleDrive" gains a
    // space, but "OneDrive" does not. These rules stop at the provider's or app's own folder:
    // deeper paths go by their last component.
    const Case cases[] = {
        {"startup disk", "/", "Ann's Disk"},
        {"last component", "/Users/ann/Projects", "Projects"},
        {"one trailing slash", "/Users/ann/Projects/", "Projects"},
        {"trash, localized", "/Users/ann/.Trash", "Papierkorb"},
        {"trash with trailing slash", "/Users/ann/.Trash/", "Papierkorb"},
        {"other user's trash", "/Users/bob/.Trash", ".Trash"},
        {"iCloud Drive", mobile + "com~apple~CloudDocs", "iCloud Drive"},
        {"iCloud Drive with trailing slash", mobile + "com~apple~CloudDocs/", "iCloud Drive"},
        {"folder in iCloud Drive", mobile + "com~apple~CloudDocs/Work", "Work"},
        {"app container", mobile + "iCloud~com~apple~Pages", "Pages"},
        {"app container documents", mobile + "iCloud~com~apple~Pages/Documents", "Pages"},
        {"other folder of an app container", mobile + "iCloud~com~apple~Pages/Data", "Data"},
        {"inside app documents", mobile + "iCloud~com~apple~Pages/Documents/Drafts", "Drafts"},
        {"mobile documents itself", "/Users/ann/Library/Mobile Documents", "Mobile Documents"},
        {"google drive", storage + "GoogleDrive-ann@example.com", "Google Drive"},
        {"one drive", storage + "OneDrive-Personal", "OneDrive"},
        {"provider without account", storage + "Dropbox", "Dropbox"},
        {"folder inside cloud storage", storage + "Dropbox/Work", "Work"},
        {"empty path", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderInfo::displayName(context(), c.path), c.expected) << c.name;
}

TEST_F(FolderInfoTest, StartupDiskNameFallsBackAndIsComputedOnce)
{
    struct Case {
        const char* name;
        std::optional<DiskDescription> disk;
        const char* expected;
    };
    const Case cases[] = {
        {"named", DiskDescription{true, false, "Work HD"}, "Work HD"},
        {"no volume name", DiskDescription{true, false, std::nullopt}, "Macintosh HD"},
        {"empty volume name", DiskDescription{true, false, ""}, "Macintosh HD"},
        {"no description", std::nullopt, "Macintosh HD"},
    };
    for (const auto& c : cases) {
        sim::SimVolumes disks;
        disks.addMount({"/", "/dev/disk1s1", true, "apfs"});
        if (c.disk)
            disks.addDisk("disk1s1", *c.disk);
        // A new context for each case, since the startup disk's name is remembered per context.
        FolderInfoContext fresh(system, disks, localizer, std::make_unique<MutexLock>());
        EXPECT_EQ(FolderInfo::displayName(fresh, "/"), c.expected) << c.name;
        // Changes the disk after the first answer. The old name must stay, the fallback included:
        // in the last case a description turns up for the first time and is still not looked up.
        disks.addDisk("disk1s1", {true, false, "Renamed"});
        EXPECT_EQ(FolderInfo::displayName(fresh, "/"), c.expected) << c.name;
        EXPECT_EQ(disks.diskDescriptionLookups(), 1u) << c.name;
    }
    // A desktop that calls the unnamed root folder otherwise says so; a volume's own name still wins.
    sim::SimVolumes disks;
    disks.addMount({"/", "/dev/sda1", true, "ext4"});
    // The last argument takes the place of "Macintosh HD" as the fallback. It applies here because
    // /dev/sda1 was given no description, hence no volume name.
    FolderInfoContext onLinux(system, disks, localizer, std::make_unique<MutexLock>(), "File System");
    EXPECT_EQ(FolderInfo::displayName(onLinux, "/"), "File System");
}

} // namespace
} // namespace quarrow
