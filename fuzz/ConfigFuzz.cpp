// Feeds arbitrary bytes to the configuration file's readers: the file parser, the import of a file into a store,
// and the decoder of the tree kept in the user defaults (the bytes read as a property list).

#include "favorites/ConfigCodec.h"
#include "favorites/ConfigStore.h"
#include "favorites/Favorites.h"
#include "platform/Files.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Runtime.h"
#include "platform/UserDefaults.h"
#include "sim/PlistCodec.h"
#include "sim/SimKnownFolders.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUuidGenerator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>

namespace {

using namespace quarrow;

/// Files in memory: every write gets a new modification date.
class MemoryFiles final : public Files {
public:
    bool exists(const std::string& path) const override { return files.contains(path); }
    bool isDirectory(const std::string&) const override { return true; }
    std::optional<WallTime> modificationDate(const std::string& path) const override
    {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second.date;
    }
    FileRead read(const std::string& path) const override
    {
        FileRead result;
        if (const auto found = files.find(path); found != files.end())
            result.bytes = found->second.bytes;
        else
            result.error = "no such file";
        return result;
    }
    FileResult writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) override
    {
        files[path] = {bytes, WallTime(Duration(++writes))};
        return FileResult::success();
    }
    FileResult createDirectories(const std::string&) override { return FileResult::success(); }
    FileResult move(const std::string&, const std::string&) override { return FileResult::failure("refused"); }

private:
    struct File {
        std::vector<std::uint8_t> bytes;
        WallTime date;
    };
    std::map<std::string, File> files;
    std::int64_t writes = 0;
};

/// One defaults domain in memory; posts nothing.
class MemoryDefaults final : public UserDefaults, public DefaultsSystem {
public:
    std::optional<PlistValue> object(const std::string& key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }
    void set(const std::string& key, PlistValue value) override { values[key] = std::move(value); }
    void remove(const std::string& key) override { values.erase(key); }
    void registerDefaults(const PlistDict&) override { }
    std::optional<PlistDict> persistentDomain(const std::string&) const override { return std::nullopt; }
    void setPersistentDomain(const PlistDict&, const std::string&) override { }
    void removePersistentDomain(const std::string&) override { }
    UserDefaults& standard() override { return *this; }
    std::shared_ptr<UserDefaults> suite(const std::string&) override { return nullptr; }

private:
    PlistDict values;
};

class NoNotifications final : public NotificationCenter {
public:
    std::unique_ptr<ObservationToken> observe(std::string, Queue*, std::function<void(const Notification&)>) override
    {
        return std::make_unique<ObservationToken>();
    }
    void post(const Notification&) override { }
};

class DroppingQueue final : public Queue {
public:
    const std::string& label() const override { return name; }
    void async(std::function<void()>) override { }
    void asyncAfter(Duration, std::function<void()>) override { }

private:
    std::string name = "main";
};

struct World {
    MemoryFiles files;
    MemoryDefaults defaults;
    NoNotifications notifications;
    DroppingQueue mainQueue;
    sim::SimSystemInfo system{"/Users/alex"};
    sim::SimKnownFolders knownFolders{"/Users/alex"};
    sim::SimUuidGenerator uuids;
    BaseLocalizer localizer;
    LogHub logs;
    ConfigStore store{{files, defaults, notifications, mainQueue, system, knownFolders, uuids, localizer, logs}};
};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    const std::span<const std::uint8_t> bytes(data, size);

    // A parsed tree is written again and reads back the same.
    if (const auto parsed = Favorites::parseConfig(bytes, world.uuids, world.localizer)) {
        const auto encoded = Favorites::encodeConfig(parsed->tree, {});
        check(bool(encoded));
        const auto again = Favorites::parseConfig(encoded.bytes, world.uuids, world.localizer);
        check(again && again->tree == parsed->tree);
    }

    // An import counts every folder it adds, keeps each path once, and adds nothing the second time.
    const auto replaced = world.store.importFavorites(bytes, true);
    check(bool(replaced) == Favorites::importableEntries(bytes, world.uuids, world.localizer).has_value());
    if (replaced) {
        const auto folders = Favorites::allFolders(world.store.tree());
        check(folders.size() == replaced.added);
        std::set<std::string> paths;
        for (const auto& folder : folders)
            check(paths.insert(folder.path).second);
        check(world.store.importFavorites(bytes, false).added == 0);
    }

    // The same bytes as the tree kept in the user defaults.
    if (const auto value = sim::readPlist(bytes))
        if (const auto tree = Favorites::decodeEntries(*value, world.uuids, world.localizer))
            check(Favorites::decodeEntries(PlistValue(Favorites::encodeEntries(*tree)), world.uuids, world.localizer)
                == *tree);
    return 0;
}
