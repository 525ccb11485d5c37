/*
 * Checks how `DefaultsStore` keeps domains of property-list values between the program and a
 * `DomainStorage`. Changes are encoded and saved as they are made, `reload` makes the store read
 * again, and a change made by the program is posted while an outside edit is not. The
 * parameterised tests run on a real folder and in memory; the others make a rename, a read or a
 * file's size go wrong. Two failures are kept apart: a damaged domain is replaced by the next
 * write, but one that cannot be read must not be written over.
 */
#include "storage/DefaultsStore.h"

#include <algorithm>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/BuildSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "storage/FolderStorage.h"
#include "storage/MemoryStorage.h"
#include "storage/PlistCodec.h"
#include "storage/StoredDefaults.h"
#include "support/TempDir.h"

namespace quarrow::test {
namespace {

namespace fs = std::filesystem;

/// Delivers posts synchronously to every observer of the name and keeps the names posted.
class RecordingCenter final : public NotificationCenter {
public:
    // Ignores the queue, so handlers run inside `post`. The token removes nothing: a handler stays
    // registered as long as the center lives, and whatever it captures must last until the final
    // post.
    std::unique_ptr<ObservationToken> observe(
        std::string name, Queue*, std::function<void(const Notification&)> handler) override
    {
        observers.push_back({std::move(name), std::move(handler)});
        return std::make_unique<ObservationToken>();
    }
    void post(const Notification& notification) override
    {
        posted.push_back(notification.name);
        for (const auto& observer : observers)
            if (observer.name == notification.name)
                observer.handler(notification);
    }

    // Keeps repeats and order, so a test can count the posts.
    std::vector<std::string> posted;

private:
    struct Observer {
        std::string name;
        std::function<void(const Notification&)> handler;
    };
    std::vector<Observer> observers;
};

std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

// One dictionary with values that a careless encoding would change: an integer too large for 32
// bits, text beyond ASCII, data with a zero byte, a date with microseconds and an empty array
// inside another. The real numbers are exact in binary, so they can be compared for equality.
PlistDict everyType()
{
    return {
        {"flag", true},
        {"off", false},
        {"one", 1},
        {"negative", -9000000000},
        {"real", 0.25},
        {"text", "Caf\xc3\xa9 \xf0\x9f\x93\x81"},
        {"data", PlistData{{0, 0xFF, 0x10}}},
        {"date", PlistDate{WallTime(std::chrono::seconds(1700000000) + std::chrono::microseconds(42))}},
        {"array", PlistArray{1, "two", PlistArray{}}},
        {"dict", PlistDict{{"inner", PlistDict{{"x", 1.5}}}}},
    };
}

/// Every file under `root`, relative to it.
std::vector<std::string> filesUnder(const fs::path& root)
{
    std::vector<std::string> names;
    // A folder that was not created counts as empty; iterating over it would throw.
    if (!fs::exists(root))
        return names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory())
            names.push_back(fs::relative(entry.path(), root).string());
    // Directory iteration has no fixed order, and callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

const std::string app = build::bundleIdentifier;

enum class Backing { folder, memory };

class DefaultsStoreTest : public ::testing::TestWithParam<Backing> {
protected:
    DefaultsStoreTest() { logs.addSink(capture); }

    // Called while `store` is being initialised, so `temp` and `folder` have to be declared before
    // it.
    std::unique_ptr<DomainStorage> makeStorage()
    {
        if (GetParam() == Backing::memory)
            return std::make_unique<MemoryStorage>();
        return std::make_unique<FolderStorage>(folder);
    }

    // Returns the error messages in the order logged. On the way it checks the subsystem and
    // category of each record, including those below error level.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> lines;
        for (const auto& record : capture->records()) {
            EXPECT_EQ(record.subsystem, build::bundleIdentifier);
            EXPECT_EQ(record.category, "Defaults");
            if (record.level == LogLevel::error)
                lines.push_back(record.message);
        }
        return lines;
    }

    test::TempDir temp;
    fs::path folder = FolderStorage::preferencesFolder(temp.path() / "Users" / "ada");
    RecordingCenter center;
    LogHub logs;
    std::shared_ptr<CaptureLogSink> capture = std::make_shared<CaptureLogSink>();
    DefaultsStore store{makeStorage(), center, logs};
};

TEST_P(DefaultsStoreTest, EveryValueTypeSurvivesTheStorage)
{
    for (const auto& [key, value] : everyType())
        store.set(app, key, value);
    // Without this the reads below could be answered from memory and would say nothing about the
    // stored form.
    store.reload();

    for (const auto& [key, value] : everyType())
        EXPECT_EQ(store.object(app, key), value) << key;
    EXPECT_EQ(store.persistentDomain(app), everyType());
    // A Boolean and the number 1 must still be different kinds after a round trip.
    EXPECT_TRUE(store.object(app, "flag")->isBool());
    EXPECT_TRUE(store.object(app, "one")->isInteger());
    EXPECT_TRUE(errors().empty());
}

TEST_P(DefaultsStoreTest, PersistentDomainsAreReadSetAndRemovedWhole)
{
    // A domain that does not exist gives no value, unlike a damaged one, which gives an empty
    // dictionary.
    EXPECT_EQ(store.persistentDomain("app.quarrow.FolderHop"), std::nullopt);

    store.setPersistentDomain("app.quarrow.FolderHop", {{"favorites", PlistArray{"/Users/ada"}}});
    store.set("app.quarrow.FolderHop", "version", 2);
    store.reload();
    EXPECT_EQ(store.persistentDomain("app.quarrow.FolderHop"),
        PlistDict({{"favorites", PlistArray{"/Users/ada"}}, {"version", 2}}));

    // Replaces the whole domain, so "favorites" must be gone, whereas `set` above added one key
    // beside it.
    store.setPersistentDomain("app.quarrow.FolderHop", {{"version", 3}});
    store.reload();
    EXPECT_EQ(store.persistentDomain("app.quarrow.FolderHop"), PlistDict({{"version", 3}}));

    store.removePersistentDomain("app.quarrow.FolderHop");
    EXPECT_EQ(store.persistentDomain("app.quarrow.FolderHop"), std::nullopt);
    store.reload();
    EXPECT_EQ(store.persistentDomain("app.quarrow.FolderHop"), std::nullopt);
    EXPECT_EQ(store.domainFile("app.quarrow.FolderHop"), std::nullopt);
    EXPECT_TRUE(errors().empty());
}

TEST_P(DefaultsStoreTest, RegistrationDomainIsConsultedButNeverStored)
{
    store.registerDefaults({{"count", 3}, {"shown", true}});
    EXPECT_EQ(store.object(app, "count"), PlistValue(3));
    // Registered values answer for any domain, even one that holds nothing, yet they do not bring
    // a domain into being, as the next check shows.
    EXPECT_EQ(store.object("other.domain", "shown"), PlistValue(true));
    EXPECT_EQ(store.persistentDomain(app), std::nullopt);

    store.set(app, "count", 5);
    EXPECT_EQ(store.object(app, "count"), PlistValue(5));
    store.reload();
    // The stored form holds the one key that was set and no registered value. After the removal
    // below, the registered 3 shows through again.
    EXPECT_EQ(readPlist(*store.domainFile(app)), PlistValue(PlistDict{{"count", 5}}));
    EXPECT_EQ(store.object(app, "shown"), PlistValue(true));

    store.remove(app, "count");
    EXPECT_EQ(store.object(app, "count"), PlistValue(3));
    // One post for `set` and one for `remove`; registering defaults and reloading post nothing.
    EXPECT_EQ(center.posted.size(), 2u);
}

TEST_P(DefaultsStoreTest, EachWritePostsOnceAfterTheWriteWithNoLockHeld)
{
    struct Case {
        const char* name;
        std::function<void(DefaultsStore&)> write;
        // Run from inside the post. It reads the store again, so it needs the write to be finished
        // and the store's lock to be free.
        std::function<bool(const DefaultsStore&)> isVisible;
    };
    const Case cases[] = {
        {"set", [](auto& s) { s.set(app, "k", 2); }, [](const auto& s) { return s.object(app, "k") == PlistValue(2); }},
        {"remove", [](auto& s) { s.remove(app, "k"); }, [](const auto& s) { return !s.object(app, "k"); }},
        {"set persistent domain",
            [](auto& s) {
                s.setPersistentDomain("suite", {{"k", 2}});
            },
            [](const auto& s) {
                return s.persistentDomain("suite") == PlistDict{{"k", 2}};
            }},
        {"remove persistent domain", [](auto& s) { s.removePersistentDomain("suite"); },
            [](const auto& s) { return !s.persistentDomain("suite"); }},
    };
    std::vector<bool> seenDuringPost;
    // Null while a case is set up, so that the handler ignores those posts; it points to the
    // running case just before its write.
    const Case* current = nullptr;
    auto token = center.observe(userDefaultsDidChange, nullptr, [&](const Notification&) {
        if (current)
            seenDuringPost.push_back(current->isVisible(store));
    });
    for (const auto& c : cases) {
        current = nullptr;
        // Each case starts from "k" as 1 in both domains, so a new 2 or a missing key can come
        // from its own write alone.
        store.set(app, "k", 1);
        store.setPersistentDomain("suite", {{"k", 1}});
        center.posted.clear();
        seenDuringPost.clear();
        current = &c;

        c.write(store);

        EXPECT_EQ(center.posted, std::vector<std::string>{userDefaultsDidChange}) << c.name;
        EXPECT_EQ(seenDuringPost, std::vector<bool>{true}) << c.name;
    }
}

TEST_P(DefaultsStoreTest, OutsideEditsPostNothing)
{
    // These calls change domains the way something outside the program would. No observer hears of
    // them, but the store shows the new values without a `reload`.
    store.defaultsWrite(app, "k", "v");
    store.replaceDomain("suite", PlistDict{{"k", 1}});
    // Deletes the only key of the domain, which leaves it empty but present; the check below
    // expects a dictionary, not an absent domain.
    store.defaultsDelete("suite", "k");
    store.writeDomainFile("raw", writePlist(PlistDict{{"k", true}}, PlistFormat::binary));
    store.replaceDomain("gone", std::nullopt);

    EXPECT_TRUE(center.posted.empty());
    EXPECT_EQ(store.object(app, "k"), PlistValue("v"));
    EXPECT_EQ(store.persistentDomain("suite"), PlistDict{});
    EXPECT_EQ(store.object("raw", "k"), PlistValue(true));
}

TEST_P(DefaultsStoreTest, DamagedDomainReadsEmptyIsLoggedOnceAndKeptUntilTheNextWrite)
{
    // Written as XML by hand: the encoder refuses such depth.
    std::string deep = "<plist>";
    // Opens one dictionary more than `maxPlistDepth`, with the array inside the innermost, so the
    // limit is passed whatever the array counts for.
    for (std::size_t i = 0; i < maxPlistDepth + 1; ++i)
        deep += "<dict><key>k</key>";
    deep += "<array/>";
    for (std::size_t i = 0; i < maxPlistDepth + 1; ++i)
        deep += "</dict>";
    deep += "</plist>";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"garbage", bytesOf("\x01\x02 not a property list")},
        {"truncated binary",
            [] {
                // Half of a valid file: the header is still right, but the end, where a binary
                // property list keeps its trailer, is missing.
                auto bytes = writePlist(PlistDict{{"k", 1}}, PlistFormat::binary);
                bytes.resize(bytes.size() / 2);
                return bytes;
            }()},
        {"an array at the root", writePlist(PlistArray{1, 2}, PlistFormat::binary)},
        {"nested too deeply", bytesOf(deep)},
    };
    for (const auto& c : cases) {
        // The log is shared by all cases, so it is emptied for the count of one error to hold in
        // each.
        capture->clear();
        store.writeDomainFile("damaged", c.bytes);

        EXPECT_EQ(store.object("damaged", "k"), std::nullopt) << c.name;
        EXPECT_EQ(store.persistentDomain("damaged"), PlistDict{}) << c.name;
        // A write to another domain must neither log the damage again nor touch the damaged bytes,
        // which are compared below.
        store.set("neighbour", "k", 1);
        ASSERT_EQ(errors().size(), 1u) << c.name;
        EXPECT_NE(errors()[0].find("damaged"), std::string::npos) << errors()[0];
        EXPECT_EQ(store.domainFile("damaged"), c.bytes) << c.name;

        // The first write to the damaged domain itself replaces the old bytes, and the result
        // holds the new key alone.
        store.set("damaged", "fresh", true);
        EXPECT_EQ(readPlist(*store.domainFile("damaged")), PlistValue(PlistDict{{"fresh", true}})) << c.name;
    }
}

TEST_P(DefaultsStoreTest, RefusesDomainNamesThatCouldLeaveTheFolder)
{
    StoredDefaults system(store);
    // The length 8 covers "nul", the NUL and "byte"; without it the string would end at the NUL
    // and be an ordinary name.
    for (const std::string& name :
        std::vector<std::string>{"", ".", "..", "a/b", "../escaped", std::string("nul\0byte", 8)}) {
        capture->clear();
        store.setPersistentDomain(name, {{"k", 1}});
        store.set(name, "k", 1);
        store.writeDomainFile(name, bytesOf("x"));

        EXPECT_EQ(store.persistentDomain(name), std::nullopt) << name;
        EXPECT_EQ(store.object(name, "k"), std::nullopt) << name;
        // One error for each of the three refused writes; the two reads log nothing.
        EXPECT_EQ(errors().size(), 3u) << name;
        EXPECT_EQ(system.suite(name), nullptr) << name;
    }
    EXPECT_TRUE(center.posted.empty());
    // Looks at the whole temporary folder and not just the preferences folder in it, so a file
    // written one level up would be found.
    EXPECT_TRUE(filesUnder(temp.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(, DefaultsStoreTest, ::testing::Values(Backing::folder, Backing::memory),
    [](const auto& info) { return info.param == Backing::folder ? "folder" : "memory"; });

/// A store on a real folder, with a rename step a test can make fail.
class FolderDefaultsTest : public ::testing::Test {
protected:
    FolderDefaultsTest() { logs.addSink(capture); }

    test::TempDir temp;
    fs::path folder = FolderStorage::preferencesFolder(temp.path());
    // Read at each save, so a test can turn the failure on and off while the store is in use.
    bool renameFails = false;
    RecordingCenter center;
    LogHub logs;
    std::shared_ptr<CaptureLogSink> capture = std::make_shared<CaptureLogSink>();
    // The storage is given its rename step: it reports an I/O error without touching any file
    // while `renameFails` is set, and really renames otherwise.
    DefaultsStore store{std::make_unique<FolderStorage>(folder,
                            [this](const fs::path& from, const fs::path& to) {
                                if (renameFails)
                                    return std::make_error_code(std::errc::io_error);
                                std::error_code ec;
                                fs::rename(from, to, ec);
                                return ec;
                            }),
        center, logs};

    // Reads the file from disk, past the store and anything it holds in memory. A missing file
    // gives no bytes.
    std::vector<std::uint8_t> fileBytes(const std::string& domain) const
    {
        std::ifstream in(folder / (domain + ".plist"), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(FolderDefaultsTest, KeepsOneBinaryFilePerDomainAndNoTemporaryFiles)
{
    store.set(app, "k", 1);
    store.set(app, "k", 2);
    store.set("group.shared", "k", true);
    store.setPersistentDomain("old", {{"k", 1}});
    // The removed domain must take its file with it, so two files are left for the three domains
    // written.
    store.removePersistentDomain("old");

    EXPECT_EQ(filesUnder(folder), (std::vector<std::string>{"app.quarrow.Quarrow.plist", "group.shared.plist"}));
    const auto bytes = fileBytes(app);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");
    EXPECT_EQ(readPlist(bytes), PlistValue(PlistDict{{"k", 2}}));
}

TEST_F(FolderDefaultsTest, FailedRenameKeepsTheOldFileAndStillChangesTheValue)
{
    store.set(app, "k", "old");
    const auto before = fileBytes(app);
    renameFails = true;

    store.set(app, "k", "new");

    // The file keeps its old bytes and no temporary file is left beside it, while the store
    // already answers with the new value and has posted the change.
    EXPECT_EQ(fileBytes(app), before);
    EXPECT_EQ(filesUnder(folder), std::vector<std::string>{"app.quarrow.Quarrow.plist"});
    EXPECT_EQ(store.object(app, "k"), PlistValue("new"));
    EXPECT_EQ(center.posted.size(), 2u);
    EXPECT_TRUE(capture->contains("Cannot save defaults domain \"app.quarrow.Quarrow\"", "Defaults"));

    renameFails = false;
    // Drops the value that could not be saved, so the store is back to what the file says.
    store.reload();
    EXPECT_EQ(store.object(app, "k"), PlistValue("old"));
}

TEST_F(FolderDefaultsTest, UnreadableFileReadsEmptyAndIsNotWrittenOver)
{
    // A folder in the place of the file: the name exists, but it can't be read as a domain.
    fs::create_directories(folder / "broken.plist");

    EXPECT_EQ(store.persistentDomain("broken"), PlistDict{});
    EXPECT_TRUE(capture->contains("Cannot read defaults domain \"broken\"", "Defaults"));

    store.set("broken", "k", 1);
    EXPECT_EQ(store.object("broken", "k"), PlistValue(1));
    EXPECT_TRUE(capture->contains("Not saving defaults domain \"broken\"", "Defaults"));
    EXPECT_TRUE(fs::is_directory(folder / "broken.plist"));
    // Folders are not listed, so an empty list means that the refused save left no file behind,
    // not even a temporary one.
    EXPECT_EQ(filesUnder(folder), std::vector<std::string>{});
}

TEST_F(FolderDefaultsTest, ADomainFileBeyondTheSizeCapIsUnreadableAndNotWrittenOver)
{
    store.set(app, "k", 1);
    // Grows a good file to one byte over the cap.
    fs::resize_file(folder / (app + ".plist"), FolderStorage::maxDomainSize + 1);
    // Makes the store meet the oversized file; until then it could go on with the domain it
    // already holds.
    store.reload();

    store.set(app, "k", 2);
    EXPECT_TRUE(capture->contains("the file is larger than 64 MB", "Defaults"));
    // An unchanged size shows that the second `set` did not replace the file.
    EXPECT_EQ(fs::file_size(folder / (app + ".plist")), FolderStorage::maxDomainSize + 1);
}

/// Keeps domains in memory; reads fail while `failsReads` is set, as on a disk with an I/O error.
class FlakyStorage final : public DomainStorage {
public:
    StoredDomain load(const std::string& domain) const override
    {
        // Reports a failure, which the store has to treat differently from a domain that isn't
        // there: writing over it would lose its contents.
        if (failsReads)
            return StoredDomain::failed("cannot read: Input/output error");
        return memory.load(domain);
    }
    std::optional<std::string> save(const std::string& domain, std::span<const std::uint8_t> bytes) override
    {
        return memory.save(domain, bytes);
    }
    std::optional<std::string> erase(const std::string& domain) override { return memory.erase(domain); }

    // Open to the test, which reads the saved bytes here even while `load` fails.
    MemoryStorage memory;
    bool failsReads = false;
};

TEST(DefaultsStoreReadErrors, ADomainThatCouldNotBeReadKeepsWhatItHoldsAndTakesLaterChanges)
{
    auto owned = std::make_unique<FlakyStorage>();
    // Taken before ownership moves to the store. The object itself stays where it is, so the
    // reference holds as long as the store lives.
    auto& storage = *owned;
    // One key for each fate: left alone, removed, and removed but then set again.
    const PlistDict before{{"kept", "stored before"}, {"removed", "stored before"}, {"reset", "stored before"}};
    (void)storage.save(app, writePlist(before, PlistFormat::binary));
    RecordingCenter center;
    LogHub logs;
    DefaultsStore store{std::move(owned), center, logs};

    storage.failsReads = true;
    EXPECT_EQ(store.object(app, "kept"), std::nullopt);
    // A removal is a change too, and it outlasts the failed reads of the writes after it.
    store.remove(app, "removed");
    store.set(app, "first", 1);
    store.remove(app, "reset");
    // Follows a removal of the same key, so the later change has to win when the changes are
    // applied.
    store.set(app, "reset", "set again");
    EXPECT_EQ(store.object(app, "first"), PlistValue(1)) << "the change holds in memory";
    // The saved bytes must still be the original ones, as writing now would leave just the
    // changes.
    EXPECT_EQ(readPlist(*storage.memory.load(app).value), PlistValue(before))
        << "one failed read does not wipe the domain";

    storage.failsReads = false;
    // The first write with reads working again. It has to take what is stored, "kept" included,
    // and apply the waiting changes to it: "removed" goes, "first" becomes 1, "reset" gets its new
    // text, and "second" is added.
    store.set(app, "second", 2);
    EXPECT_EQ(readPlist(*storage.memory.load(app).value),
        PlistValue(PlistDict{{"kept", "stored before"}, {"first", 1}, {"reset", "set again"}, {"second", 2}}));
    EXPECT_EQ(store.object(app, "removed"), std::nullopt);
}

TEST_F(FolderDefaultsTest, ReadsLazilyAndSeesOutsideEditsAfterReload)
{
    // Writes the file directly, without the store. It uses XML, so the test also shows that the
    // store reads that format, though it saves in binary.
    auto writeFile = [&](const PlistDict& values) {
        const auto bytes = writePlist(values, PlistFormat::xml);
        std::ofstream(folder / (app + ".plist"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // Nothing has been saved yet, and opening a file for writing does not create its folder.
    fs::create_directories(folder);
    writeFile({{"k", "before first use"}});
    // The store was built before this file existed, so finding the value shows that a domain is
    // read at first use.
    EXPECT_EQ(store.object(app, "k"), PlistValue("before first use"));

    writeFile({{"k", "edited outside"}});
    // The domain is already loaded, so the edit stays unseen until `reload`.
    EXPECT_EQ(store.object(app, "k"), PlistValue("before first use"));
    store.reload();
    EXPECT_EQ(store.object(app, "k"), PlistValue("edited outside"));
}

TEST(StoredDefaults, StandardIsTheBundleDomainAndSuitesAreTheirOwn)
{
    RecordingCenter center;
    LogHub logs;
    DefaultsStore store(std::make_unique<MemoryStorage>(), center, logs);
    StoredDefaults system(store);
    auto suite = system.suite("group.app.quarrow");
    ASSERT_NE(suite, nullptr);

    system.standard().set("k", "standard");
    suite->set("k", "suite");
    // Registered through the suite but found through `standard()` below: registered values belong
    // to the whole store, while stored ones stay in their own domain.
    suite->registerDefaults({{"registered", 1}});

    EXPECT_EQ(store.persistentDomain(build::bundleIdentifier), PlistDict({{"k", "standard"}}));
    EXPECT_EQ(store.persistentDomain("group.app.quarrow"), PlistDict({{"k", "suite"}}));
    EXPECT_EQ(system.standard().string("k"), "standard");
    EXPECT_EQ(system.standard().object("registered"), PlistValue(1));
    // Asking for the same suite again gives a view of the same domain.
    EXPECT_EQ(system.suite("group.app.quarrow")->string("k"), "suite");
    // From the two `set` calls; registering adds no post.
    EXPECT_EQ(center.posted.size(), 2u);
}

} // namespace
} // namespace quarrow::test
