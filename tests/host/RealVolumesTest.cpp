/*
 * Covers the mount table twice: parseMountTable on a fixed text with exact results, then the
 * running system, where only general facts can be checked, such as a mount at "/". The second test
 * also checks the form of the home folder and computer name.
 */
#include "host/RealVolumes.h"

#include <gtest/gtest.h>

#include "host/RealSystemInfo.h"

namespace quarrow {
namespace {

TEST(RealVolumes, ParsesTheKernelMountTable)
{
    // Blanks separate the fields, so the kernel writes a space inside a name as \040 and a
    // backslash as \134. The empty line and the one with too few fields are skipped, so seven
    // lines give five mounts; the last counts without a newline.
    const char* text = "/dev/vda1 / ext4 rw,relatime 0 0\n"
                       "proc /proc proc rw 0 0\n"
                       "//nas/My\\040Share /mnt/My\\040Share cifs rw 0 0\n"
                       "nas:/export /home/ann/back\\134slash nfs4 rw 0 0\n"
                       "\n"
                       "broken-line-with-two fields\n"
                       "/dev/sdb1\t/media/ann/CARD\tvfat rw 0 0";
    const std::vector<Mount> expected{
        {"/", "/dev/vda1", true, "ext4"},
        {"/proc", "proc", true, "proc"},
        {"/mnt/My Share", "//nas/My Share", false, "cifs"},
        {"/home/ann/back\\slash", "nas:/export", false, "nfs4"},
        {"/media/ann/CARD", "/dev/sdb1", true, "vfat"},
    };
    EXPECT_EQ(parseMountTable(text), expected);
}

TEST(RealVolumes, ReadsThisSystem)
{
    auto volumes = makeRealVolumes();
    bool hasRoot = false;
    for (const auto& mount : volumes->mountTable())
        hasRoot = hasRoot || mount.mountPoint == "/";
    EXPECT_TRUE(hasRoot);
    EXPECT_EQ(volumes->diskDescription("no-such-disk"), std::nullopt);
    // A disk name must not work as a path that climbs to another folder.
    EXPECT_EQ(volumes->diskDescription("../../etc"), std::nullopt);

    auto system = makeRealSystemInfo();
    const auto home = system->homeDirectory();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.front(), '/');
    EXPECT_TRUE(home == "/" || home.back() != '/');
    EXPECT_NE(system->computerName(), std::optional<std::string>(""));
}

} // namespace
} // namespace quarrow
