/*
 * Checks how replaced versions of the favorites file are named, kept, trimmed and restored. The
 * name tests call the naming functions directly, while the ConfigBackupsTest cases save through a
 * store and then read the Backups folder. A save first keeps the file it is about to replace, so
 * Backups runs one save behind the file. If that version cannot be kept, the file is left alone
 * and a setting marks it as unsaved.
 */
#include "favorites/ConfigBackups.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "FavoritesFixture.h"
#include "settings/AppSettings.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

using test::ConfigMac;
using test::folder;

const std::string configPath = "/Users/alex/Library/Application Support/Quarrow/config.json";
const std::string backupsPath = "/Users/alex/Library/Application Support/Quarrow/Backups";

// The first field becomes part of the test's name, so it has to be unique and free of spaces and
// punctuation.
struct NameCase {
    const char* shows;
    const char* name;
    bool isConflictedCopy;
};

class ConflictedCopyNames : public ::testing::TestWithParam<NameCase> { };

TEST_P(ConflictedCopyNames, AreToldFromTheFileAndItsOtherNeighbours)
{
    EXPECT_EQ(Favorites::isConflictedCopyName("config.json", GetParam().name), GetParam().isConflictedCopy)
        << GetParam().name;
}

// A bare number marks a copy from 2 on and without a leading zero, so "config 2.json" is one but
// "config 1.json" and "config 02.json" are not, while "(1)" in parentheses is. Names of kept
// versions also start with "config 2" and must still come out false.
INSTANTIATE_TEST_SUITE_P(Names, ConflictedCopyNames,
    ::testing::Values(NameCase{"Dropbox", "config (Alex\u2019s MacBook\u2019s conflicted copy 2026-12-01).json", true},
        NameCase{"DropboxWithoutAMachine", "config (conflicted copy).json", true},
        NameCase{"DropboxInCapitals", "config (Conflicted Copy 2026-12-01).json", true},
        NameCase{"FinderOrICloudDuplicate", "config 2.json", true},
        NameCase{"BrowserOrDriveDuplicate", "config (1).json", true},
        NameCase{"Syncthing", "config.sync-conflict-20261201-101010-ABCDEFG.json", true},
        NameCase{"TheFileItself", "config.json", false}, NameCase{"AnotherProgramsFile", "configure.json", false},
        NameCase{"AnExport", "config export.json", false}, NameCase{"OneIsNoDuplicateNumber", "config 1.json", false},
        NameCase{"ALeadingZeroIsNoDuplicateNumber", "config 02.json", false},
        NameCase{"AnotherExtension", "config 2.txt", false},
        NameCase{"TheUnreadableEntriesCopy", "config.json.unreadable-entries", false},
        NameCase{"AKeptVersion", "config 2026-12-16 at 23.14.05.json", false},
        NameCase{"AnEmptyParenthesis", "config ().json", false}),
    [](const auto& info) { return std::string(info.param.shows); });

TEST(BackupNames, ReadBackWhatTheyWereMadeFromAndSortNewestFirst)
{
    const auto time = WallTime(std::chrono::seconds(1'800'000'000));
    // The last argument is the sequence number for versions of the same second: 1 adds nothing to
    // the name, 2 adds " (2)".
    const auto first = Favorites::backupName(configPath, time, 1);
    const auto second = Favorites::backupName(configPath, time, 2);
    const auto later = Favorites::backupName(configPath, time + std::chrono::seconds(1), 1);
    ASSERT_TRUE(first.starts_with("config ") && first.ends_with(".json")) << first;
    EXPECT_TRUE(second.ends_with(" (2).json")) << second;

    const auto parsed = Favorites::parseBackupName(configPath, first);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->sequence, 1);
    EXPECT_EQ(parsed->path, backupsPath + "/" + first);
    // Only the length is compared, because the text is in local time and its digits depend on the
    // zone the test runs in.
    EXPECT_EQ(parsed->timeText.size(), std::string("2027-01-15 08:00:00").size()) << parsed->timeText;
    EXPECT_EQ(Favorites::parseBackupName(configPath, second)->sequence, 2);

    // Each name differs in one way from what backupName() produces: no time at all, a sequence of
    // 1 that is never written out, a sequence that is no number, seconds with one digit, or
    // another file's stem.
    for (const char* other : {"config.json", "config 2.json", "config 2026-12-16 at 23.14.05 (1).json",
             "config 2026-12-16 at 23.14.05 (x).json", "config 2026-12-16 at 23.14.5.json",
             "settings 2026-12-16 at 23.14.05.json"})
        EXPECT_FALSE(Favorites::parseBackupName(configPath, other)) << other;

    test::TempDir dir;
    ConfigMac mac(dir.path());
    // Written in an order that is not the expected one, so the result shows real sorting: by time
    // first, then by the higher sequence number.
    for (const auto& name : {first, later, second})
        mac.edit(backupsPath + "/" + name, "{}");
    std::vector<std::string> order;
    for (const auto& backup : Favorites::backups(mac.files, configPath))
        order.push_back(backup.name);
    EXPECT_EQ(order, (std::vector<std::string>{later, second, first}));
}

TEST(BackupNames, NameTheSameInstantTheSameInEveryTimeZone)
{
    const auto time = WallTime(std::chrono::seconds(1'800'000'000)); // 2027-01-15 08:00:00 UTC
    const char* zone = std::getenv("TZ");
    // Copied into a string because setenv() below may invalidate the pointer that getenv()
    // returned.
    const std::optional<std::string> saved = zone ? std::optional<std::string>(zone) : std::nullopt;
    // In these zone texts the sign is reversed: JST-9 is nine hours ahead of UTC. NPT-5:45 adds an
    // offset that is not a whole number of hours.
    for (const char* other : {"UTC0", "JST-9", "PST8PDT", "NPT-5:45"}) {
        ::setenv("TZ", other, 1);
        ::tzset();
        const auto name = Favorites::backupName(configPath, time, 1);
        EXPECT_EQ(name, "config 2027-01-15 at 08.00.00 UTC.json") << other;
        const auto parsed = Favorites::parseBackupName(configPath, name);
        ASSERT_TRUE(parsed) << other;
        EXPECT_EQ(parsed->time, time) << other;
    }
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
    // 08:00 UTC plus nine hours is 17:00.
    EXPECT_EQ(Favorites::parseBackupName(configPath, "config 2027-01-15 at 08.00.00 UTC (3).json")->timeText,
        "2027-01-15 17:00:00")
        << "shown in the local time";
    EXPECT_EQ(
        Favorites::parseBackupName(configPath, "config 2027-01-15 at 08.00.00.json")->timeText, "2027-01-15 08:00:00")
        << "a name of an earlier version shows its local time as it is";
    // Puts the zone back, or removes it if none was set, for tests that run later in the same
    // process.
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

class ConfigBackupsTest : public ::testing::Test {
protected:
    // The store's start-up work is finished before a test saves, so it cannot mix with the
    // versions the test counts.
    ConfigBackupsTest()
        : mac(dir.path())
    {
        mac.store->start();
        mac.runtime.runUntilIdle();
    }

    /// A file as another computer wrote it, distinct for each `n`.
    static std::string configText(int n, const std::string& who)
    {
        // The raw string is split to insert the path: configText(3, "Legacy") holds the path
        // "/Legacy3".
        return R"({"favorites": [{"type": "folder", "id": "x", "path": "/)" + who + std::to_string(n) + R"("}]})";
    }

    /// A save whose file differs from every one before.
    void saveDistinct(int n) { mac.store->save({folder("f", "/Users/alex/F" + std::to_string(n))}); }

    std::size_t keptCount() { return Favorites::backups(mac.files, configPath).size(); }

    /// Fails writes and new folders inside Backups only.
    void refuseBackups()
    {
        // Reading still works, so versions kept earlier can be found, and config.json itself stays
        // writable. A file left unchanged under this hook is therefore the store's decision and
        // not a failed write.
        mac.files.setFaultHook([](FileStep step, const std::string& path) -> std::optional<HostFiles::Fault> {
            if ((step == FileStep::write || step == FileStep::createDirectory) && path.starts_with(backupsPath))
                return HostFiles::Fault{"Permission denied", false};
            return std::nullopt;
        });
    }

    // Declared before mac, which works inside this folder, so the folder outlives it.
    test::TempDir dir;
    ConfigMac mac;
};

TEST_F(ConfigBackupsTest, EachReplacedVersionIsKeptAndOnlyTheNewestTwentyStay)
{
    for (int n = 1; n <= 25; ++n) {
        saveDistinct(n);
        // The very first save already keeps a version, because a file exists before it.
        EXPECT_EQ(keptCount(), std::min<std::size_t>(std::size_t(n), Favorites::keptVersions)) << n;
    }
    // The file itself now holds F25, so the folder holds F24 down to F5, which is 24 - 5 + 1 = 20
    // versions.
    const auto kept = Favorites::backups(mac.files, configPath);
    // The newest version kept is the file the last save replaced; the oldest the one the 25th-but-19 save replaced.
    EXPECT_NE(mac.text(kept.front().path).find("/Users/alex/F24"), std::string::npos);
    EXPECT_NE(mac.text(kept.back().path).find("/Users/alex/F5"), std::string::npos);
    // Nothing but the versions and no temporary file is left in the folder.
    EXPECT_EQ(mac.files.contentsOfDirectory(backupsPath)->size(), Favorites::keptVersions);
}

TEST_F(ConfigBackupsTest, AVersionJustKeptStaysAmongVersionsFromAMacWhoseClockReadsLater)
{
    saveDistinct(1);
    // Twenty versions from another Mac sharing the folder, named hours to years ahead of this one's clock: by an
    // earlier program version in its local time, and by this one in UTC.
    for (int n = 0; n < 10; ++n) {
        mac.edit(
            backupsPath + "/config 2099-01-01 at 10.00." + std::to_string(10 + n) + ".json", configText(n, "Legacy"));
        mac.edit(backupsPath + "/config 2099-01-02 at 10.00." + std::to_string(10 + n) + " UTC.json",
            configText(n, "Ahead"));
    }
    // The twenty files written above plus the one that the first save kept. Files put there
    // directly are not trimmed; that happens with the next save.
    ASSERT_EQ(keptCount(), Favorites::keptVersions + 1);

    // Keeps F1 under today's time, which is older than all twenty foreign names. Trimming by time
    // alone would remove it at once, so the version just kept has to be spared.
    saveDistinct(2);
    auto kept = Favorites::backups(mac.files, configPath);
    EXPECT_EQ(kept.size(), Favorites::keptVersions);
    const auto mine = [&] {
        return std::count_if(kept.begin(), kept.end(),
            [&](const Favorites::Backup& b) { return mac.text(b.path).find("/Users/alex/F1") != std::string::npos; });
    };
    EXPECT_EQ(mine(), 1) << "the version this save kept is still there";
    // The last UTC name, with 10 + 9 = 19 seconds. The two groups are a whole day apart, so their
    // order is the same in whichever zone the local names are read.
    EXPECT_EQ(kept.front().name, "config 2099-01-02 at 10.00.19 UTC.json") << "newest first";

    // Now F2 is the version just kept and has to survive in the same way; nothing is required of
    // F1 any more.
    saveDistinct(3);
    kept = Favorites::backups(mac.files, configPath);
    EXPECT_EQ(kept.size(), Favorites::keptVersions);
    EXPECT_NE(
        std::find_if(kept.begin(), kept.end(),
            [&](const Favorites::Backup& b) { return mac.text(b.path).find("/Users/alex/F2") != std::string::npos; }),
        kept.end());
}

TEST_F(ConfigBackupsTest, ASaveThatChangesNothingKeepsNoVersion)
{
    saveDistinct(1);
    const auto before = keptCount();
    // The same number gives the same content, so no version is replaced.
    saveDistinct(1);
    EXPECT_EQ(keptCount(), before);
}

TEST_F(ConfigBackupsTest, AVersionThatCannotBeKeptLeavesTheFileAsItWasAndMarksTheCopyUnsaved)
{
    saveDistinct(1);
    const auto before = mac.text(configPath);
    refuseBackups();
    // The file holds F1, which is not in Backups yet. Writing F2 over it would lose F1, so the
    // save has to stop.
    saveDistinct(2);
    EXPECT_EQ(mac.text(configPath), before);
    EXPECT_EQ(mac.stored(AppSettings::favoritesFileUnsaved), PlistValue(true));
    // The log line has to carry the reason that the fault hook gave.
    EXPECT_TRUE(mac.capture->contains("couldn't be kept in Backups (Permission denied)", "Favorites"));

    // Once versions can be kept again, the next save writes the file and clears the mark.
    mac.files.setFaultHook(nullptr);
    saveDistinct(3);
    EXPECT_NE(mac.text(configPath).find("/Users/alex/F3"), std::string::npos);
    EXPECT_FALSE(mac.stored(AppSettings::favoritesFileUnsaved));
}

TEST_F(ConfigBackupsTest, AFileAlreadySafeInBackupsIsReplacedEvenWhenNoNewVersionCanBeWritten)
{
    saveDistinct(1);
    saveDistinct(2); // keeps F1
    saveDistinct(1); // keeps F2; the file is F1 again, which is kept already
    refuseBackups();
    // The file on disk equals a version already kept, so replacing it loses nothing, and the save
    // goes through although Backups refuses writes.
    saveDistinct(3);
    EXPECT_NE(mac.text(configPath).find("/Users/alex/F3"), std::string::npos);
    EXPECT_FALSE(mac.stored(AppSettings::favoritesFileUnsaved));
}

TEST_F(ConfigBackupsTest, RestoringKeepsTheFileAsItIsThenMakesTheVersionCurrent)
{
    saveDistinct(1);
    saveDistinct(2);
    const auto kept = Favorites::backups(mac.files, configPath);
    ASSERT_FALSE(kept.empty());
    const auto version = mac.files.read(kept.front().path);
    ASSERT_TRUE(version);

    // The file holds F2 and the newest kept version is F1. Restoring F1 first keeps F2, which is
    // why one more version is expected and F2 is at the front.
    ASSERT_TRUE(mac.store->restoreVersion(*version.value));
    ASSERT_EQ(mac.store->tree().size(), 1u);
    EXPECT_EQ(mac.store->tree().front().asFolder()->path, "/Users/alex/F1");
    const auto after = Favorites::backups(mac.files, configPath);
    ASSERT_EQ(after.size(), kept.size() + 1);
    EXPECT_NE(mac.text(after.front().path).find("/Users/alex/F2"), std::string::npos);

    // A file that cannot be kept stops the restore before the file is touched.
    saveDistinct(3);
    // The file now holds F3, which no save has kept yet. It would have to be kept before anything
    // replaces it, and the refusal prevents that.
    const auto before = mac.text(configPath);
    refuseBackups();
    const auto other = mac.files.read(after.front().path);
    EXPECT_FALSE(mac.store->restoreVersion(std::vector<std::uint8_t>(other.value->begin(), other.value->end() - 1)));
    EXPECT_EQ(mac.text(configPath), before);
}

TEST_F(ConfigBackupsTest, ConflictedCopiesArePutAsideUnderTheirOwnNames)
{
    const std::string copy = "/Users/alex/Library/Application Support/Quarrow/config 2.json";
    mac.edit(copy, "{}");
    // Takes the name in Backups in advance, so the copy has to get another one: "config 2.json"
    // becomes "config 2 (2).json".
    mac.edit(backupsPath + "/config 2.json", "{}");
    // Only the copy beside config.json is listed, not the file of the same name inside Backups.
    EXPECT_EQ(Favorites::conflictedCopies(mac.files, configPath), std::vector<std::string>{copy});
    const auto moved = Favorites::putAside(mac.files, configPath, copy);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved.value, backupsPath + "/config 2 (2).json");
    // The copy was moved and not duplicated, so nothing is left beside the file.
    EXPECT_TRUE(Favorites::conflictedCopies(mac.files, configPath).empty());
}

} // namespace
} // namespace quarrow
