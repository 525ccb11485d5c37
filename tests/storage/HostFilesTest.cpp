/*
 * Checks HostFiles on a real disk. A test gets its own temporary folder as the root, passes in
 * paths that start with a slash, and HostFiles maps them below that root. Results are checked
 * through HostFiles itself and, in several tests, on disk through std::filesystem. Failed writes
 * come either from a hook that HostFiles consults at the steps of an atomic write, or from real
 * conditions such as a missing folder.
 */
#include "storage/HostFiles.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace quarrow {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no specified order, so they are sorted before
    // comparison. The order is by character code, which puts "Library" ahead of "config.json".
    std::sort(names.begin(), names.end());
    return names;
}

class HostFilesTest : public ::testing::Test {
protected:
    // Must be declared before files, whose initializer reads its path; members are built in
    // declaration order.
    test::TempDir dir;
    HostFiles files{dir.path().string()};
};

TEST_F(HostFilesTest, PathsStayInsideTheRoot)
{
    EXPECT_EQ(files.hostPath("/Users/alex"), dir.path().string() + "/Users/alex");
    // A ".." with nothing left to remove is dropped, so both of them vanish and "etc/passwd" lands
    // below the root.
    EXPECT_EQ(files.hostPath("/../../etc/passwd"), dir.path().string() + "/etc/passwd");
    // Worked through by parts: "." and the empty part are skipped, ".." takes back "b", and the
    // trailing slash goes, which leaves "a" and "c".
    EXPECT_EQ(files.hostPath("/a/./b//../c/"), dir.path().string() + "/a/c");
    EXPECT_EQ(files.hostPath("/"), dir.path().string());
}

TEST_F(HostFilesTest, WriteReadAndModificationDate)
{
    ASSERT_TRUE(files.createDirectories("/Users/alex/Library"));
    EXPECT_TRUE(files.createDirectories("/Users/alex/Library")) << "an existing folder is success";
    EXPECT_TRUE(files.isDirectory("/Users/alex"));
    EXPECT_FALSE(files.modificationDate("/Users/alex/config.json"));
    EXPECT_FALSE(files.read("/Users/alex/config.json"));

    ASSERT_TRUE(files.writeAtomically("/Users/alex/config.json", bytesOf("one")));
    const auto first = files.modificationDate("/Users/alex/config.json");
    ASSERT_TRUE(first);
    ASSERT_TRUE(files.writeAtomically("/Users/alex/config.json", bytesOf("two")));
    EXPECT_EQ(*files.read("/Users/alex/config.json").value, bytesOf("two"));
    // Comparing the whole listing also shows that two successful writes left no temporary file
    // beside the target.
    EXPECT_EQ(namesIn(dir.path() / "Users/alex"), (std::vector<std::string>{"Library", "config.json"}));
    EXPECT_FALSE(files.isDirectory("/Users/alex/config.json"));
}

TEST_F(HostFilesTest, AReplacedFileKeepsItsPermissionsAndANewOneIsReadableByOthers)
{
    namespace fs = std::filesystem;
    const auto permissions = [&](const char* name) { return fs::status(dir.path() / name).permissions(); };
    ASSERT_TRUE(files.writeAtomically("/new.json", bytesOf("one")));
    EXPECT_EQ(permissions("new.json"), fs::perms(0644));

    // The mode is narrowed by hand to differ from the 0644 a new file gets. A write that renames a
    // fresh file into place without copying the old mode would widen it again.
    fs::permissions(dir.path() / "new.json", fs::perms(0600));
    ASSERT_TRUE(files.writeAtomically("/new.json", bytesOf("two")));
    EXPECT_EQ(permissions("new.json"), fs::perms(0600));
    EXPECT_EQ(*files.read("/new.json").value, bytesOf("two"));
}

TEST_F(HostFilesTest, LinksReadAsTheyAreWrittenAndAnAtomicWriteReplacesThemAsTheSystemDoes)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(files.createDirectories("/Users/alex/Sync"));
    ASSERT_TRUE(files.writeAtomically("/Users/alex/Sync/config.json", bytesOf("synced")));
    ASSERT_TRUE(files.createSymbolicLink("/Users/alex/absolute.json", "/Users/alex/Sync/config.json"));
    ASSERT_TRUE(files.createSymbolicLink("/Users/alex/relative.json", "Sync/config.json"));

    EXPECT_EQ(files.destinationOfSymbolicLink("/Users/alex/absolute.json"), "/Users/alex/Sync/config.json")
        << "a destination inside the root reads as the path inside it";
    EXPECT_EQ(files.destinationOfSymbolicLink("/Users/alex/relative.json"), "Sync/config.json");
    EXPECT_EQ(*files.read("/Users/alex/absolute.json").value, bytesOf("synced")) << "reads follow links";
    EXPECT_FALSE(files.destinationOfSymbolicLink("/Users/alex/Sync/config.json")) << "a file is no link";
    EXPECT_FALSE(files.destinationOfSymbolicLink("/Users/alex/missing.json"));

    // The rename puts the new file where the link was and does not follow it. The link becomes a
    // plain file holding "local", while its former destination still holds "synced".
    ASSERT_TRUE(files.writeAtomically("/Users/alex/relative.json", bytesOf("local")));
    EXPECT_FALSE(files.destinationOfSymbolicLink("/Users/alex/relative.json"));
    EXPECT_FALSE(fs::is_symlink(files.hostPath("/Users/alex/relative.json")));
    EXPECT_EQ(*files.read("/Users/alex/Sync/config.json").value, bytesOf("synced"));
}

TEST_F(HostFilesTest, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile)
{
    ASSERT_TRUE(files.writeAtomically("/config.json", bytesOf("old")));
    for (FileStep step : {FileStep::open, FileStep::write, FileStep::flush, FileStep::rename}) {
        // Returning a fault makes that step fail with the given text; returning nullopt lets the
        // step go ahead. So each pass gets through the earlier steps and fails at exactly one.
        files.setFaultHook([step](FileStep at, const std::string&) -> std::optional<HostFiles::Fault> {
            if (at == step)
                return HostFiles::Fault{"disk full"};
            return std::nullopt;
        });
        const auto result = files.writeAtomically("/config.json", bytesOf("new"));
        ASSERT_FALSE(result) << int(step);
        EXPECT_EQ(*result.error, "disk full");
        files.setFaultHook(nullptr);
        EXPECT_EQ(files.read("/config.json").value, bytesOf("old")) << int(step);
        // The listing must hold the target alone, so a failure after the temporary file was
        // created has to remove it too.
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"config.json"}) << int(step);
    }
}

TEST_F(HostFilesTest, ACrashMidWriteLeavesTheOldFileWhole)
{
    ASSERT_TRUE(files.writeAtomically("/config.json", bytesOf("old")));
    files.setFaultHook([](FileStep at, const std::string&) -> std::optional<HostFiles::Fault> {
        // By the rename step the new bytes are already in the temporary file, but the target is
        // untouched. The second field, true, marks the fault as a crash: cleanup is skipped, so
        // two names remain, unlike after the plain faults in the test above.
        if (at == FileStep::rename)
            return HostFiles::Fault{"crashed", true};
        return std::nullopt;
    });
    EXPECT_FALSE(files.writeAtomically("/config.json", bytesOf("new")));
    files.setFaultHook(nullptr);
    EXPECT_EQ(*files.read("/config.json").value, bytesOf("old"));
    EXPECT_EQ(namesIn(dir.path()).size(), 2u) << "the crash leaves its temporary file";
}

TEST_F(HostFilesTest, RealFailuresAreReported)
{
    EXPECT_FALSE(files.writeAtomically("/missing/config.json", bytesOf("x"))) << "the folder does not exist";
    ASSERT_TRUE(files.writeAtomically("/a.json", bytesOf("a")));
    ASSERT_TRUE(files.writeAtomically("/b.json", bytesOf("b")));
    // The refused move must leave its source in place, because the next move takes the same file
    // to a free name.
    EXPECT_FALSE(files.move("/a.json", "/b.json")) << "a move never replaces";
    ASSERT_TRUE(files.move("/a.json", "/c.json"));
    EXPECT_FALSE(files.exists("/a.json"));
    EXPECT_EQ(*files.read("/c.json").value, bytesOf("a"));
    // "/b.json" is a file, so no folder can be made beneath it.
    EXPECT_FALSE(files.createDirectories("/b.json/sub"));
}

TEST_F(HostFilesTest, AFileBeyondTheSizeCapIsRefusedWithoutBeingRead)
{
    ASSERT_TRUE(files.writeAtomically("/huge.json", bytesOf("{}")));
    // Extends the two-byte file to one byte past the cap, the smallest size that must be refused,
    // without building that much data in memory.
    std::filesystem::resize_file(dir.path() / "huge.json", HostFiles::maxReadSize + 1);

    const auto result = files.read("/huge.json");
    ASSERT_FALSE(result);
    // The message names the path as the caller gave it, not the host path below the temporary
    // folder.
    EXPECT_EQ(*result.error, "cannot read /huge.json: the file is larger than 64 MB");
    EXPECT_EQ(files.fileSize("/huge.json"), HostFiles::maxReadSize + 1);
}

} // namespace
} // namespace quarrow
