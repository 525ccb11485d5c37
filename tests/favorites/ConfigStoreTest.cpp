/*
 * Runs ConfigStore on a simulated Mac and checks that the config file, the local copy in the
 * defaults and the tree handed out agree after edits, failures, imports and restarts. Tests
 * prepare defaults and files before the first access, because the store reads them only then.
 * Settings taken from a file, and the news of a tree read from it, arrive on a later main-queue
 * turn, so tests run the queue before checking them. Outside edits carry a later date, which makes
 * a plain access read again. A failed write leaves a flag in the defaults that lets the local tree
 * win later.
 */
#include "favorites/ConfigStore.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "FavoritesFixture.h"
#include "favorites/ConfigBackups.h"
#include "favorites/Favorites.h"
#include "platform/BuildSettings.h"
#include "settings/AppSettings.h"
#include "support/TempDir.h"

namespace quarrow {
namespace {

namespace fs = std::filesystem;
using test::bytesOf;
using test::ConfigMac;
using test::folder;
using test::group;
using test::separator;
using test::shape;

constexpr const char* unusableLine = "Config file isn't valid JSON; using the local copy until it's fixed";
// Ends with the default message of ConfigMac::fail. errorLines compares whole messages, so a
// change of wording on either side makes its counts drop to zero.
constexpr const char* writeFailedLine = "Couldn't write the config file: injected failure";
const std::string defaultPath = "/Users/alex/Library/Application Support/Quarrow/config.json";

// The default settings matter: the store rewrites a file that has none at its first read, which
// would upset the tests that count writes or compare the file's text.
std::string configText(const FavoriteTree& tree, const PlistDict& settings = {{"middleClick", true}})
{
    const auto encoded = Favorites::encodeConfig(tree, settings);
    return {encoded.bytes.begin(), encoded.bytes.end()};
}

// Flattens the tree in order, with the folders of a group standing where the group stands.
// Separators and groups leave no trace, so back() is the last folder and not necessarily the last
// entry.
std::vector<std::string> paths(const FavoriteTree& tree)
{
    std::vector<std::string> out;
    for (const auto& favorite : Favorites::allFolders(tree))
        out.push_back(favorite.path);
    return out;
}

// What the file's settings should be while none of the mirrored keys has been changed in the
// defaults; tests alter single keys of the result.
PlistDict defaultSettings()
{
    PlistDict settings;
    for (const auto& setting : AppSettings::mirrored())
        settings.emplace(setting.key, setting.defaultValue);
    return settings;
}

// Returns a count instead of a yes or no, so that tests can tell a message logged once from one
// repeated at every access.
int errorLines(const ConfigMac& mac, std::string_view text)
{
    int count = 0;
    for (const auto& record : mac.capture->records())
        if (record.category == "Favorites" && record.level == LogLevel::error && record.message == text)
            ++count;
    return count;
}

class ConfigStoreTest : public ::testing::Test {
protected:
    /// The tree and settings the file at `path` holds; fails the test when it cannot be parsed.
    Favorites::ParsedConfig file(const std::string& path = defaultPath)
    {
        auto parsed = Favorites::parseConfig(bytesOf(mac.text(path)), mac.uuids, mac.localizer);
        EXPECT_TRUE(parsed) << path << " holds: " << mac.text(path);
        // After a failed parse the test goes on with an empty configuration, so the comparisons
        // that follow fail too instead of dereferencing nothing.
        return parsed ? std::move(*parsed) : Favorites::ParsedConfig{};
    }
    FavoriteTree localCopy()
    {
        // Reads the defaults without going through the store, so the check itself cannot cause a
        // read or write of the file. A missing and an undecodable copy both come out empty; only a
        // comparison with a non-empty tree proves that a copy exists.
        auto stored = mac.stored(AppSettings::favoriteTree);
        return stored ? Favorites::decodeEntries(*stored, mac.uuids, mac.localizer).value_or(FavoriteTree{})
                      : FavoriteTree{};
    }
    // Looked up at each call because mac.restart() destroys the store and makes another; a
    // reference kept across a restart would dangle.
    ConfigStore& store() { return *mac.store; }

    // Declared before mac, whose root lies inside it, so the folder exists first and is removed
    // after the Mac is gone.
    test::TempDir temp;
    ConfigMac mac{temp.path() / "mac"};
};

TEST_F(ConfigStoreTest, AFreshAccountStartsWithTheBasicSetInTheDefaultFile)
{
    store().start();
    const auto tree = store().tree();
    EXPECT_EQ(paths(tree),
        (std::vector<std::string>{
            "/Users/alex", "/Users/alex/Desktop", "/Users/alex/Documents", "/Users/alex/Downloads", "/Applications"}));
    EXPECT_EQ(tree[0].asFolder()->customName, "Home");
    EXPECT_EQ(store().configURL(), defaultPath);

    const auto written = file();
    EXPECT_EQ(written.tree, tree);
    EXPECT_EQ(written.settings, defaultSettings());
    EXPECT_EQ(localCopy(), tree);
    const auto data = store().configData(tree);
    EXPECT_EQ(std::string(data.bytes.begin(), data.bytes.end()), mac.text(defaultPath))
        << "configData is exactly what the file holds";
}

TEST_F(ConfigStoreTest, AFolderWhosePathIsNotUtf8StillPointsThereAfterARestart)
{
    store().start();
    const std::string latin1 = "/Users/alex/caf\xE9";
    store().save({folder("A", latin1), folder("B", "/Users/alex/Caf\u00E9")});
    EXPECT_NE(mac.text(defaultPath).find("file:///Users/alex/caf%E9"), std::string::npos);

    // Drops what the store holds in memory but keeps the file and the defaults, so the path below
    // has to come back out of its escaped form.
    mac.restart();
    store().start();
    const std::vector<std::string> expected{latin1, "/Users/alex/Caf\u00E9"};
    EXPECT_EQ(paths(store().tree()), expected);
    EXPECT_EQ(paths(localCopy()), expected);
}

TEST_F(ConfigStoreTest, ReadsTheFileAgainOnlyWhenItsDateChanges)
{
    // No start() is needed: the first call of tree() reads the file. The second is answered
    // without opening it, which the count of one read confirms.
    mac.edit(defaultPath, configText({folder("A", "/a")}));
    EXPECT_EQ(shape(store().tree()), "A");
    EXPECT_EQ(shape(store().tree()), "A");
    EXPECT_EQ(mac.reads(defaultPath), 1);

    mac.edit(defaultPath, configText({folder("B", "/b"), separator("S")}));
    EXPECT_EQ(shape(store().tree()), "B,-");
    EXPECT_EQ(mac.reads(defaultPath), 2);
    EXPECT_EQ(shape(localCopy()), "B,-") << "a tree read from the file becomes the local copy";

    mac.edit(defaultPath, configText({}));
    EXPECT_TRUE(store().tree().empty()) << "an empty list is a valid file";
    EXPECT_EQ(mac.writes(defaultPath), 0);
}

TEST_F(ConfigStoreTest, AnOutsideEditStampedWithTheSameDateIsStillTakenUp)
{
    mac.edit(defaultPath, configText({folder("A", "/a")}));
    EXPECT_EQ(shape(store().tree()), "A");
    const auto sameDate = fs::last_write_time(mac.hostPath(defaultPath));

    // Another computer writes within the same second; the shared volume keeps dates to the second.
    mac.edit(defaultPath, configText({folder("A", "/a"), folder("T", "/theirs")}));
    // edit() stamps a later date of its own, so the old one has to be put back after it. Now the
    // date gives no hint of the change, and the save behind addFolder must look at the file itself
    // before writing; otherwise "/theirs" would be overwritten.
    fs::last_write_time(mac.hostPath(defaultPath), sameDate);
    Favorites::addFolder(store(), mac.uuids, "/mine");

    EXPECT_EQ(paths(file().tree), (std::vector<std::string>{"/a", "/theirs", "/mine"}))
        << "the local edit goes on top of the other computer's, not over it";
}

TEST_F(ConfigStoreTest, TakesSettingsFromTheFileOnTheNextMainQueueTurnWithoutWritingBack)
{
    // The same value as in the file, so taking over this setting changes nothing for the user.
    mac.standard().set("showUpButton", false);
    // favoritesFile is the key that says where the config file is. Were it taken from a file,
    // reading one config could send the store to another.
    mac.edit(defaultPath,
        configText({folder("A", "/a")},
            {{"middleClick", false}, {"defaultFolderIcon", "star"}, {"showUpButton", false},
                {"favoritesFile", "/elsewhere/config.json"}, {"unknown", 1}}));
    store().start();
    EXPECT_FALSE(mac.stored("middleClick")) << "nothing is applied in the same turn";

    // Applying the settings changes mirrored defaults, which normally causes a write. The store
    // has to tell its own changes from the user's, or it would write back what it has just read.
    mac.runtime.runUntilIdle();
    EXPECT_EQ(mac.stored("middleClick"), PlistValue(false));
    EXPECT_EQ(mac.stored("defaultFolderIcon"), PlistValue("star"));
    EXPECT_EQ(mac.stored("showUpButton"), PlistValue(false));
    EXPECT_FALSE(mac.stored("favoritesFile")) << "only the mirrored settings are taken";
    EXPECT_FALSE(mac.stored("unknown"));
    EXPECT_EQ(store().configURL(), defaultPath);
    EXPECT_EQ(mac.writes(defaultPath), 0) << "the defaults changes that follow do not rewrite the file";
}

TEST_F(ConfigStoreTest, AFileWithoutSettingsIsRewrittenWithTheCurrentSettings)
{
    mac.standard().set("modifierClick", "option");
    mac.edit(defaultPath, R"({"favorites": [{"type": "folder", "id": "A", "path": "/a"}]})");
    EXPECT_EQ(shape(store().tree()), "A");
    // The rewritten file holds the full set of mirrored settings, not just the changed one:
    // "option" for modifierClick and the default for each of the others.
    auto expected = defaultSettings();
    expected["modifierClick"] = "option";
    EXPECT_EQ(file().settings, expected);
    EXPECT_EQ(mac.writes(defaultPath), 1);
}

TEST_F(ConfigStoreTest, MirrorsOnlyTheThirteenSettingsIntoTheFile)
{
    store().start();
    mac.runtime.runUntilIdle();
    // Taken after the queue is idle, as start() writes the file itself; from here on only
    // differences to this count are checked.
    const int written = mac.writes(defaultPath);

    mac.standard().set(AppSettings::showMenuBarIcon, false);
    mac.standard().set(AppSettings::starterChoiceMade, true);
    mac.standard().set("someOtherKey", "x");
    mac.runtime.runUntilIdle();
    EXPECT_EQ(mac.writes(defaultPath), written);

    mac.standard().set(AppSettings::showUpButton, false);
    mac.runtime.runUntilIdle();
    EXPECT_EQ(mac.writes(defaultPath), written + 1);
    EXPECT_EQ(file().settings.at("showUpButton"), PlistValue(false));

    // The edit writes the file directly and also stores the local copy in the defaults. The queue
    // gets its turn afterwards so that a second write caused by that defaults change would show up
    // as written + 3.
    Favorites::addFolder(store(), mac.uuids, "/Users/alex/Work");
    mac.runtime.runUntilIdle();
    EXPECT_EQ(mac.writes(defaultPath), written + 2) << "an edit writes once; its own defaults writes do not";
    EXPECT_EQ(paths(file().tree).back(), "/Users/alex/Work");
}

TEST_F(ConfigStoreTest, ASettingJsonCannotCarryIsWrittenAsItsDefaultAndLoggedOnce)
{
    store().start();
    mac.runtime.runUntilIdle();
    // encodeConfig fails as a whole on a value like this, which would block every later save. The
    // store therefore puts the setting's default, true, into the file. Two saves follow, this
    // change and the new folder, yet the message may appear only once.
    mac.standard().set(AppSettings::showUpButton, PlistData{{1, 2}});
    mac.runtime.runUntilIdle();
    Favorites::addFolder(store(), mac.uuids, "/Users/alex/Work");
    mac.runtime.runUntilIdle();

    EXPECT_EQ(paths(file().tree).back(), "/Users/alex/Work") << "saves still reach the file";
    EXPECT_EQ(file().settings.at("showUpButton"), PlistValue(true));
    EXPECT_EQ(mac.stored(AppSettings::showUpButton), PlistValue(PlistData{{1, 2}})) << "the defaults keep their value";
    EXPECT_EQ(
        errorLines(mac, "Setting showUpButton holds a value the config file can't carry; the file gets its default"),
        1);
    EXPECT_FALSE(mac.stored(AppSettings::favoritesFileUnsaved));
}

TEST_F(ConfigStoreTest, AnUnusableFileIsLoggedAndLeftAloneWhileTheLocalCopyStandsIn)
{
    std::string deep = R"({"favorites":[)";
    for (int i = 0; i < 100000; ++i)
        deep += R"({"type":"group","id":"g","children":[)";
    for (int i = 0; i < 100000; ++i)
        deep += "]}";
    deep += "]}";
    struct Case {
        const char* name;
        std::string content;
    };
    // Each of these is refused as a config file, even the array, which an import would accept.
    const Case cases[] = {
        {"not JSON", "{\"favorites\": [oops"},
        {"a top-level array", R"([{"type": "folder", "id": "X", "path": "/x"}])"},
        {"invalid UTF-8", "{\"favorites\": [{\"type\": \"folder\", \"path\": \"/\xFF\"}]}"},
        {"groups nested 100,000 deep", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        // Hides the fixture's mac, as in the other loops over cases. file(), localCopy() and
        // store() would still use the fixture's one, so the checks here go through this object and
        // parse the file themselves.
        ConfigMac mac(folder.path());
        // Qualified because the TempDir above is also called folder and hides the helper.
        mac.standard().set(AppSettings::favoriteTree, Favorites::encodeEntries({test::folder("L", "/local")}));
        mac.edit(defaultPath, c.content);

        mac.store->start();
        EXPECT_EQ(shape(mac.store->tree()), "L");
        EXPECT_EQ(errorLines(mac, unusableLine), 1) << "logged once, not on every access";
        mac.standard().set("unrelated", 1);
        mac.runtime.runUntilIdle();
        EXPECT_EQ(mac.text(defaultPath), c.content) << "never overwritten by a read or unrelated defaults";

        // This is the point where the unusable file does get replaced: a mirrored setting must
        // reach the file, and the only tree at hand to write with it is the local copy.
        mac.standard().set(AppSettings::showFilterField, false);
        mac.runtime.runUntilIdle();
        const auto parsed = Favorites::parseConfig(bytesOf(mac.text(defaultPath)), mac.uuids, mac.localizer);
        ASSERT_TRUE(parsed) << "a change of a mirrored setting writes the local copy";
        EXPECT_EQ(shape(parsed->tree), "L");
        EXPECT_EQ(parsed->settings.at("showFilterField"), PlistValue(false));
    }
}

TEST_F(ConfigStoreTest, UnreadableEntriesAreLoggedAndTheFileIsKeptBeforeASaveDropsThem)
{
    // Types are compared with their case, so "Folder" is unknown and X is left out of the tree
    // while the file parses as a whole.
    const std::string handEdited = R"({
  "favorites": [
    {"id": "A", "path": "/a", "type": "folder"},
    {"id": "X", "path": "/x", "type": "Folder"}
  ],
  "settings": {"middleClick": true}
})";
    mac.edit(defaultPath, handEdited);
    EXPECT_EQ(shape(store().tree()), "A");
    EXPECT_EQ(
        errorLines(mac, "Config file entry can't be read; it is left out: type \"Folder\", id \"X\", path \"/x\""), 1);

    // This save writes the tree without X, so the old text has to be put aside beforehand. It is
    // kept whole, byte for byte, under the file's name with a suffix.
    Favorites::addFolder(store(), mac.uuids, "/b");
    EXPECT_EQ(paths(file().tree), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(mac.text(defaultPath + ".unreadable-entries"), handEdited) << "the dropped entry is not lost";
}

TEST_F(ConfigStoreTest, AnUnreadableFileCountsAsUnusable)
{
    mac.standard().set(AppSettings::favoriteTree, Favorites::encodeEntries({folder("L", "/local")}));
    mac.edit(defaultPath, configText({folder("A", "/a")}));
    mac.fail(FileStep::open);
    EXPECT_EQ(shape(store().tree()), "L");
    EXPECT_EQ(errorLines(mac, unusableLine), 1);
    mac.stopFailing();
    // The content is still the one that could not be opened; the later date is what makes the next
    // access read the file again.
    mac.touch(defaultPath);
    EXPECT_EQ(shape(store().tree()), "A") << "read again once it can be";
}

TEST_F(ConfigStoreTest, FallsBackThroughEveryOlderForm)
{
    const PlistValue predecessorTree
        = PlistArray{PlistDict{{"type", "folder"}, {"id", "P"}, {"path", "/old"}, {"name", "Old"}}};
    struct Case {
        const char* name;
        PlistDict standard;
        std::optional<PlistDict> predecessor;
        std::vector<std::string> paths;
    };
    // The rows pin the order of the sources: the store's own tree comes before the predecessor's,
    // named folders before the plain list of paths, and the basic set last. A named folder without
    // a path is merely skipped, but a value that is not a text disqualifies its whole list. Paths
    // are taken as written, so "/a/" and "/f//" keep their slashes.
    const Case cases[] = {
        {"the local copy", {{"favoriteTree", PlistArray{PlistDict{{"type", "folder"}, {"path", "/t"}}}}},
            PlistDict{{"favoriteTree", predecessorTree}}, {"/t"}},
        {"the predecessor's tree", {{"favoriteTree", "not a list"}, {"favorites", PlistArray{"/f"}}},
            PlistDict{{"favoriteTree", predecessorTree}}, {"/old"}},
        {"folders with names",
            {{"favoriteFolders",
                 PlistArray{PlistDict{{"path", "/a/"}, {"name", "A"}}, PlistDict{{"name", "no path"}},
                     PlistDict{{"path", "/b"}}}},
                {"favorites", PlistArray{"/f"}}},
            PlistDict{{"other", 1}}, {"/a/", "/b"}},
        {"folders with a value that is not a text fall through",
            {{"favoriteFolders", PlistArray{PlistDict{{"path", "/a"}, {"order", 1}}}},
                {"favorites", PlistArray{"/f//", "/g"}}},
            std::nullopt, {"/f//", "/g"}},
        {"a list of paths with a non-text falls through", {{"favorites", PlistArray{"/f", 2}}}, std::nullopt,
            {"/Users/alex", "/Users/alex/Desktop", "/Users/alex/Documents", "/Users/alex/Downloads", "/Applications"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        ConfigMac mac(folder.path());
        for (const auto& [key, value] : c.standard)
            mac.standard().set(key, value);
        if (c.predecessor)
            mac.defaultsStore.replaceDomain(build::predecessorDefaultsDomain, *c.predecessor);

        const auto tree = mac.store->tree();
        EXPECT_EQ(paths(tree), c.paths);
        // Both old keys go away whichever source was used. In the second row the tree comes from
        // the predecessor, yet the favorites list is removed as well, so a later start cannot fall
        // back to it.
        EXPECT_FALSE(mac.stored(AppSettings::favoriteFolders));
        EXPECT_FALSE(mac.stored(AppSettings::favorites));
        const auto local = Favorites::decodeEntries(*mac.stored(AppSettings::favoriteTree), mac.uuids, mac.localizer);
        EXPECT_EQ(local, tree) << "the result is the local copy";
    }
}

TEST_F(ConfigStoreTest, ThePredecessorsTreeIsCopiedAsItIs)
{
    // The number under "extra" would disqualify a list in the favoriteFolders form. This is an
    // ordinary tree, where unknown fields do no harm, and the id "P" is kept instead of a fresh
    // one being drawn.
    const PlistValue predecessorTree
        = PlistArray{PlistDict{{"type", "folder"}, {"id", "P"}, {"path", "/old"}, {"name", "Old"}, {"extra", 1}}};
    mac.defaultsStore.replaceDomain(build::predecessorDefaultsDomain, PlistDict{{"favoriteTree", predecessorTree}});
    const auto tree = store().tree();
    EXPECT_EQ(*tree[0].asFolder(), (Favorite{"P", "/old", "Old", std::nullopt, std::nullopt}));
}

TEST_F(ConfigStoreTest, MovesTheLegacyFileIntoPlaceOnce)
{
    const std::string legacy = "/Users/alex/Library/Application Support/Quarrow/favorites.json";
    mac.edit(legacy, configText({folder("A", "/a")}));
    EXPECT_EQ(store().legacyConfigURL(), legacy);
    EXPECT_EQ(shape(store().tree()), "A");
    EXPECT_FALSE(mac.exists(legacy));
    EXPECT_EQ(shape(file().tree), "A");

    // A second Mac, on which the move fails. The legacy file is then not read in place: the local
    // copy supplies the tree, a new file is written at the default path, and the old one stays.
    test::TempDir other;
    ConfigMac refused(other.path());
    refused.standard().set(AppSettings::favoriteTree, Favorites::encodeEntries({folder("L", "/local")}));
    refused.edit(legacy, configText({folder("A", "/a")}));
    refused.fail(FileStep::move);
    EXPECT_EQ(shape(refused.store->tree()), "L") << "a failed move is ignored";
    EXPECT_TRUE(refused.exists(legacy));
    EXPECT_TRUE(refused.exists(defaultPath));
}

struct FailedStep {
    const char* name;
    FileStep step;
};
// The rename comes last because the file at the path keeps its old bytes until then. That is why a
// failure at any of these steps must leave the old file as it was.
const FailedStep everyWriteStep[] = {
    {"create the folder", FileStep::createDirectory},
    {"open", FileStep::open},
    {"write", FileStep::write},
    {"flush", FileStep::flush},
    {"rename", FileStep::rename},
};

TEST_F(ConfigStoreTest, AFailedWriteKeepsTheOldFileAndTheChangeUntilTheFileCanBeWritten)
{
    for (const auto& c : everyWriteStep) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        ConfigMac mac(folder.path());
        mac.store->start();
        const auto before = mac.text(defaultPath);
        // The file as it is is kept among the versions already, so what fails is the write of the file itself.
        ASSERT_TRUE(Favorites::keepCurrentVersion(mac.files, defaultPath));

        // The failure lasts until stopFailing(), so it hits the save made by addFolder as well as
        // the retry that the access to tree() makes further down.
        mac.fail(c.step);
        ASSERT_TRUE(Favorites::addFolder(*mac.store, mac.uuids, "/Users/alex/Work"));
        EXPECT_EQ(mac.text(defaultPath), before) << "the old file is untouched";
        EXPECT_EQ(mac.stored(AppSettings::favoritesFileUnsaved), PlistValue(true));
        // An open that fails may be the read of the file as it was, before it would be replaced.
        EXPECT_EQ(c.step == FileStep::open ? int(mac.capture->contains("injected failure", "Favorites"))
                                           : errorLines(mac, writeFailedLine),
            1);
        EXPECT_EQ(paths(mac.store->tree()).back(), "/Users/alex/Work") << "the change is kept";
        const auto local = Favorites::decodeEntries(*mac.stored(AppSettings::favoriteTree), mac.uuids, mac.localizer);
        EXPECT_EQ(paths(*local).back(), "/Users/alex/Work");
        // Adds one for each entry that is not the backups folder, so exactly one means that the
        // config file stands alone beside it.
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(mac.hostPath(defaultPath).parent_path()))
            entries += entry.path().filename() != Favorites::backupsFolderName;
        EXPECT_EQ(entries, 1u) << "no temporary file is left behind";

        mac.stopFailing();
        // The access above tried the file again and failed; the next try comes after the retry interval.
        mac.runtime.advance(std::chrono::seconds(31));
        const auto tree = mac.store->tree();
        EXPECT_EQ(paths(tree).back(), "/Users/alex/Work");
        const auto parsed = Favorites::parseConfig(bytesOf(mac.text(defaultPath)), mac.uuids, mac.localizer);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->tree, tree) << "the next access rewrites the file";
        EXPECT_FALSE(mac.stored(AppSettings::favoritesFileUnsaved));
    }
}

TEST_F(ConfigStoreTest, AFolderThatCouldNotBeCreatedIsTriedAgainOnTheNextAccess)
{
    mac.fail(FileStep::createDirectory);
    store().start();
    EXPECT_FALSE(mac.exists(defaultPath));
    EXPECT_EQ(mac.stored(AppSettings::favoritesFileUnsaved), PlistValue(true));

    mac.stopFailing();
    // No time has to pass here. The write that failed was made by start(), and the interval runs
    // between the retries made by accesses, of which this is the first.
    const auto tree = store().tree();
    EXPECT_EQ(file().tree, tree);
    EXPECT_FALSE(mac.stored(AppSettings::favoritesFileUnsaved));
}

TEST_F(ConfigStoreTest, AFolderThatCannotBeCreatedIsTriedAgainAtMostOncePerInterval)
{
    mac.fail(FileStep::createDirectory);
    store().start();
    // Until a file was written, the first defaults change of any kind saves once; let it and its retry pass.
    mac.standard().set("someOtherKey", "x");
    mac.runtime.advance(std::chrono::seconds(31));
    const auto folder = mac.configPath().substr(0, mac.configPath().rfind('/'));
    // Start and the defaults change above have made tries of their own, so the checks below look
    // only at what is added to this number.
    const int tries = mac.count(FileStep::createDirectory, folder);

    // The result is ignored; what counts is the side effect. The first access tries to create the
    // folder, the other four fall within the interval and do not, which makes tries + 1.
    for (int access = 0; access < 5; ++access)
        (void)store().tree();
    EXPECT_EQ(mac.count(FileStep::createDirectory, folder), tries + 1);

    mac.runtime.advance(std::chrono::seconds(31));
    for (int access = 0; access < 5; ++access)
        (void)store().tree();
    EXPECT_EQ(mac.count(FileStep::createDirectory, folder), tries + 2);

    Favorites::addFolder(store(), mac.uuids, "/Users/alex/Work");
    EXPECT_EQ(mac.count(FileStep::createDirectory, folder), tries + 3) << "an edit always tries";

    mac.stopFailing();
    mac.runtime.advance(std::chrono::seconds(31));
    const auto tree = store().tree();
    EXPECT_EQ(file(mac.configPath()).tree, tree);
}

TEST_F(ConfigStoreTest, ACrashAtAnyStepOfASaveLeavesTheOldOrTheNewFileWhole)
{
    for (const auto& c : everyWriteStep) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        ConfigMac mac(folder.path());
        mac.store->start();
        const auto oldTree = mac.store->tree();
        const auto before = mac.text(defaultPath);

        // A crash stops the write where it is, so no later step of it takes place. Unlike the test
        // of finished failures, this one makes no claim about leftover temporary files.
        mac.fail(c.step, "crashed", /*isCrash=*/true);
        Favorites::addFolder(*mac.store, mac.uuids, "/Users/alex/Work");
        EXPECT_EQ(mac.text(defaultPath), before);

        // The process died there: the flag a finished failure would have set was never written.
        mac.defaultsStore.defaultsDelete(build::bundleIdentifier, AppSettings::favoritesFileUnsaved);
        mac.stopFailing();
        mac.restart();
        // With the flag still set, the store would treat the local copy as newer and write it out.
        // Without it the file decides, so the folder whose save was cut short is gone and the old
        // tree is back.
        EXPECT_EQ(mac.store->tree(), oldTree) << "the whole old file is read after the restart";
        EXPECT_EQ(errorLines(mac, unusableLine), 0);
    }

    Favorites::addFolder(store(), mac.uuids, "/Users/alex/Work");
    mac.restart();
    EXPECT_EQ(paths(store().tree()).back(), "/Users/alex/Work") << "a finished save leaves the new file";
}

TEST_F(ConfigStoreTest, AMovedFileWhoseFolderIsMissingIsWrittenOnceTheFolderIsBack)
{
    // The folder of the default place is created when it is missing, but this one belongs to a
    // volume that may not be mounted. Creating it would put a file at the mount point on the
    // startup disk.
    const std::string moved = "/Volumes/Stick/config.json";
    mac.standard().set(AppSettings::favoritesFile, moved);
    store().start();
    EXPECT_EQ(store().configURL(), moved);
    EXPECT_EQ(errorLines(mac, writeFailedLine), 0) << "no write is tried while the folder is missing";

    // An edit, unlike start(), has something to lose, so the failure is logged and flagged even
    // though no step of a write could be taken.
    Favorites::addFolder(store(), mac.uuids, "/Users/alex/Work");
    EXPECT_EQ(mac.stored(AppSettings::favoritesFileUnsaved), PlistValue(true));
    EXPECT_TRUE(mac.capture->contains("Couldn't write the config file: ", "Favorites"));
    EXPECT_FALSE(fs::exists(mac.hostPath("/Volumes/Stick"))) << "a moved location's folder is never created";

    fs::create_directories(mac.hostPath("/Volumes/Stick"));
    const auto tree = store().tree();
    EXPECT_EQ(paths(tree).back(), "/Users/alex/Work");
    EXPECT_EQ(file(moved).tree, tree);
    EXPECT_FALSE(mac.stored(AppSettings::favoritesFileUnsaved));
}

TEST_F(ConfigStoreTest, ImportAddsOnlyNewFoldersWithFreshIds)
{
    mac.standard().set(AppSettings::favoriteTree, Favorites::encodeEntries({folder("A", "/Users/alex/Projects")}));
    const auto bytes = bytesOf(R"({"favorites": [
        {"type": "folder", "id": "M1", "path": "/Users/alex/Music", "name": "Tunes", "symbol": "music.note"},
        {"type": "folder", "id": "M2", "path": "/Users/alex/Music/"},
        {"type": "folder", "id": "P", "path": "/Users/alex/Projects/"}
    ], "settings": {"middleClick": false}})");

    // M1 and M2 are the same folder but for the final slash, and P is in the tree already, so one
    // folder is added. With replace set, below, the present tree no longer counts: Music and
    // Projects make two.
    auto added = store().importFavorites(bytes, false);
    ASSERT_TRUE(added);
    EXPECT_EQ(added.value, 1u);
    auto tree = store().tree();
    ASSERT_EQ(tree.size(), 2u);
    const auto& music = *tree[1].asFolder();
    EXPECT_EQ(music.path, "/Users/alex/Music");
    EXPECT_EQ(music.customName, "Tunes");
    EXPECT_EQ(music.symbol, "music.note");
    // The ids of an imported file are not taken over, as they may already be in use in this tree,
    // for instance when the file is an older export of it.
    EXPECT_NE(music.id, "M1");
    EXPECT_EQ(file().tree, tree);
    mac.runtime.runUntilIdle();
    EXPECT_FALSE(mac.stored("middleClick")) << "an imported file's settings are not applied";

    auto replaced = store().importFavorites(bytes, true);
    EXPECT_EQ(replaced.value, 2u);
    EXPECT_EQ(paths(store().tree()), (std::vector<std::string>{"/Users/alex/Music", "/Users/alex/Projects"}));
}

TEST_F(ConfigStoreTest, AddingAFileOfTheSameListChangesNothingAndNewFoldersJoinTheirGroup)
{
    store().start();
    // Gives the group the same name in both trees and lets the id vary, as it would between two
    // computers; the new folder has to find its group by the name.
    const auto work = [](std::string id, FavoriteTree children) {
        return FavoriteEntry::group({std::move(id), "Work", std::move(children), std::nullopt, std::nullopt});
    };
    const FavoriteTree mine{folder("A", "/Users/alex/A"), separator("S"), work("W", {folder("B", "/Users/alex/B")}),
        folder("C", "/Users/alex/C")};
    store().save(mine);
    const auto before = mac.text(defaultPath);
    const auto writes = mac.writes(defaultPath);

    // The program's own export, or a conflicted copy identical to the file, brings nothing.
    const auto same = store().configData(mine);
    // A second round would reveal anything the first had added, such as a separator, since
    // separators have no path by which they could be recognized.
    for (int round = 0; round < 2; ++round) {
        const auto added = store().importFavorites(same.bytes, false);
        ASSERT_TRUE(added);
        EXPECT_EQ(added.value, 0u);
    }
    EXPECT_EQ(store().tree(), mine);
    EXPECT_EQ(mac.text(defaultPath), before);
    EXPECT_EQ(mac.writes(defaultPath), writes) << "nothing to save";

    // Another computer's copy that gained a folder in the group and one at the end.
    const auto theirs = configText({folder("A2", "/Users/alex/A"), separator("S2"),
        work("W2", {folder("B2", "/Users/alex/B/"), separator("S3"), folder("N", "/Users/alex/New")}),
        folder("C2", "/Users/alex/C"), separator("S4"), group("E", {separator("S5")}), folder("M", "~/More")});
    const auto added = store().importFavorites(bytesOf(theirs), false);
    ASSERT_TRUE(added);
    // The two are N and M. N joins W, bringing S3 with it, and M goes to the end with S4 before it
    // and its tilde expanded. S2 stands between known entries and is left out, and so is the group
    // E, which holds no folder.
    EXPECT_EQ(added.value, 2u);
    const auto tree = store().tree();
    ASSERT_EQ(tree.size(), 6u) << shape(tree);
    ASSERT_TRUE(tree[2].isGroup() && tree[2].asGroup()->children.size() == 3) << shape(tree);
    // The ids of the two new folders are generated, so they are taken from the tree itself and
    // only their places are fixed here.
    EXPECT_EQ(shape(tree), "A,-,W[B,-," + tree[2].asGroup()->children[2].id() + "],C,-," + tree[5].id());
    EXPECT_EQ(paths(tree),
        (std::vector<std::string>{
            "/Users/alex/A", "/Users/alex/B", "/Users/alex/New", "/Users/alex/C", "/Users/alex/More"}));
    EXPECT_EQ(file().tree, tree);
}

TEST_F(ConfigStoreTest, ImportKeysFoldersByTheirCanonicalPath)
{
    // An empty list is a valid local copy, so the import starts from no entries instead of the
    // basic set, and the positions below count from zero.
    mac.standard().set(AppSettings::favoriteTree, Favorites::encodeEntries({}));
    const auto result = store().importFavorites(bytesOf(R"([
        {"type": "folder", "path": "~/Movies"},
        {"type": "folder", "path": "~"},
        {"type": "folder", "path": "relative/path"},
        {"type": "folder", "path": "~bob/Music"},
        {"type": "folder", "path": "quarrow:/tag/Red"},
        {"type": "folder", "path": "quarrow:tag/Red"},
        {"type": "separator", "id": "S"},
        {"type": "group", "id": "G", "name": "Kept", "children": [
            {"type": "folder", "path": "/Users/alex/Movies/"},
            {"type": "group", "id": "H", "children": [{"type": "folder", "path": "/Volumes/Data/./x/.."}]}
        ]}
    ])"),
        false);
    // Movies, the home folder, the tag and Data. The relative path and "~bob/Music" have no
    // canonical form and are left out, both spellings of the tag are one, Movies inside the group
    // repeats the first entry, and "/Volumes/Data/./x/.." shrinks to "/Volumes/Data".
    EXPECT_EQ(result.value, 4u) << "folders count at every depth";
    const auto tree = store().tree();
    EXPECT_EQ(paths(tree),
        (std::vector<std::string>{"/Users/alex/Movies", "/Users/alex", "quarrow:tag/Red", "/Volumes/Data"}));
    ASSERT_EQ(tree.size(), 5u);
    EXPECT_NE(tree[3].id(), "S");
    const auto& kept = *tree[4].asGroup();
    EXPECT_EQ(kept.name, "Kept");
    EXPECT_NE(kept.id, "G");
    ASSERT_EQ(kept.children.size(), 1u) << "the duplicate inside the group is dropped";
    EXPECT_EQ(kept.children[0].asGroup()->children.size(), 1u);
}

TEST_F(ConfigStoreTest, ImportingAFileWithoutFavoritesFailsAndChangesNothing)
{
    store().start();
    const auto before = mac.text(defaultPath);
    // The last two texts do decode to entries, but no folder is left once the relative path is
    // dropped, and separators and empty groups alone do not make an import. They are tried with
    // replace set, where accepting them would empty the user's list.
    for (const char* text : {"", "not json", R"({"favorites": []})", R"({"settings": {}})", R"([{"type": "x"}])",
             R"([{"type": "folder", "path": "relative/path"}, {"type": "separator"}])",
             R"([{"type": "separator"}, {"type": "group", "children": []}])"}) {
        const auto result = store().importFavorites(bytesOf(text), true);
        ASSERT_FALSE(result) << text;
        EXPECT_EQ(result.error, Favorites::ImportError::unreadable);
    }
    EXPECT_EQ(mac.text(defaultPath), before);
    EXPECT_EQ(Favorites::description(Favorites::ImportError::unreadable, mac.localizer),
        "This file doesn\u2019t contain Quarrow favorites.");
}

TEST_F(ConfigStoreTest, SwitchingTheFileWritesTheTreeAtTheNewPlace)
{
    store().start();
    const auto before = mac.text(defaultPath);
    // Has to exist before the switch, because the store does not create the folder of a moved
    // location.
    fs::create_directories(mac.hostPath("/Users/alex/Dropbox"));
    mac.standard().set(AppSettings::middleClick, false);
    mac.runtime.runUntilIdle();
    // Read after the setting has reached the file, so it differs from the text at the start; the
    // last check makes sure of that, as otherwise an unwritten old file would look the same as an
    // untouched one.
    const auto oldFile = mac.text(defaultPath);

    // Without keep, the tree in use and the current settings are written to the new path.
    store().switchConfigFile("/Users/alex/Dropbox/config.json", false);
    EXPECT_EQ(mac.stored(AppSettings::favoritesFile), PlistValue("/Users/alex/Dropbox/config.json"));
    EXPECT_EQ(store().configURL(), "/Users/alex/Dropbox/config.json");
    const auto moved = file("/Users/alex/Dropbox/config.json");
    EXPECT_EQ(moved.tree, store().tree());
    EXPECT_EQ(moved.settings.at("middleClick"), PlistValue(false));
    EXPECT_EQ(mac.text(defaultPath), oldFile) << "the old file stays where it was";
    EXPECT_NE(before, oldFile);
}

TEST_F(ConfigStoreTest, SwitchingWithKeepUsesTheFileAlreadyThere)
{
    store().start();
    const auto oldFile = mac.text(defaultPath);
    const std::string target = "/Users/alex/Dropbox/config.json";
    const auto theirs = configText({folder("T", "/theirs")}, {{"middleClick", false}});
    mac.edit(target, theirs);
    // A write that failed earlier left the flag; it speaks of the old file, not of the one chosen now.
    mac.standard().set(AppSettings::favoritesFileUnsaved, true);

    // If the flag outlived the switch, the next access would write the local tree over the chosen
    // file, just as it does after working offline. The switch therefore has to clear it before the
    // file is read.
    store().switchConfigFile(target, true);
    mac.runtime.runUntilIdle();
    EXPECT_EQ(shape(store().tree()), "T");
    EXPECT_EQ(mac.stored(AppSettings::middleClick), PlistValue(false));
    EXPECT_EQ(mac.text(target), theirs) << "the chosen file is not written";
    EXPECT_EQ(mac.writes(target), 0);
    EXPECT_EQ(mac.text(defaultPath), oldFile);
    EXPECT_EQ(shape(localCopy()), "T");
}

TEST_F(ConfigStoreTest, AConfigFileThatIsALinkStaysOneAndItsTargetIsWrittenWithItsPermissions)
{
    const std::string synced = "/Users/alex/Sync/config.json";
    const auto theirs = configText({folder("T", "/Users/alex/Theirs")});
    mac.edit(synced, theirs);
    fs::permissions(mac.hostPath(synced), fs::perms(0600));
    fs::create_directories(mac.hostPath(defaultPath).parent_path());
    // The target is relative to the link's own folder: three steps up from Quarrow lead through
    // Application Support and Library to /Users/alex, and from there to Sync.
    ASSERT_TRUE(mac.files.createSymbolicLink(defaultPath, "../../../Sync/config.json"));

    store().start();
    EXPECT_EQ(paths(store().tree()), std::vector<std::string>{"/Users/alex/Theirs"});
    store().save({folder("A", "/Users/alex/Mine")});

    // Renaming a new file onto the link's path would replace the link and cut the connection to
    // the synced file. The write has to go to where the link leads, and the owner-only permissions
    // must be carried over, since the rename brings in a different file.
    EXPECT_TRUE(fs::is_symlink(mac.hostPath(defaultPath)));
    EXPECT_EQ(file(synced).tree, FavoriteTree{folder("A", "/Users/alex/Mine")});
    EXPECT_EQ(fs::status(mac.hostPath(synced)).permissions(), fs::perms(0600));
    // The version replaced is kept beside the file the link leads to, where the other computers see it too.
    const auto kept = Favorites::backups(mac.files, defaultPath);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].path.starts_with("/Users/alex/Sync/Backups/")) << kept[0].path;
    EXPECT_EQ(mac.text(kept[0].path), theirs);
    EXPECT_FALSE(mac.exists("/Users/alex/Library/Application Support/Quarrow/Backups"));

    // A link that leads round in a circle is never replaced by a file.
    fs::remove(mac.hostPath(defaultPath));
    // The link now names itself, so following it never arrives at a file. The save has to fail and
    // set the flag, keeping the change in the local copy.
    ASSERT_TRUE(mac.files.createSymbolicLink(defaultPath, "config.json"));
    store().save({folder("B", "/Users/alex/B")});
    EXPECT_TRUE(fs::is_symlink(mac.hostPath(defaultPath)));
    EXPECT_EQ(mac.stored(AppSettings::favoritesFileUnsaved), PlistValue(true));
}

TEST_F(ConfigStoreTest, EveryChangeOfTheTreeIsAnnouncedWhoeverMadeIt)
{
    store().start();
    std::vector<std::string> told;
    // Each telling notes the paths of the tree an observer reads then.
    auto token = store().observeChanges([&] {
        // Reading the store from inside the notice requires the new tree to be in place before
        // observers are told; an old tree would be recorded here otherwise.
        std::string seen;
        for (const auto& path : paths(store().tree()))
            seen += (seen.empty() ? "" : " ") + path;
        told.push_back(seen);
    });
    // The queue is not run between the save and the return, so whatever is in the list was told
    // during the save itself.
    auto saveAndSee = [&](FavoriteTree tree) {
        told.clear();
        store().save(std::move(tree));
        return told;
    };

    EXPECT_EQ(saveAndSee({folder("A", "/a")}), std::vector<std::string>{"/a"}) << "told before the save returns";
    EXPECT_TRUE(saveAndSee({folder("A", "/a")}).empty()) << "a save that changes nothing";

    // A file another program changed: told once the read that took it up has returned, and once only.
    told.clear();
    mac.edit(defaultPath, configText({folder("B", "/b")}));
    // The first access takes up the edit and queues one notice, the second finds nothing new.
    // Nothing is told yet, so an observer never runs in the middle of someone's call to tree().
    EXPECT_EQ(shape(store().tree()), "B");
    EXPECT_EQ(shape(store().tree()), "B");
    EXPECT_TRUE(told.empty());
    mac.runtime.runUntilIdle();
    EXPECT_EQ(told, std::vector<std::string>{"/b"});

    // The file's other writers.
    told.clear();
    ASSERT_TRUE(store().importFavorites(bytesOf(R"([{"type": "folder", "path": "/Users/alex/Work"}])"), false));
    EXPECT_EQ(told, std::vector<std::string>{"/b /Users/alex/Work"}) << "an import";
    told.clear();
    ASSERT_TRUE(store().restoreVersion(bytesOf(configText({folder("C", "/c")}))));
    EXPECT_EQ(told, std::vector<std::string>{"/c"}) << "a restored version";
    told.clear();
    mac.edit("/Users/alex/Sync/config.json", configText({folder("D", "/d")}));
    ASSERT_TRUE(store().switchConfigFile("/Users/alex/Sync/config.json", true));
    EXPECT_EQ(told, std::vector<std::string>{"/d"}) << "a switch to a file already there";
    told.clear();
    // The setting changed next makes the store write the file, and before that it reads the file
    // again. This is how the outside edit to E is found without any call to tree().
    mac.edit("/Users/alex/Sync/config.json", configText({folder("E", "/e")}));
    mac.standard().set(AppSettings::showUpButton, false);
    mac.runtime.runUntilIdle();
    EXPECT_EQ(told, std::vector<std::string>{"/e"}) << "a file read again for a change of a mirrored setting";

    // A dropped token is never told again, not even by a read queued before it was dropped.
    told.clear();
    mac.edit("/Users/alex/Sync/config.json", configText({folder("F", "/f")}));
    (void)store().tree();
    // The access above has queued a notice for F that has not run. When its turn comes it has to
    // check that the observer is still registered, because what the callback refers to may be gone
    // by then.
    token.reset();
    mac.runtime.runUntilIdle();
    store().save({folder("G", "/g")});
    EXPECT_TRUE(told.empty());
}

/// Two Macs that keep their config in one shared folder, mounted at /Volumes/Share on each.
class SharedFolderTest : public ::testing::Test {
protected:
    SharedFolderTest()
    {
        fs::create_directories(temp.path() / "share");
        for (auto* mac : {&first, &second}) {
            connect(*mac);
            // The store was already built by the ConfigMac constructor, but it has not read
            // anything yet, so the path set here is the one it uses from its first access on.
            mac->standard().set(AppSettings::favoritesFile, shared);
        }
    }

    void connect(ConfigMac& mac)
    {
        fs::create_directories(mac.hostPath("/Volumes"));
        // The link plays the part of the mount: both Macs see the same path while their roots on
        // the host are different folders.
        fs::create_directory_symlink(temp.path() / "share", mac.hostPath("/Volumes/Share"));
    }
    // Removes just the link, as unmounting would; the shared folder and its file stay available to
    // the other Mac.
    void disconnect(ConfigMac& mac) { fs::remove(mac.hostPath("/Volumes/Share")); }
    /// Lets both main queues take their turns, as they do between the user's actions.
    void settle()
    {
        // Each queue is emptied once, the first Mac's before the second's. What the second one
        // writes in its turn reaches the first at a later access, not within this call.
        first.runtime.runUntilIdle();
        second.runtime.runUntilIdle();
    }

    test::TempDir temp;
    const std::string shared = "/Volumes/Share/config.json";
    ConfigMac first{temp.path() / "first"};
    ConfigMac second{temp.path() / "second"};
};

TEST_F(SharedFolderTest, AnEditOnOneMacIsTakenUpByTheOtherAtItsNextAccess)
{
    // The order matters: the first Mac finds no file and writes the basic set, and the second then
    // reads that file instead of writing its own with other ids.
    first.store->start();
    second.store->start();
    settle();
    EXPECT_EQ(second.store->tree(), first.store->tree()) << "the second Mac reads what the first one wrote";

    Favorites::addFolder(*first.store, first.uuids, "/Users/alex/Work");
    // Writes this close together can end up with the same date, so the file gets a later one for
    // the other Mac to notice.
    first.touch(shared);
    EXPECT_EQ(paths(second.store->tree()).back(), "/Users/alex/Work");
    settle();

    second.standard().set(AppSettings::showUpButton, false);
    settle();
    second.touch(shared);
    // The access reads the file, and the settings found there are applied in the queue turn that
    // follows.
    first.store->tree();
    settle();
    EXPECT_EQ(first.stored(AppSettings::showUpButton), PlistValue(false)) << "settings travel too";
}

TEST_F(SharedFolderTest, ASettingChangedAfterTheOtherMacsEditKeepsTheUsersValue)
{
    first.store->start();
    second.store->start();
    settle();

    Favorites::addFolder(*second.store, second.uuids, "/Users/alex/FromTheOtherMac");
    second.touch(shared);
    // The first Mac has not seen the other's edit yet. When its queue runs it must read the file
    // for the new folder, although the file still holds the old value of this setting. Applying
    // that value would undo the user's choice; writing without reading would drop the folder.
    first.standard().set(AppSettings::showUpButton, false);
    settle();

    EXPECT_EQ(first.stored(AppSettings::showUpButton), PlistValue(false)) << "the user's change is not undone";
    const auto written = Favorites::parseConfig(bytesOf(first.text(shared)), first.uuids, first.localizer);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->settings.at(AppSettings::showUpButton), PlistValue(false));
    EXPECT_EQ(paths(written->tree).back(), "/Users/alex/FromTheOtherMac") << "and the other Mac's edit stays";
}

TEST_F(SharedFolderTest, AfterWorkingOfflineTheLocalTreeReplacesTheFile)
{
    first.store->start();
    second.store->start();

    disconnect(first);
    Favorites::addFolder(*first.store, first.uuids, "/Users/alex/Offline");
    EXPECT_EQ(first.stored(AppSettings::favoritesFileUnsaved), PlistValue(true));
    const auto offlineTree = first.store->tree();

    Favorites::addFolder(*second.store, second.uuids, "/Users/alex/FromTheOtherMac");
    second.touch(shared);

    connect(first);
    // The flag decides here, not the dates: the other Mac's file is newer, yet the local tree is
    // written over it. The two trees are not merged, so "/Users/alex/FromTheOtherMac" is no longer
    // in the file, and the second Mac takes up the offline tree in turn.
    EXPECT_EQ(first.store->tree(), offlineTree);
    const auto written = Favorites::parseConfig(bytesOf(first.text(shared)), first.uuids, first.localizer);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->tree, offlineTree) << "the file holds the local tree, not the other Mac's edit";
    EXPECT_FALSE(first.stored(AppSettings::favoritesFileUnsaved));

    first.touch(shared);
    EXPECT_EQ(second.store->tree(), offlineTree);
}

} // namespace
} // namespace quarrow
